#pragma once
// One interface column's history, for the header's plot: the rows squeezed
// into a plot's pixel columns, and the figures under it. Computed when asked
// from the table's running summaries, with no memory that grows with the rows
// beyond one entry per pixel column, and in a time that grows with them only
// as the log of the blocks a pixel column covers.

#include "table/TrafficTable.h"

#include <vector>

// The data rows of column col (1 ..), oldest first, in at most `width`
// spans: one per row when there are no more rows than that, otherwise pixel
// column p covers rows [p * n / width, (p + 1) * n / width) of the n rows.
// Rows whose rates were never written count as 0.
std::vector<PlotSpan> plotSpans(const TrafficTable &table, int col, int width);

ColumnFigures columnFigures(const TrafficTable &table, int col);
