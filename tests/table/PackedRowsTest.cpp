// The rows of filled blocks are packed: every value must read back exactly
// as it was written, whatever the block holds and whatever happens to the
// table around it.

#include "table/PackedBlock.h"
#include "table/TrafficTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace {

constexpr int Rows = PackedBlock::Rows;
constexpr std::uint32_t Top = 0xFFFFFFFFu;

using Values = std::function<std::uint32_t(int row, std::mt19937 &)>;

TEST(PackedBlock, EveryValueReadsBackAsWritten)
{
    const struct {
        const char *name;
        Values values;
    } cases[] = {
        {"all zeros", [](int, std::mt19937 &) { return 0u; }},
        {"all equal", [](int, std::mt19937 &) { return 0xDEADBEEFu; }},
        {"all 2^32 - 1", [](int, std::mt19937 &) { return Top; }},
        {"0 and 2^32 - 1 in one block", [](int row, std::mt19937 &) { return row % 3 ? 0u : Top; }},
        {"one value apart from the rest", [](int row, std::mt19937 &) { return row == 4000 ? 7u : 6u; }},
        {"random 32-bit values", [](int, std::mt19937 &rng) { return static_cast<std::uint32_t>(rng()); }},
        {"small values", [](int, std::mt19937 &rng) { return 50 + static_cast<std::uint32_t>(rng() % 21); }},
        {"a rising time of day", [](int row, std::mt19937 &) { return 43200u + row / 10; }},
        {"a time of day past midnight", [](int row, std::mt19937 &) { return (86000u + row / 3) % 86400; }},
        {"a falling sequence", [](int row, std::mt19937 &) { return 3000000000u - 977u * row; }},
        {"a rise with noise",
         [](int row, std::mt19937 &rng) { return 1000u + 7u * row + static_cast<std::uint32_t>(rng() % 5); }},
        {"steps across the whole range", [](int row, std::mt19937 &) { return (Top / Rows) * row; }},
    };
    for (const auto &c : cases) {
        std::mt19937 rng(7);
        // Every stream of the block holds the case, the first (which may
        // take a slope) and the others (which do not) alike, each shifted so
        // that no two streams are the same.
        constexpr std::size_t Streams = 4;
        std::vector<std::uint32_t> words(Streams * Rows);
        for (std::size_t s = 0; s < Streams; ++s) {
            for (int row = 0; row < Rows; ++row)
                words[s * Rows + row] = c.values(s == 3 ? Rows - 1 - row : row, rng) + (s == 2 ? 1 : 0);
        }
        const PackedBlock packed(words.data(), Streams);
        std::vector<std::uint32_t> back(Streams * Rows, 1);
        packed.unpack(back.data(), Streams);
        EXPECT_EQ(back, words) << c.name;
        int wrong = 0;
        for (std::size_t s = 0; s < Streams; ++s) {
            for (int row = 0; row < Rows; ++row)
                wrong += packed.value(s, row) != words[s * Rows + row];
        }
        EXPECT_EQ(wrong, 0) << c.name;
        EXPECT_LE(packed.bytes(), words.size() * sizeof(std::uint32_t) + 128) << c.name << ": not beyond raw";
    }
}

TEST(PackedBlock, FewBitsForFewValues)
{
    std::vector<std::uint32_t> words(2 * Rows);
    for (int row = 0; row < Rows; ++row) {
        words[row] = 3600u + row / 10; // the time at 100 ms
        words[Rows + row] = 1000u + row % 2;
    }
    const PackedBlock packed(words.data(), 2);
    EXPECT_LE(packed.bytes(), 2u * Rows / 8 + 2u * Rows / 8 + 64) << "a time step and one bit";
}

// A table whose rows are appended as the tick appends them, mirrored in a
// plain copy of what was written.
class Appended : public ::testing::Test {
protected:
    struct Row {
        int time = 0;
        std::uint32_t interval = 0;
        std::vector<std::uint32_t> deltas; // in and out per interface column
    };
    TrafficTable table;
    std::vector<Row> written;
    std::mt19937 rng{11};

