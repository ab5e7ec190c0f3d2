#include "platform/richedit/RtfTokenizer.h"

#include "platform/runtime/TextToInt.h"

#include <algorithm>
#include <climits>

namespace {

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

RtfToken token(RtfTokenKind kind, std::string_view name = {})
{
    RtfToken result;
    result.kind = kind;
    result.name = name;
    return result;
}

} // namespace

char RtfTokenizer::peek(std::size_t ahead) const
{
    return m_pos + ahead < m_source.size() ? m_source[m_pos + ahead] : '\0';
}

RtfToken RtfTokenizer::next()
{
    if (atEnd())
        return {};
    const char c = m_source[m_pos];
    if (c == '{' || c == '}') {
        ++m_pos;
        return token(c == '{' ? RtfTokenKind::GroupOpen : RtfTokenKind::GroupClose);
    }
    if (c == '\\') {
        ++m_pos;
        if (atEnd())
            return {}; // a lone backslash at the very end means nothing
        return isLetter(peek()) ? controlWord() : controlSymbol();
    }
    const std::size_t start = m_pos;
    while (!atEnd() && peek() != '\\' && peek() != '{' && peek() != '}')
        ++m_pos;
    return token(RtfTokenKind::Text, m_source.substr(start, m_pos - start));
}

// The word's letters, then an optional number that ends at the first
// character that is not a digit; one blank after the word belongs to it.
RtfToken RtfTokenizer::controlWord()
{
    const std::size_t start = m_pos;
    while (isLetter(peek()))
        ++m_pos;
    RtfToken word = token(RtfTokenKind::ControlWord, m_source.substr(start, m_pos - start));

    const bool negative = peek() == '-' && isDigit(peek(1));
    if (negative)
        ++m_pos;
    if (isDigit(peek())) {
        word.hasParam = true;
        long long value = 0;
        while (isDigit(peek())) {
            if (value <= INT_MAX) // keep reading digits, stop growing
                value = value * 10 + (peek() - '0');
            ++m_pos;
        }
        if (negative)
            value = -value;
        word.param = static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
    }
    if (peek() == ' ')
        ++m_pos;
    return word;
}

RtfToken RtfTokenizer::controlSymbol()
{
    const char symbol = m_source[m_pos++];
    if (symbol == '\'') {
        const int high = hexDigitValue(peek());
        const int low = high < 0 ? -1 : hexDigitValue(peek(1));
        if (low >= 0) {
            m_pos += 2;
            RtfToken hex = token(RtfTokenKind::HexByte);
            hex.byte = static_cast<unsigned char>(high * 16 + low);
            return hex;
        }
        // A broken escape is dropped; what follows is read as usual.
    }
    return token(RtfTokenKind::ControlSymbol, m_source.substr(m_pos - 1, 1));
}
