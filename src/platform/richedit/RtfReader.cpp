/*
 * Turns rich-text source into runs of text that each have one look, in a single forward pass over
 * the tokens. A stack holds the state of the open groups, and the state on top decides where words
 * and text go: the document, the font table, the colour table or nowhere. Fonts and colours stay
 * plain numbers while reading and are looked up when text is appended, so a table entry must come
 * before the text that uses it. Out-of-range values are clamped or replaced, and reading ends when
 * the outermost group closes or the source runs out.
 */
#include "platform/richedit/RtfReader.h"

#include "platform/richedit/CodePage1253.h"
#include "platform/richedit/RtfTokenizer.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

constexpr int DefaultHalfPoints = 24;
constexpr int MaxHalfPoints = 3276; // 1638 points, the largest size editors accept
constexpr int MaxGroupDepth = 256;  // deeper groups are skipped whole
constexpr int MaxUnicodeSkip = 255;

// Inner groups inherit this with the rest of the state, so a group inside a skipped one is skipped
// too. FontName is entered only from FontTable.
enum class Destination { Text, FontTable, FontName, ColourTable, Skip };

// Character and paragraph look; copied on '{' and restored on '}'.
struct State {
    Destination destination = Destination::Text;
    int font = -1; // -1: the document's default font
    int halfPoints = DefaultHalfPoints;
    int colour = -1; // -1: the default colour
    bool bold = false;
    RtfAlignment alignment = RtfAlignment::Left;
    int unicodeSkip = 1;  // fallback characters after \u
    bool starred = false; // the group began with \*
};

struct Font {
    int number = 0;
    std::string name;     // up to its ';'
    std::string realName; // from \*\fname: the family behind a localised name
    bool nameDone = false;
};

// The flag tells an entry without components (the default colour) from an explicit black, since
// both hold 0, 0, 0.
struct Colour {
    std::array<int, 3> rgb{0, 0, 0};
    bool given = false;
};

// Destinations that hold no visible text, skipped even without \*.
bool isHiddenDestination(std::string_view word)
{
    static constexpr std::string_view hidden[] = {
        "stylesheet",        "info",    "pict",     "object",  "header",
        "headerl",           "headerr", "headerf",  "footer",  "footerl",
        "footerr",           "footerf", "footnote", "fldinst", "listtable",
        "listoverridetable", "revtbl",  "filetbl",
    };
    return std::find(std::begin(hidden), std::end(hidden), word) != std::end(hidden);
}

class Reader {
public:
    explicit Reader(std::string_view source) : m_tokens(source) {}
    // To be called once: it uses up the tokens and moves the document out.
    RtfDocument read();

private:
    void openGroup();
    bool closeGroup(); // false once the outermost group is closed
    // Control words, by the destination they belong to.
    void controlWord(const RtfToken &token);
    void starredWord(std::string_view word);
    bool destinationWord(std::string_view word);
    void fontTableWord(const RtfToken &token);
    void colourTableWord(const RtfToken &token);
    bool characterWord(const RtfToken &token);
    void textWord(const RtfToken &token);
    void controlSymbol(char symbol);
    void text(std::string_view bytes);
    void documentText(std::string_view bytes);
    void fontText(std::string_view bytes); // an entry's name, or its real one in \\*\\fname
    void colourTableText(std::string_view bytes);
    void byte(unsigned char value);
    void appendText(const QString &text);
    bool skipFallback(); // consumes one fallback character of \u if pending

    Font &currentFont();
    QString familyOf(int fontNumber) const;

    RtfTokenizer m_tokens;
    RtfDocument m_document;
    // The bottom state belongs to no group and is never popped, so back() is valid at any time.
    std::vector<State> m_stack{State{}};
    int m_overflowDepth = 0; // groups opened beyond MaxGroupDepth
    int m_pendingSkip = 0;   // fallback characters still to skip after \u
    int m_defaultFont = -1;
    std::vector<Font> m_fonts;
    std::vector<Colour> m_colours;
    Colour m_colourEntry; // the colour-table entry being read
};