    void shape(int interfaces)
    {
        table.setColCount(interfaces + 1);
        for (Row &r : written)
            r.deltas.resize(2 * static_cast<std::size_t>(interfaces), 0);
    }
    // Appends n rows whose deltas come from `values`; every third row writes
    // no rates in the column `unwritten`, if there is one.
    void append(int n, const Values &values, int unwritten = 0)
    {
        for (int i = 0; i < n; ++i) {
            table.setRowCount(table.rowCount() + 1);
            const int row = table.rowCount() - 1;
            Row r;
            r.time = (row * 7) % 86400;
            r.interval = 1 + static_cast<std::uint32_t>(rng() % TrafficTable::MaxIntervalMs);
            r.deltas.assign(2 * static_cast<std::size_t>(table.colCount() - 1), 0);
            table.setTime(row, r.time);
            for (int col = 1; col < table.colCount(); ++col) {
                if (col == unwritten && row % 3 == 0)
                    continue;
                const std::uint32_t in = values(row, rng), out = values(row + col, rng);
                table.setRates(col, row, in, out, r.interval);
                r.deltas[2 * (col - 1)] = in;
                r.deltas[2 * (col - 1) + 1] = out;
            }
            written.push_back(std::move(r));
        }
    }
    // Every row reads as written: its time, its interval, its rates.
    void expectAsWritten(const char *what)
    {
        ASSERT_EQ(table.rowCount() - 1, static_cast<int>(written.size())) << what;
        int wrong = 0;
        for (int row = 1; row < table.rowCount(); ++row) {
            const Row &r = written[static_cast<std::size_t>(row - 1)];
            wrong += table.intervalMs(row) != r.interval;
            wrong += table.cell(0, row) != expectedTime(r.time);
            for (int col = 1; col < table.colCount(); ++col) {
                const std::optional<CellRates> rates = table.rates(col, row);
                wrong += rates.has_value() != (r.interval != 0);
                if (rates) {
                    wrong += rates->in != std::uint64_t{r.deltas[2 * (col - 1)]} * 1000 / r.interval;
                    wrong += rates->out != std::uint64_t{r.deltas[2 * (col - 1) + 1]} * 1000 / r.interval;
                }
            }
        }
        EXPECT_EQ(wrong, 0) << what;
    }
    static std::string expectedTime(int s)
    {
        char text[16];
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
        return text;
    }
};

TEST_F(Appended, RowsReadAsWrittenThroughTheTablesEvents)
{
    const Values random = [](int, std::mt19937 &rng) { return static_cast<std::uint32_t>(rng()); };
    const Values extremes = [](int row, std::mt19937 &) { return row % 2 ? Top : 0u; };
    const Values quiet = [](int row, std::mt19937 &) { return row % 1000 == 0 ? 1u : 0u; };

    shape(3);
    append(Rows + 1, extremes, 2); // the first block fills and is packed
    expectAsWritten("0 and 2^32 - 1 in one block, a column unwritten in some rows");
    EXPECT_LT(table.storageBytes(), 2u * Rows * (2 + 2 * 3) * 4) << "the filled block is packed";

    append(Rows, quiet);
    table.setColWidth(2, 0);
    expectAsWritten("a hidden column");

    append(Rows / 2, random);
    written.resize(written.size() - Rows / 2 - Rows / 4); // half a block kept, and some
    table.setRowCount(static_cast<int>(written.size()) + 1);
    append(3 * Rows / 2, random);
    expectAsWritten("rows dropped in a block half written, then appended again");

    table.setRates(1, 5, 123, Top, 77); // a packed row written again
    written[4].interval = 77;           // the interval is the whole row's
    written[4].deltas[0] = 123;
    written[4].deltas[1] = Top;
    expectAsWritten("a packed row written again");

    shape(5);
    expectAsWritten("columns added: the new ones read as never counted");
    append(Rows, random);
    shape(2);
    expectAsWritten("columns removed: the kept ones keep their values");

    table.setRowCount(0);
    written.clear();
    EXPECT_EQ(table.storageBytes(), 0u);
    append(Rows + 10, random);
    expectAsWritten("after a clear");
}

} // namespace
