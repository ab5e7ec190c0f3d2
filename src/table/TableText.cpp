#include "table/TableText.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <utility>
#include <vector>

namespace {

void appendNumber(std::string &out, std::uint64_t v)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    out.append(digits, end);
}

// A description as one field: control characters would end the field or the
// line, so each becomes a space.
void appendField(std::string &out, std::string_view text)
{
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        out += (u < 0x20 || u == 0x7f) ? ' ' : c;
    }
}

bool shown(const TrafficTable &table, int col)
{
    return table.colWidth(col) > 0;
}

void appendHeaderLine(std::string &out, const TrafficTable &table)
{
    appendField(out, table.cell(0, 0));
    for (int col = 1; col < table.colCount(); ++col) {
        if (!shown(table, col))
            continue;
        const std::string description = table.cell(col, 0);
        for (const char *direction : {" in", " out"}) {
            out += '\t';
            appendField(out, description);
            out += direction;
        }
    }
}

void appendDataLine(std::string &out, const TrafficTable &table, int row)
{
    table.appendCell(out, 0, row);
    for (int col = 1; col < table.colCount(); ++col) {
        if (!shown(table, col))
            continue;
        std::uint64_t in = 0, outRate = 0;
        const bool written = table.rates(col, row, in, outRate);
        out += '\t';
        if (written)
            appendNumber(out, in);
        out += '\t';
        if (written)
            appendNumber(out, outRate);
    }
}

// Text written in pieces of about a mebibyte, then joined into one string of
// exactly its size. At most twice the text is held at once, where a string
// that doubles as it grows would hold up to three times it in its last growth.
class PieceWriter {
public:
    PieceWriter() { m_piece.reserve(PieceSize + PieceSize / 8); }

    std::string &out() { return m_piece; }

    void endLine()
    {
        if (m_piece.size() < PieceSize)
            return;
        m_total += m_piece.size();
        m_pieces.push_back(std::move(m_piece));
        m_piece = std::string();
        m_piece.reserve(PieceSize + PieceSize / 8);
    }

    std::string join() &&
    {
        if (m_pieces.empty())
            return std::move(m_piece);
        std::string text;
        text.reserve(m_total + m_piece.size());
        for (std::string &piece : m_pieces) {
            text += piece;
            std::string().swap(piece);
        }
        text += m_piece;
        return text;
    }

private:
    static constexpr std::size_t PieceSize = std::size_t{1} << 20;
    std::vector<std::string> m_pieces;
    std::string m_piece;
    std::size_t m_total = 0;
};

} // namespace

std::string plainCellText(const TrafficTable &table, int col, int row)
{
    if (row == 0 || col == 0)
        return table.cell(col, row);
    std::uint64_t in = 0, out = 0;
    if (!table.rates(col, row, in, out))
        return std::string();
    std::string text = "in: ";
    appendNumber(text, in);
    text += "; out: ";
    appendNumber(text, out);
    return text;
}

std::string copyText(const TrafficTable &table, CopyRows rows)
{
    int first = 1, last = table.rowCount() - 1;
    if (rows == CopyRows::Selected)
        first = last = table.row();
    PieceWriter writer;
    appendHeaderLine(writer.out(), table);
    for (int row = std::max(first, 1); row <= last; ++row) {
        writer.out() += '\n';
        appendDataLine(writer.out(), table, row);
        writer.endLine();
    }
    return std::move(writer).join();
}
