#include "table/TableText.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <vector>

namespace {

// Where the clipboard text goes: first a Counter, which only adds up its size,
// then a Writer into a buffer of exactly that size. Both passes go through the
// same code, so the size is always right, and the text is held once.
class Counter {
public:
    void put(char) { ++m_size; }
    void put(std::string_view s) { m_size += s.size(); }
    void putNumber(std::uint64_t v)
    {
        ++m_size;
        while (v >= 10) {
            v /= 10;
            ++m_size;
        }
    }
    std::size_t size() const { return m_size; }

private:
    std::size_t m_size = 0;
};

// Fields are a few bytes long: copied a byte at a time, inline.
class Writer {
public:
    explicit Writer(char *out) : m_out(out) {}
    void put(char c) { *m_out++ = c; }
    void put(std::string_view s)
    {
        for (const char c : s)
            *m_out++ = c;
    }
    void putNumber(std::uint64_t v) { m_out = std::to_chars(m_out, m_out + 20, v).ptr; }

private:
    char *m_out;
};

// A description as one field: control characters would end the field or the
// line, so each becomes a space.
template <typename Out> void putField(Out &out, std::string_view text)
{
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        out.put((u < 0x20 || u == 0x7f) ? ' ' : c);
    }
}

// The interface columns that are shown: every shown column but the times.
std::vector<int> shownRateColumns(const TrafficTable &table)
{
    const std::vector<int> &shown = table.shownColumns();
    return {std::upper_bound(shown.begin(), shown.end(), 0), shown.end()};
}

template <typename Out> void putHeaderLine(Out &out, const TrafficTable &table, const std::vector<int> &cols)
{
    putField(out, table.cell(0, 0));
    for (const int col : cols) {
        const std::string description = table.cell(col, 0);
        for (const char *direction : {" in", " out"}) {
            out.put('\t');
            putField(out, description);
            out.put(direction);
        }
    }
}

template <typename Out>
void putDataLine(Out &out, const TrafficTable &table, int row, const std::vector<int> &cols,
                 std::string &scratch)
{
    scratch.clear();
    table.appendCell(scratch, 0, row);
    out.put(scratch);
    for (const int col : cols) {
        const std::optional<CellRates> rates = table.rates(col, row);
        out.put('\t');
        if (rates)
            out.putNumber(rates->in);
        out.put('\t');
        if (rates)
            out.putNumber(rates->out);
    }
}

template <typename Out> void putText(Out &out, const TrafficTable &table, CopyRows rows)
{
    int first = 1, last = table.rowCount() - 1;
    if (rows == CopyRows::Selected)
        first = last = table.row();
    const std::vector<int> cols = shownRateColumns(table);
    std::string scratch;
    putHeaderLine(out, table, cols);
    for (int row = std::max(first, 1); row <= last; ++row) {
        out.put('\n');
        putDataLine(out, table, row, cols, scratch);
    }
}

} // namespace

std::string plainCellText(const TrafficTable &table, int col, int row)
{
    if (row == 0 || col == 0)
        return table.cell(col, row);
    const std::optional<CellRates> rates = table.rates(col, row);
    if (!rates)
        return std::string();
    std::string text = "in: " + std::to_string(rates->in);
    text += "; out: ";
    text += std::to_string(rates->out);
    return text;
}

std::size_t copyTextSize(const TrafficTable &table, CopyRows rows)
{
    Counter counter;
    putText(counter, table, rows);
    return counter.size();
}

void writeCopyText(const TrafficTable &table, CopyRows rows, char *out)
{
    Writer writer(out);
    putText(writer, table, rows);
}

std::string copyText(const TrafficTable &table, CopyRows rows)
{
    std::string text(copyTextSize(table, rows), '\0');
    writeCopyText(table, rows, text.data());
    return text;
}
