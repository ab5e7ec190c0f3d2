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
    char *end() const { return m_out; }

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

// The time column's text of the rows in turn: made again only when the time
// changes, which at the shorter intervals is once in several rows.
class TimeText {
public:
    explicit TimeText(const TrafficTable &table) : m_table(table) {}
    std::string_view of(int row)
    {
        const int seconds = m_table.secondsOfDay(row);
        if (seconds != m_seconds) {
            m_text.clear();
            m_table.appendCell(m_text, 0, row);
            m_seconds = seconds;
        }
        return m_text;
    }

private:
    const TrafficTable &m_table;
    int m_seconds = -1;
    std::string m_text;
};

template <typename Out>
void putDataLine(Out &out, const TrafficTable &table, int row, const std::vector<int> &cols, TimeText &time,
                 std::vector<std::uint64_t> &rates)
{
    out.put(time.of(row));
    if (!table.rowRates(row, cols, rates.data())) {
        for (std::size_t i = 0; i < rates.size(); ++i)
            out.put('\t');
        return;
    }
    for (const std::uint64_t rate : rates) {
        out.put('\t');
        out.putNumber(rate);
    }
}

template <typename Out> void putText(Out &out, const TrafficTable &table, CopyRows rows)
{
    int first = 1, last = table.rowCount() - 1;
    if (rows == CopyRows::Selected)
        first = last = table.row();
    const std::vector<int> cols = shownRateColumns(table);
    TimeText time(table);
    std::vector<std::uint64_t> rates(2 * cols.size());
    putHeaderLine(out, table, cols);
    for (int row = std::max(first, 1); row <= last; ++row) {
        out.put('\n');
        putDataLine(out, table, row, cols, time, rates);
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

std::size_t writeCopyText(const TrafficTable &table, CopyRows rows, char *out)
{
    Writer writer(out);
    putText(writer, table, rows);
    return static_cast<std::size_t>(writer.end() - out);
}

std::size_t copyTextBound(const TrafficTable &table, CopyRows rows)
{
    Counter header;
    const std::vector<int> cols = shownRateColumns(table);
    putHeaderLine(header, table, cols);
    const int dataRows = table.rowCount() - 1;
    const int count = rows == CopyRows::All ? dataRows : table.row() >= 1 ? 1 : 0;
    if (count == 0)
        return header.size();
    // A line: its line feed, its time (whose longest text is that of some
    // hour, at any minute), and per column two tabs and at most the digits of
    // its peaks (a rate never written adds none).
    Counter line;
    line.put('\n');
    std::size_t longestTime = 0;
    for (int hour = 0; hour <= (1 << TrafficTable::TimeBits) / 3600; ++hour)
        longestTime = std::max(longestTime, table.timeFormat().format(hour * 3600 + 3599).size());
    line.put(std::string(longestTime, ' '));
    for (const int col : cols) {
        const ColumnFigures f = table.figures(col);
        line.put("\t\t");
        line.putNumber(f.peakIn);
        line.putNumber(f.peakOut);
    }
    return header.size() + static_cast<std::size_t>(count) * line.size();
}
