/*
 * Runs fitColumns on a grid with given column widths and compares the widths it leaves with those
 * expected. Column 0, the time, keeps its 64 in every case, and the columns after it share what is
 * left.
 */
#include "table/ColumnFit.h"
#include "support/GridWidths.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct FitCase {
    const char *name;
    std::vector<int> before; // widths of columns 0..n
    bool autoFit;
    int width;
    std::vector<int> after;
};

TEST(ColumnFit, Cases)
{
    // At FitWidth the shown columns divide 172: 57 each for three, 86 for two, 172 for one. At 82
    // nothing is left to share, and at 80 the share is below zero.
    const FitCase cases[] = {
        {"three shown share the width", {64, 64, 64, 64}, true, FitWidth, {64, 57, 57, 57}},
        {"one hidden", {64, 57, 0, 57}, true, FitWidth, {64, 86, 0, 86}},
        {"shown again at 40", {64, 86, 40, 86}, true, FitWidth, {64, 57, 57, 57}},
        {"auto fit off changes nothing", {64, 86, 40, 86}, false, FitWidth, {64, 86, 40, 86}},
        {"only the time column", {64}, true, FitWidth, {64}},
        {"negative widths count as hidden", {64, -5, 64}, true, FitWidth, {64, -5, 172}},
        {"too narrow: the share hides the columns", {64, 64, 64}, true, 80, {64, -1, -1}},
        {"zero share", {64, 64}, true, 82, {64, 0}},
    };
    for (const FitCase &c : cases) {
        SCOPED_TRACE(c.name);
        GridModel g;
        g.setColCount(static_cast<int>(c.before.size()));
        for (std::size_t i = 0; i < c.before.size(); ++i)
            g.setColWidth(static_cast<int>(i), c.before[i]);
        fitColumns(g, c.autoFit, c.width, FitArrow);
        EXPECT_EQ(widths(g), c.after);
    }
}

} // namespace
