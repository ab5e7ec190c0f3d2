// The table as plain text: what a cell reads as, and the clipboard's lines.

#include "table/TableText.h"
#include "support/CopyText.h"
#include "table/TrafficTick.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

// Time, then eth0 and "wlan\t0\n" (a tab and a line feed in its description),
// with three data rows at 14:05:09 and on.
class Text : public ::testing::Test {
protected:
    // Row 0 is the header, so the three data rows are rows 1 to 3 of four. googletest makes a new
    // fixture for each test, which lets a test change the table freely.
    void SetUp() override
    {
        table.setColCount(3);
        table.setRowCount(4);
        table.setFixedRows(1);
        table.setHeader(0, "Time");
        table.setHeader(1, "eth0");
        table.setHeader(2, "wlan\t0\r\n");
        // This is 50709 seconds of the day, so the data rows read 14:05:09, 14:05:10 and 14:05:11.
        const int start = 14 * 3600 + 5 * 60 + 9;
        for (int row = 1; row <= 3; ++row) {
            table.setTime(row, start + row - 1);
            // 250 ms: the deltas are a quarter of the rates.
            table.setRates(1, row, 125 * row, 2, 250);
            // No packets come in and a growing number go out: row 3 has 3000 in 250 ms, which is
            // 12000 a second.
            table.setRates(2, row, 0, 1000 * row, 250);
        }
    }
    TrafficTable table;
    // The tab, carriage return and line feed of "wlan\t0\r\n" are spaces.
    const std::string header = "Time\teth0 in\teth0 out\twlan 0   in\twlan 0   out";
};

TEST_F(Text, CellsReadAsTheyShow)
{
    EXPECT_EQ(plainCellText(table, 0, 0), "Time");
    // The cell keeps its tab, carriage return and line feed. They become spaces in the copied
    // header, where they would otherwise split a field or a line.
    EXPECT_EQ(plainCellText(table, 2, 0), "wlan\t0\r\n");
    EXPECT_EQ(plainCellText(table, 0, 1), "14:05:09");
    EXPECT_EQ(plainCellText(table, 1, 1), "in: 500; out: 8");
    EXPECT_EQ(plainCellText(table, 2, 3), "in: 0; out: 12000");
    EXPECT_THROW(plainCellText(table, 3, 1), GridError);
}

TEST_F(Text, CopiesTheHeaderWithTheSelectedRowOrEveryRow)
{
    // Row 2 has the deltas 250 and 2, then 0 and 2000; times 4 they give 1000, 8, 0 and 8000. The
    // text has no line feed after its last row.
    table.setRow(2);
    EXPECT_EQ(copyText(table, CopyRows::Selected), header + "\n14:05:10\t1000\t8\t0\t8000");
    EXPECT_EQ(copyText(table, CopyRows::All), header + "\n14:05:09\t500\t8\t0\t4000"
                                                       "\n14:05:10\t1000\t8\t0\t8000"
                                                       "\n14:05:11\t1500\t8\t0\t12000");
}

TEST_F(Text, LeavesOutHiddenColumns)
{
    // Zero and a negative width both hide a column, which then loses its two fields in the header
    // and the rows instead of leaving empty ones.
    table.setColWidth(1, 0);
    table.setColWidth(2, -1);
    table.setRow(1);
    EXPECT_EQ(copyText(table, CopyRows::Selected), "Time\n14:05:09");
    table.setColWidth(2, 1);
    EXPECT_EQ(copyText(table, CopyRows::Selected), "Time\twlan 0   in\twlan 0   out\n14:05:09\t0\t4000");
}

TEST_F(Text, RowsNeverWrittenHaveEmptyRates)
{
    table.setRowCount(5);
    // Row 4 gets a time and no rates. Its line keeps the four tabs, so the fields stay under their
    // headings, and no zero passes for a measured rate.
    table.setTime(4, 0);
    table.setRow(4);
    EXPECT_EQ(plainCellText(table, 1, 4), "");
    EXPECT_EQ(copyText(table, CopyRows::Selected), header + "\n00:00:00\t\t\t\t");
}

TEST_F(Text, AClearedTableCopiesItsHeaderLine)
{
    // With the header row alone left, neither choice of rows has a data row to add.
    clearTrafficTable(table);
    for (CopyRows rows : {CopyRows::Selected, CopyRows::All})
        EXPECT_EQ(copyText(table, rows), header);
}

TEST(TextOfOneCell, CopiesWhatTheCellShows)
{
    TrafficTable table;
    for (CopyRows rows : {CopyRows::Selected, CopyRows::All})
        EXPECT_EQ(copyText(table, rows), "");
    table.setHeader(0, "Time");
    EXPECT_EQ(copyText(table, CopyRows::All), "Time");
}

