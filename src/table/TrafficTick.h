#pragma once
// One tick of the monitor: read a sample, append a row of rates to the
// traffic table, keep the sample as the previous one. The samples and their
// timing come from a SampleSource; what the tick asks of whatever shows the
// table goes through a TableView. So the tick runs without a window.

#include "platform/iphlpapi/IPHLPAPI.h"
#include "table/TrafficTable.h"

#include <cstdint>

// Where samples come from, and when: the interval since the last one and the
// local time of day.
class SampleSource {
public:
    virtual ~SampleSource() = default;
    virtual void readSample(TMIBIfArray &sample) = 0; // ReadInterfaceTable
    virtual std::uint32_t intervalMs() const = 0;
    virtual int secondsOfDay() const = 0;
};

// The view that shows the table.
class TableView {
public:
    virtual ~TableView() = default;
    virtual void suspendRedraw() = 0;
    virtual void resumeRedraw() = 0;
    // Repaint; only rows from fromRow on changed (0: everything may have).
    virtual void invalidate(int fromRow) = 0;
    virtual void fitColumns() = 0;       // after the columns were rebuilt
    virtual bool autoScroll() const = 0; // keep the newest row in view
};

// Appends one row. On any failure the table is reset to one cell and the
// failure goes no further.
void updateTrafficTable(TrafficTable &table, TMIBIfArray &prev, SampleSource &source, TableView &view);

// Drops the data rows; the header row stays, no longer fixed.
void clearTrafficTable(TrafficTable &table);

// The description of a row: the bytes of bDescr up to the first NUL, or all
// of them when there is none.
std::string describe(const MIB_IFROW &row);
