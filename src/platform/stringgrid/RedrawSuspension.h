#pragma once
// Suspends a grid's redrawing for as long as it lives: suspendRedraw() when
// made, the matching resumeRedraw() when it goes, also when what ran between
// them failed. Like resumeRedraw(), going repaints nothing by itself.

#include "platform/stringgrid/StringGrid.h"

class RedrawSuspension {
public:
    explicit RedrawSuspension(StringGrid &grid) : m_grid(grid) { m_grid.suspendRedraw(); }
    ~RedrawSuspension() { m_grid.resumeRedraw(); }
    RedrawSuspension(const RedrawSuspension &) = delete;
    RedrawSuspension &operator=(const RedrawSuspension &) = delete;

private:
    StringGrid &m_grid;
};