RtfDocument Reader::read()
{
    for (RtfToken token = m_tokens.next(); token.kind != RtfTokenKind::End; token = m_tokens.next()) {
        switch (token.kind) {
        case RtfTokenKind::GroupOpen:
            openGroup();
            break;
        case RtfTokenKind::GroupClose:
            if (!closeGroup())
                return std::move(m_document);
            break;
        case RtfTokenKind::ControlWord:
            if (m_overflowDepth == 0 && !skipFallback())
                controlWord(token);
            break;
        case RtfTokenKind::ControlSymbol:
            if (m_overflowDepth == 0 && !skipFallback())
                controlSymbol(token.name[0]);
            break;
        case RtfTokenKind::HexByte:
            if (m_overflowDepth == 0 && !skipFallback())
                byte(token.byte);
            break;
        case RtfTokenKind::Text:
            if (m_overflowDepth == 0)
                text(token.name);
            break;
        case RtfTokenKind::End:
            break;
        }
    }
    return std::move(m_document); // cut off: what was read so far
}

void Reader::openGroup()
{
    m_pendingSkip = 0;
    // The bottom state counts too, so 255 nested groups get a state and the next one is only
    // counted. Once counting has begun, deeper groups must be counted as well, or closeGroup()
    // would pop states that belong to outer groups.
    if (m_overflowDepth > 0 || m_stack.size() >= MaxGroupDepth) {
        ++m_overflowDepth;
        return;
    }
    State inner = m_stack.back();
    // The mark belongs to the group that holds the \*, not to groups nested in it.
    inner.starred = false;
    m_stack.push_back(inner);
}

bool Reader::closeGroup()
{
    m_pendingSkip = 0;
    if (m_overflowDepth > 0) {
        --m_overflowDepth;
        return true;
    }
    if (m_stack.size() == 1) // a '}' that nothing opened
        return true;
    m_stack.pop_back();
    // With {a{b}c}d the stack grows from 1 to 3, drops to 2 after b and to 1 after c. That last
    // step returns false, so d is not read.
    return m_stack.size() > 1;
}

Font &Reader::currentFont()
{
    if (m_fonts.empty())
        m_fonts.push_back(Font{});
    return m_fonts.back();
}

void Reader::controlWord(const RtfToken &token)
{
    State &state = m_stack.back();
    // This must come before destinationWord(), or a \fonttbl inside a skipped group would switch
    // reading on again.
    if (state.destination == Destination::Skip)
        return;
    if (state.starred) {
        starredWord(token.name);
        return;
    }
    if (destinationWord(token.name))
        return;
    // The same word differs by destination: \f starts an entry in the font table but selects a
    // font in the text.
    switch (state.destination) {
    case Destination::FontTable:
        fontTableWord(token);
        break;
    case Destination::ColourTable:
        colourTableWord(token);
        break;
    case Destination::Text:
        if (!characterWord(token))
            textWord(token);
        break;
    case Destination::FontName:
    case Destination::Skip:
        break;
    }
}

// The first word of a group that began with \*: a destination of its own,
// skipped unless it is one the reader knows.
void Reader::starredWord(std::string_view word)
{
    State &state = m_stack.back();
    state.starred = false;
    if (word == "fname" && state.destination == Destination::FontTable)
        state.destination = Destination::FontName;
    else
        state.destination = Destination::Skip;
}

// Words that change the destination of the current group.
bool Reader::destinationWord(std::string_view word)
{
    State &state = m_stack.back();
    if (word == "fonttbl") {
        state.destination = Destination::FontTable;
    } else if (word == "colortbl") {
        state.destination = Destination::ColourTable;
        // Drops components left over from a table that ended without a final ';'.
        m_colourEntry = {};
    } else if (isHiddenDestination(word)) {
        state.destination = Destination::Skip;
    } else {
        return false;
    }
    return true;
}

