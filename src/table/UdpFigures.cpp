#include "table/UdpFigures.h"

#include <cstdio>

namespace {

class Figures {
public:
    Figures(const UdpTotals &udp, const TrafficTable &table) : m_udp(udp), m_table(table) {}

    // "1200 (IPv4 1000, IPv6 200)", or with `unit` "1200 datagrams (…)": a
    // family is named when the host has both and it counted any; the two
    // apart when both did.
    std::string count(UdpCounter c, const char *unit = "") const
    {
        const std::string text = std::to_string(m_udp.rose(c)) + unit;
        if (!m_udp.hasFamily(UdpIpv4) || !m_udp.hasFamily(UdpIpv6))
            return text;
        const std::uint64_t v4 = m_udp.rose(UdpIpv4, c), v6 = m_udp.rose(UdpIpv6, c);
        if (v4 && v6)
            return text + " (IPv4 " + std::to_string(v4) + ", IPv6 " + std::to_string(v6) + ")";
        if (v4 || v6)
            return text + (v4 ? " (IPv4)" : " (IPv6)");
        return text;
    }

    // The count of a loss and the time of the row in which it last rose;
    // "not counted" where the system keeps no such counter.
    std::string loss(UdpCounter c) const
    {
        if (!kept(c))
            return "not counted";
        std::string text = count(c);
        if (const int row = m_udp.lastRiseRow(c))
            text += ", the last at " + m_table.cell(0, row);
        return text;
    }

    // Datagrams and their average per second over the rows' span.
    std::string datagrams(UdpCounter c) const
    {
        const double perSecond =
            m_udp.spanMs() ? static_cast<double>(m_udp.rose(c)) * 1000.0 / static_cast<double>(m_udp.spanMs())
                           : 0.0;
        char rate[32];
        std::snprintf(rate, sizeof rate, perSecond < 100 ? "%.1f" : "%.0f", perSecond);
        return count(c, " datagrams") + ", " + rate + " per second";
    }

    bool kept(UdpCounter c) const { return m_udp.keeps(UdpIpv4, c) || m_udp.keeps(UdpIpv6, c); }

private:
    const UdpTotals &m_udp;
    const TrafficTable &m_table;
};

} // namespace

UdpFigureLines udpFigures(const UdpTotals &udp, const TrafficTable &table)
{
    UdpFigureLines out;
    if (!udp.available()) {
        out.lines = {
            "UDP on this host: the figures are unavailable, the system's statistics could not be read"};
        out.firstLoss = out.lines.size();
        return out;
    }
    const Figures f(udp, table);
    const char *families = udp.hasFamily(UdpIpv6) ? "IPv4 and IPv6" : "IPv4";
    out.lines.push_back(std::string("UDP on this host, ") + families + ", from " + table.cell(0, 1) + " to " +
                        table.cell(0, table.rowCount() - 1));
    out.lines.push_back("Received: " + f.datagrams(UdpInDatagrams));
    out.lines.push_back("Sent: " + f.datagrams(UdpOutDatagrams));
    out.firstLoss = out.lines.size();
    out.anyLoss = udp.anyLoss();
    if (!out.anyLoss) {
        out.lines.push_back("no UDP datagram lost");
        return out;
    }
    out.lines.push_back("No port: " + f.loss(UdpNoPorts));
    out.lines.push_back("Receive buffer full: " + f.loss(UdpRcvbufErrors) +
                        "; send buffer full: " + f.loss(UdpSndbufErrors));
    // Linux counts a datagram dropped for a full buffer or a bad checksum as
    // a receive error as well.
    const bool checksums = f.kept(UdpInCsumErrors);
    std::string errors = "Receive errors";
    if (f.kept(UdpRcvbufErrors))
        errors += checksums ? " (full buffers and bad checksums included)" : " (full buffers included)";
    errors += ": " + f.loss(UdpInErrors);
    if (checksums)
        errors += "; bad checksums: " + f.loss(UdpInCsumErrors);
    out.lines.push_back(errors);
    return out;
}
