#pragma once
// One tick of the monitor: read a sample, append a row of rates to the
// traffic table, keep the sample as the previous one. The samples and their
// timing come from a SampleSource; what the tick asks of whatever shows the
// table goes through a TableView, and what it changed is its result, for the
// caller to repaint. So the tick runs without a window.

#include "platform/iphlpapi/IPHLPAPI.h"
#include "platform/udpstats/UdpStatistics.h"
#include "table/TrafficTable.h"
#include "table/UdpTotals.h"

#include <cstdint>

// Where samples come from, and when: the interval since the last one and the
// local time of day.
class SampleSource {
public:
    virtual ~SampleSource() = default;
    virtual void readSample(TMIBIfArray &sample) = 0; // ReadInterfaceTable
    // The host's UDP statistics, read right after the sample; false when
    // there are none (a source that has none need not say so).
    virtual bool readUdpStatistics(UdpStatistics & /*statistics*/) { return false; }
    virtual std::uint32_t intervalMs() const = 0;
    virtual int secondsOfDay() const = 0;
};

// What the tick asks of whatever shows the table.
class TableView {
public:
    virtual ~TableView() = default;
    virtual bool autoScroll() const = 0; // keep the newest row in view
};

// What a tick changed, for whoever shows the table: the column fit is due after
// a rebuild, and the grid repaints from repaintFrom() on.
struct TickChange {
    bool columnsRebuilt = false; // new columns and headers
    int firstNewRow = 0;         // the row appended; 0 when the tick failed
    // The first row whose content changed; 0 when everything may have.
    int repaintFrom() const { return columnsRebuilt ? 0 : firstNewRow; }
};

// Appends one row. On any failure the table is reset to one cell and the
// failure goes no further. Neither suspends the view's redrawing nor repaints
// it: the caller does both around the tick.
TickChange updateTrafficTable(TrafficTable &table, TMIBIfArray &prev, SampleSource &source,
                              const TableView &view);
// The same, reading the host's UDP statistics too and adding what rose to
// `udp` for the row appended.
TickChange updateTrafficTable(TrafficTable &table, TMIBIfArray &prev, UdpTotals &udp, SampleSource &source,
                              const TableView &view);

// What a failed tick leaves: one row and one column, whose text stays.
void resetTrafficTable(TrafficTable &table);

// Drops the data rows; the header row stays, no longer fixed.
void clearTrafficTable(TrafficTable &table);

// The description of a row: the bytes of bDescr up to the first NUL, or all
// of them when there is none.
std::string describe(const MIB_IFROW &row);
