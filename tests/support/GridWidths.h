#pragma once
// The column widths of a grid, for tests of the column fit and the Show/hide
// menu, and the grid they fit: 254 pixels wide with a 17-pixel scroll arrow,
// the time column at 64.

#include "platform/stringgrid/GridModel.h"

#include <vector>

constexpr int FitWidth = 254;
constexpr int FitArrow = 17;

inline std::vector<int> widths(const GridModel &g)
{
    std::vector<int> w;
    for (int c = 0; c < g.colCount(); ++c)
        w.push_back(g.colWidth(c));
    return w;
}
