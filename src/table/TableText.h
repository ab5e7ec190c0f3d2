#pragma once
// The traffic table as plain text: each cell as it reads aloud (for assistive
// tools) and the table as tab-separated lines (for the clipboard).
//
// Clipboard text: one line per row, lines joined by "\n" with none after the
// last. The header line is the time column's header ("Time"), then for each
// shown interface column (width above 0) "<description> in" and
// "<description> out". A data row is its time as the grid shows it, then the
// two rates of each shown interface as plain digits (empty for a row whose
// rates were never written). In a description, every ASCII control character
// (tab, line feed and carriage return among them) is written as a space, so
// that a row stays one line of the same number of fields. A grid of one column
// and one row copies the text of its one cell.

#include "table/TrafficTable.h"

#include <string>

// What the cell shows, as plain text: the description in row 0, the time in
// column 0, "in: 500; out: 2" in a rate cell (empty when never written).
std::string plainCellText(const TrafficTable &table, int col, int row);

enum class CopyRows {
    Selected, // the header line and the selected data row, if one is
    All,      // the header line and every data row
};
// A bound of the text's size in bytes that reads no row (from the columns'
// peaks and the longest time of day), then the text written into a buffer of
// at least that size at out (no terminator), which returns its size. So the
// rows are read once.
std::size_t copyTextBound(const TrafficTable &table, CopyRows rows);
std::size_t writeCopyText(const TrafficTable &table, CopyRows rows, char *out);
