#include "table/ColumnFit.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A grid 254 pixels wide with a 17-pixel scroll arrow, the time column at 64.
constexpr int Width = 254;
constexpr int Arrow = 17;

std::vector<int> widths(const GridModel &g)
{
    std::vector<int> w;
    for (int c = 0; c < g.colCount(); ++c)
        w.push_back(g.colWidth(c));
    return w;
}

struct FitCase {
    const char *name;
    std::vector<int> before; // widths of columns 0..n
    bool autoFit;
    int width;
    std::vector<int> after;
};

TEST(ColumnFit, Cases)
{
    const FitCase cases[] = {
        {"three shown share the width", {64, 64, 64, 64}, true, Width, {64, 57, 57, 57}},
        {"one hidden", {64, 57, 0, 57}, true, Width, {64, 86, 0, 86}},
        {"shown again at 40", {64, 86, 40, 86}, true, Width, {64, 57, 57, 57}},
        {"auto fit off changes nothing", {64, 86, 40, 86}, false, Width, {64, 86, 40, 86}},
        {"only the time column", {64}, true, Width, {64}},
        {"negative widths count as hidden", {64, -5, 64}, true, Width, {64, -5, 172}},
        {"too narrow: the share hides the columns", {64, 64, 64}, true, 80, {64, -1, -1}},
        {"zero share", {64, 64}, true, 82, {64, 0}},
    };
    for (const FitCase &c : cases) {
        SCOPED_TRACE(c.name);
        GridModel g;
        g.setColCount(static_cast<int>(c.before.size()));
        for (std::size_t i = 0; i < c.before.size(); ++i)
            g.setColWidth(static_cast<int>(i), c.before[i]);
        fitColumns(g, c.autoFit, c.width, Arrow);
        EXPECT_EQ(widths(g), c.after);
    }
}

TEST(ColumnFit, MenuHidesAndShowsColumns)
{
    TrafficTable t;
    t.setColCount(4);
    for (int c = 1; c < 4; ++c)
        t.setHeader(c, "eth&" + std::to_string(c));
    t.setColWidth(2, 0);
    const auto items = showHideItems(t);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].caption, "eth&1");
    EXPECT_TRUE(items[0].checked);
    EXPECT_FALSE(items[1].checked);
    EXPECT_EQ(items[2].tag, 3);

    toggleColumn(t, items[0].tag, items[0].checked);
    toggleColumn(t, items[1].tag, items[1].checked);
    fitColumns(t, true, Width, Arrow);
    EXPECT_EQ(widths(t), (std::vector<int>{64, 0, 86, 86}));

    t.setColCount(2); // rebuilt with fewer columns while the menu was open
    EXPECT_THROW(toggleColumn(t, items[2].tag, items[2].checked), GridError);
    EXPECT_EQ(widths(t), (std::vector<int>{64, 0}));
}

} // namespace
