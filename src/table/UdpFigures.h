#pragma once
// The Time column's tip: the host's UDP since the data rows began, as lines
// of text, the losses last. Made when the tip opens or follows new rows,
// from the running totals: its cost does not grow with the rows.

#include "table/TrafficTable.h"
#include "table/UdpTotals.h"

#include <string>
#include <vector>

struct UdpFigureLines {
    std::vector<std::string> lines;
    // lines[firstLoss] on tell of losses: "no UDP datagram lost", or what was
    // lost (anyLoss), which the tip draws in its accent colour.
    std::size_t firstLoss = 0;
    bool anyLoss = false;
};

// For a table with data rows (its row times name when the rows began and
// ended and when each kind of loss last rose).
UdpFigureLines udpFigures(const UdpTotals &udp, const TrafficTable &table);