TEST(TextOfManyRows, IsExactToTheByte)
{
    TrafficTable table;
    table.setColCount(2);
    table.setRowCount(100001);
    table.setHeader(0, "Time");
    table.setHeader(1, "lo");
    for (int row = 1; row < table.rowCount(); ++row) {
        // The time starts over at 00:00:00 in row 86400, as a time of day ends at 86399. Over 1000
        // ms a rate equals its delta, so the row number is the rate in, one to six digits long.
        table.setTime(row, row % 86400);
        table.setRates(1, row, static_cast<std::uint32_t>(row), 7, 1000);
    }
    const std::string text = copyText(table, CopyRows::All);
    std::string expected = "Time\tlo in\tlo out";
    for (int row = 1; row < table.rowCount(); ++row)
        expected += "\n" + table.cell(0, row) + "\t" + std::to_string(row) + "\t7";
    EXPECT_EQ(text.size(), expected.size());
    EXPECT_TRUE(text == expected);
}

} // namespace

namespace {

// The text made from the table's cells the plain way, line by line (for
// descriptions without control characters).
std::string textFromCells(const TrafficTable &table, CopyRows rows)
{
    std::vector<int> shown;
    for (int col = 1; col < table.colCount(); ++col)
        if (table.colWidth(col) > 0)
            shown.push_back(col);
    std::string text = table.cell(0, 0);
    for (const int col : shown)
        text += "\t" + table.cell(col, 0) + " in\t" + table.cell(col, 0) + " out";
    // A selected row of 0 is the header, which the text already holds, so it adds no line.
    std::vector<int> lines;
    if (rows == CopyRows::All)
        for (int row = 1; row < table.rowCount(); ++row)
            lines.push_back(row);
    else if (table.row() >= 1)
        lines.push_back(table.row());
    for (const int row : lines) {
        text += "\n" + table.cell(0, row);
        for (const int col : shown) {
            // This is empty where no rates were written; the tabs are added all the same, to keep
            // the fields of a line in step with the header.
            const std::optional<CellRates> rates = table.rates(col, row);
            text += "\t" + (rates ? std::to_string(rates->in) : "");
            text += "\t" + (rates ? std::to_string(rates->out) : "");
        }
    }
    return text;
}

// The window writes the text once into a buffer of the bound's size: the
// bound must hold every table's text, and what is written be that text.
TEST(TextWrittenOnce, FitsItsBoundAndIsTheText)
{
    LongTimeFormat twelveHour;
    twelveHour.twelveHour = true;
    twelveHour.am = "vorm.";
    twelveHour.pm = "nachm.";
    const struct {
        const char *name;
        int rows;
        std::uint32_t delta;
        LongTimeFormat format;
        bool hideSecond, selectedOnly;
    } cases[] = {
        {"packed blocks", 2 * TrafficTable::RowsPerBlock + 3, 977, {}, false, false},
        {"the largest rates", 5000, 0xFFFFFFFFu, {}, false, false},
        {"a 12-hour clock with long designators", 300, 5, twelveHour, false, false},
        {"a hidden column", 300, 12345, {}, true, false},
        {"the selected row", 300, 12345, {}, false, true},
        {"no rows", 0, 1, {}, false, false},
    };
    for (const auto &c : cases) {
        TrafficTable table;
        table.setColCount(3);
        table.setTimeFormat(c.format);
        table.setHeader(0, "Time");
        table.setHeader(1, "eth0");
        for (int row = 1; row <= c.rows; ++row) {
            table.setRowCount(row + 1);
            table.setTime(row, (row * 37) % 86400);
            if (row % 7 == 0)
                continue; // never written
            // Intervals run from 1 to 1000 ms, so a rate can be a thousand times its delta: row
            // 3000 of the largest rates has 0xFFFFFFFF packets in 1 ms, or 4294967295000 a second.
            // The smallest delta is 5, so taking off up to 2 doesn't wrap.
            table.setRates(1, row, c.delta - static_cast<std::uint32_t>(row % 3), 1, 1 + row % 1000);
            table.setRates(2, row, c.delta / 3, static_cast<std::uint32_t>(row), 1 + row % 1000);
        }
        if (c.hideSecond)
            table.setColWidth(2, 0);
        if (c.rows > 0)
            table.setRow(c.rows / 2);
        const CopyRows rows = c.selectedOnly ? CopyRows::Selected : CopyRows::All;
        const std::string expected = textFromCells(table, rows);
        const std::size_t bound = copyTextBound(table, rows);
        EXPECT_GE(bound, expected.size()) << c.name;
        // The buffer holds the expected text even if the bound is too small, so that the check
        // above reports it. A returned length that is too long would leave '#' in the comparison.
        std::string buffer(std::max(bound, expected.size()), '#');
        buffer.resize(writeCopyText(table, rows, buffer.data()));
        EXPECT_TRUE(buffer == expected) << c.name;
    }
}

} // namespace
