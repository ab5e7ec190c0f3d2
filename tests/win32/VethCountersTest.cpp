// The real reader on the system's GetIfTable, while frames cross a veth pair.
// run_in_netns.sh makes the namespace and the pair, starts this program in it
// with the pair's names and the number of frames, and sends the frames when
// this program has taken its first reading (the files "ready" and "sent" in
// the working directory are the hand-over).

#include "platform/iphlpapi/IPHLPAPI.h"
#include "sampling/InterfaceReader.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace {

std::string env(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

std::string description(const MIB_IFROW &row)
{
    return std::string(reinterpret_cast<const char *>(row.bDescr),
                       std::min<DWORD>(row.dwDescrLen, MAXLEN_IFDESCR));
}

const MIB_IFROW *rowNamed(const TMIBIfArray &table, const std::string &name)
{
    const auto it =
        std::find_if(table.begin(), table.end(), [&](const auto &row) { return description(row) == name; });
    return it == table.end() ? nullptr : &*it;
}

bool waitForFile(const char *name)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        if (std::ifstream(name))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

TEST(VethCounters, BothEndsMoveByTheFramesSent)
{
    const std::string sender = env("ZELVO_VETH_SENDER");
    const std::string receiver = env("ZELVO_VETH_RECEIVER");
    const DWORD frames = static_cast<DWORD>(std::atoi(env("ZELVO_VETH_FRAMES").c_str()));
    if (sender.empty() || receiver.empty() || frames == 0)
        GTEST_SKIP() << "run by run_in_netns.sh, which makes the veth pair";

    TMIBIfArray before;
    ReadInterfaceTable(before);
    const MIB_IFROW *out0 = rowNamed(before, sender);
    const MIB_IFROW *in0 = rowNamed(before, receiver);
    ASSERT_TRUE(out0 && in0) << "no rows named " << sender << " and " << receiver;
    // Wine names a row by its Linux link, without the alias.
    EXPECT_EQ(out0->dwDescrLen, sender.size());
    EXPECT_EQ(out0->dwType, static_cast<DWORD>(IF_TYPE_ETHERNET_CSMACD));
    EXPECT_EQ(out0->dwOperStatus, static_cast<DWORD>(IF_OPER_STATUS_OPERATIONAL));
    std::ofstream("ready") << "ready\n";
    ASSERT_TRUE(waitForFile("sent")) << "the frames were not sent";

    TMIBIfArray after;
    ReadInterfaceTable(after);
    const MIB_IFROW *out1 = rowNamed(after, sender);
    const MIB_IFROW *in1 = rowNamed(after, receiver);
    ASSERT_TRUE(out1 && in1);
    EXPECT_EQ(out1->dwIndex, out0->dwIndex);
    EXPECT_EQ(out1->dwOutUcastPkts - out0->dwOutUcastPkts, frames);
    EXPECT_EQ(in1->dwInUcastPkts - in0->dwInUcastPkts, frames);
    EXPECT_EQ(out1->dwInUcastPkts - out0->dwInUcastPkts, 0u);
    EXPECT_EQ(in1->dwOutUcastPkts - in0->dwOutUcastPkts, 0u);
    // Frames of 60 bytes, counted in full at both ends.
    EXPECT_EQ(out1->dwOutOctets - out0->dwOutOctets, 60 * frames);
    EXPECT_EQ(in1->dwInOctets - in0->dwInOctets, 60 * frames);
}

} // namespace
