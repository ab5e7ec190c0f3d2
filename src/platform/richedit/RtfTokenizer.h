#pragma once
// The syntax of rich text, without its meaning: splits a document into group
// braces, control words (with their optional signed number), control symbols,
// escaped bytes and runs of plain text. Never fails: whatever it cannot read is
// passed on as an ignorable symbol, and the end of the input ends the stream.

#include <string_view>

enum class RtfTokenKind {
    End,           // no more input
    GroupOpen,     // {
    GroupClose,    // }
    ControlWord,   // \word or \word-123; name holds "word"
    ControlSymbol, // \ followed by one non-letter; name holds that character
    HexByte,       // \'hh; byte holds the value
    Text,          // plain bytes up to the next \, { or }
};

struct RtfToken {
    RtfTokenKind kind = RtfTokenKind::End;
    std::string_view name; // control word or symbol; for Text the bytes
    bool hasParam = false;
    int param = 0; // saturates at the limits of int
    unsigned char byte = 0;
};

class RtfTokenizer {
public:
    explicit RtfTokenizer(std::string_view source) : m_source(source) {}
    RtfToken next();

private:
    RtfToken controlWord();
    RtfToken controlSymbol();
    bool atEnd() const { return m_pos >= m_source.size(); }
    char peek(std::size_t ahead = 0) const;

    std::string_view m_source;
    std::size_t m_pos = 0;
};
