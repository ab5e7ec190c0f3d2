// The UDP statistics where the build knows no source of them: every reading
// fails, and the figures show as unavailable.

#include "platform/udpstats/UdpStatistics.h"

struct UdpStatisticsReader::Source {};

UdpStatisticsReader::UdpStatisticsReader() = default;
UdpStatisticsReader::~UdpStatisticsReader() = default;

bool UdpStatisticsReader::read(UdpStatistics &)
{
    return false;
}
