#pragma once
// Scope guards of a grid, which undo what they did when they go, also when
// what ran between failed:
//   RedrawSuspension  suspendRedraw() when made, the matching resumeRedraw()
//                     when it goes; like resumeRedraw(), going repaints
//                     nothing by itself
//   CurrentRowHold    holdCurrentRow(), then releaseCurrentRow(): rows
//                     selected through the model meanwhile leave the current
//                     row where it is

#include "platform/stringgrid/StringGrid.h"

template <void (StringGrid::*Begin)(), void (StringGrid::*End)()> class GridScope {
public:
    explicit GridScope(StringGrid &grid) : m_grid(grid) { (m_grid.*Begin)(); }
    ~GridScope() { (m_grid.*End)(); }
    GridScope(const GridScope &) = delete;
    GridScope &operator=(const GridScope &) = delete;

private:
    StringGrid &m_grid;
};

using RedrawSuspension = GridScope<&StringGrid::suspendRedraw, &StringGrid::resumeRedraw>;
using CurrentRowHold = GridScope<&StringGrid::holdCurrentRow, &StringGrid::releaseCurrentRow>;