void Reader::fontTableWord(const RtfToken &token)
{
    if (token.name == "f") {
        // The entry lives in m_fonts, not in the group's state, so it works whether each font has
        // its own group or several follow one another in one group.
        m_fonts.push_back(Font{});
        m_fonts.back().number = token.param;
    }
}

void Reader::colourTableWord(const RtfToken &token)
{
    const std::string_view word = token.name;
    const int component = word == "red" ? 0 : word == "green" ? 1 : word == "blue" ? 2 : -1;
    if (component >= 0) {
        m_colourEntry.rgb[component] = std::clamp(token.param, 0, 255);
        m_colourEntry.given = true;
    }
}

// The look of the characters that follow; false for any other word.
bool Reader::characterWord(const RtfToken &token)
{
    State &state = m_stack.back();
    const std::string_view word = token.name;
    const int param = token.param;
    if (word == "f") {
        state.font = param;
    } else if (word == "fs") {
        // Zero and negative sizes fall back to the default of 12 points; \fs48 gives 24 points.
        state.halfPoints = param > 0 ? std::min(param, MaxHalfPoints) : DefaultHalfPoints;
    } else if (word == "cf") {
        state.colour = param >= 0 ? param : -1;
    } else if (word == "b") {
        // A bare \b turns bold on, \b0 turns it off and any other number turns it on.
        state.bold = !token.hasParam || param != 0;
    } else if (word == "plain") {
        // Alignment and the fallback count are not character looks, so \plain leaves them alone.
        state.font = -1;
        state.halfPoints = DefaultHalfPoints;
        state.colour = -1;
        state.bold = false;
    } else {
        return false;
    }
    return true;
}

// The other words of the text: the default font, alignment, Unicode.
void Reader::textWord(const RtfToken &token)
{
    State &state = m_stack.back();
    const std::string_view word = token.name;
    const int param = token.param;
    if (word == "deff") {
        // Only the number is kept; familyOf() looks it up when text is appended, so \deff may come
        // before the font table.
        m_defaultFont = param;
    } else if (word == "pard" || word == "ql") {
        state.alignment = RtfAlignment::Left;
    } else if (word == "qc") {
        state.alignment = RtfAlignment::Centre;
    } else if (word == "qr") {
        state.alignment = RtfAlignment::Right;
    } else if (word == "uc") {
        state.unicodeSkip = std::clamp(param, 0, MaxUnicodeSkip);
    } else if (word == "u" && token.hasParam) {
        // A signed 16-bit unit: negative numbers stand for units from 0x8000.
        const bool valid = param >= -32768 && param <= 65535;
        const char16_t unit = valid ? static_cast<char16_t>(param < 0 ? param + 65536 : param) : 0xFFFD;
        appendText(QString(QChar(unit)));
        m_pendingSkip = state.unicodeSkip;
    }
    // Every other word (\rtf1, \ansi, \ansicpg, \deflang, \fswiss, ...) changes
    // nothing that is drawn.
}

void Reader::controlSymbol(char symbol)
{
    State &state = m_stack.back();
    if (symbol == '*') {
        state.starred = true;
        return;
    }
    if (symbol == '\\' || symbol == '{' || symbol == '}') {
        const char bytes[1] = {symbol};
        // Goes through text() so that an escaped character also reaches a font name; \~ and \_ go
        // straight to appendText(), which drops them outside the document text.
        text(std::string_view(bytes, 1));
    } else if (symbol == '~') {
        appendText(QString(QChar(0x00A0)));
    } else if (symbol == '_') {
        appendText(QString(QChar(0x2011)));
    }
    // \- (optional hyphen), \| and others draw nothing.
}

bool Reader::skipFallback()
{
    if (m_pendingSkip == 0)
        return false;
    --m_pendingSkip;
    return true;
}

