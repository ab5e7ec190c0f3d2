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
#include <string>

// Where samples come from, and when: the moment of a reading, on a clock that
// never goes back and counts the time the machine was suspended (BootClock),
// and the local time of day.
class SampleSource {
public:
    virtual ~SampleSource() = default;
    virtual void readSample(TMIBIfArray &sample) = 0; // ReadInterfaceTable
    virtual std::uint64_t clockMs() const = 0;
    // The host's UDP statistics, read right after the sample; false when
    // there are none (a source that has none need not say so).
    virtual bool readUdpStatistics(UdpStatistics & /*statistics*/) { return false; }
    virtual int secondsOfDay() const = 0;
    // Told when a tick failed and reset the table, with what the failure
    // said, so that it leaves a trace.
    virtual void tickFailed(const std::string & /*what*/) {}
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

// Appends one row. Its rates are over the time since prev was read, at
// prevReadMs on the source's clock (at least 1 ms), whatever the timer's
// interval: after an interval change, a late tick or a suspend, the deltas
// are divided by the time they were counted over. A sample with rows
// becomes prev, read at its own time; after an empty one prev and its time
// stay. On any failure the table is reset to one cell and the failure goes
// no further. Neither suspends the view's redrawing nor repaints it: the
// caller does both around the tick. Right after the sample it reads the
// host's UDP statistics and adds what rose to `udp` for the row appended,
// over the row's interval.
TickChange updateTrafficTable(TrafficTable &table, TMIBIfArray &prev, std::uint64_t &prevReadMs,
                              UdpTotals &udp, SampleSource &source, const TableView &view);

// The interval of a row read at `now` after a reading at `before`, in ms: at
// least 1, so that two readings of the same instant divide by no zero, and at
// most the longest a row holds (49.7 days; a longer gap counts as that long).
constexpr std::uint32_t elapsedMs(std::uint64_t before, std::uint64_t now)
{
    if (now <= before)
        return 1;
    return now - before < TrafficTable::MaxIntervalMs ? static_cast<std::uint32_t>(now - before)
                                                      : TrafficTable::MaxIntervalMs;
}

// What a failed tick leaves: one row and one column, whose text stays.
void resetTrafficTable(TrafficTable &table);

// Drops the data rows; the header row stays, no longer fixed.
void clearTrafficTable(TrafficTable &table);

// The description of a row: the bytes of bDescr up to the first NUL, or all
// of them when there is none.
std::string describe(const MIB_IFROW &row);
