// The table as plain text: what a cell reads as, and the clipboard's lines.

#include "table/TableText.h"
#include "table/TrafficTick.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Time, then eth0 and "wlan\t0\n" (a tab and a line feed in its description),
// with three data rows at 14:05:09 and on.
class Text : public ::testing::Test {
protected:
    void SetUp() override
    {
        table.setColCount(3);
        table.setRowCount(4);
        table.setFixedRows(1);
        table.setHeader(0, "Time");
        table.setHeader(1, "eth0");
        table.setHeader(2, "wlan\t0\r\n");
        const int start = 14 * 3600 + 5 * 60 + 9;
        for (int row = 1; row <= 3; ++row) {
            table.setTime(row, start + row - 1);
            // 250 ms: the deltas are a quarter of the rates.
            table.setRates(1, row, 125 * row, 2, 250);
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
    EXPECT_EQ(plainCellText(table, 2, 0), "wlan\t0\r\n");
    EXPECT_EQ(plainCellText(table, 0, 1), "14:05:09");
    EXPECT_EQ(plainCellText(table, 1, 1), "in: 500; out: 8");
    EXPECT_EQ(plainCellText(table, 2, 3), "in: 0; out: 12000");
    EXPECT_THROW(plainCellText(table, 3, 1), GridError);
}

TEST_F(Text, CopiesTheHeaderWithTheSelectedRowOrEveryRow)
{
    table.setRow(2);
    EXPECT_EQ(copyText(table, CopyRows::Selected), header + "\n14:05:10\t1000\t8\t0\t8000");
    EXPECT_EQ(copyText(table, CopyRows::All), header + "\n14:05:09\t500\t8\t0\t4000"
                                                       "\n14:05:10\t1000\t8\t0\t8000"
                                                       "\n14:05:11\t1500\t8\t0\t12000");
}

TEST_F(Text, LeavesOutHiddenColumns)
{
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
    table.setTime(4, 0);
    table.setRow(4);
    EXPECT_EQ(plainCellText(table, 1, 4), "");
    EXPECT_EQ(copyText(table, CopyRows::Selected), header + "\n00:00:00\t\t\t\t");
}

TEST_F(Text, AClearedTableCopiesItsHeaderLine)
{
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