void Reader::text(std::string_view bytes)
{
    const std::size_t skipped = std::min<std::size_t>(bytes.size(), m_pendingSkip);
    m_pendingSkip -= static_cast<int>(skipped);
    bytes.remove_prefix(skipped);

    switch (m_stack.back().destination) {
    case Destination::Text:
        documentText(bytes);
        break;
    case Destination::FontTable:
    case Destination::FontName:
        fontText(bytes);
        break;
    case Destination::ColourTable:
        colourTableText(bytes);
        break;
    case Destination::Skip:
        break;
    }
}

void Reader::documentText(std::string_view bytes)
{
    QString decoded;
    decoded.reserve(static_cast<qsizetype>(bytes.size()));
    for (char c : bytes) {
        if (c != '\r' && c != '\n' && c != '\0') // line ends in the source are not text
            decoded += QChar(cp1253ToUnicode(static_cast<unsigned char>(c)));
    }
    // Text that was all fallback or line ends must not add an empty run or set the document's
    // alignment.
    if (!decoded.isEmpty())
        appendText(decoded);
}

void Reader::fontText(std::string_view bytes)
{
    const Destination destination = m_stack.back().destination;
    Font &font = currentFont();
    for (char c : bytes) {
        if (c == ';') {
            // Only a ';' in the entry itself ends its name. In {\f0{\*\fname Arial;}Arial Greek;}
            // the first ';' is dropped, so realName is Arial and name still collects Arial Greek.
            font.nameDone = font.nameDone || destination == Destination::FontTable;
        } else if (destination == Destination::FontName) {
            font.realName += c;
        } else if (!font.nameDone) {
            font.name += c;
        }
    }
}

void Reader::colourTableText(std::string_view bytes)
{
    for (char c : bytes) {
        if (c == ';') {
            // The ';' closes an entry, and its position is its number: after
            // ;\red255\green0\blue0; entry 0 is the default colour and entry 1 is red. Other
            // characters in the table are ignored.
            m_colours.push_back(m_colourEntry);
            m_colourEntry = {};
        }
    }
}

void Reader::byte(unsigned char value)
{
    const char bytes[1] = {static_cast<char>(value)};
    text(std::string_view(bytes, 1));
}

QString Reader::familyOf(int fontNumber) const
{
    const int wanted = fontNumber >= 0 ? fontNumber : m_defaultFont;
    // Searched from the back, so the later of two entries with the same number wins.
    for (auto it = m_fonts.rbegin(); it != m_fonts.rend(); ++it) {
        if (it->number == wanted) {
            const std::string &name = it->realName.empty() ? it->name : it->realName;
            // Font names are plain ASCII in practice; anything else is read as Latin-1.
            return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())).trimmed();
        }
    }
    // An unknown number gives an empty family, for which the renderer uses its default one.
    return {};
}

void Reader::appendText(const QString &text)
{
    const State &state = m_stack.back();
    if (state.destination != Destination::Text)
        return;
    RtfRun run;
    // A number outside the table leaves the run without a colour, as an entry without components
    // does.
    if (state.colour >= 0 && static_cast<std::size_t>(state.colour) < m_colours.size()) {
        const Colour &entry = m_colours[static_cast<std::size_t>(state.colour)];
        if (entry.given)
            run.colour = qRgb(entry.rgb[0], entry.rgb[1], entry.rgb[2]);
    }
    run.bold = state.bold;
    run.halfPoints = state.halfPoints;
    run.family = familyOf(state.font);
    // The document has a single alignment, so the last text appended decides it; alignment words
    // with no text after them have no effect.
    m_document.alignment = state.alignment;

    if (!m_document.runs.empty() && m_document.runs.back().sameLook(run)) {
        m_document.runs.back().text += text;
    } else {
        run.text = text;
        m_document.runs.push_back(std::move(run));
    }
}

} // namespace

RtfDocument parseRtf(std::string_view source)
{
    return Reader(source).read();
}
