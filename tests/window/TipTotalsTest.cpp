// The header tip's totals on the real interface table, in a network namespace
// the test makes: frames sent while the veth peer is down are the sender's
// transmit discards; frames sent once it is up are bytes the peer received.
// The window is the real TForm1; the test ticks it and opens the tips with F2.

#include "myForm.h"
#include "platform/stringgrid/StringGrid.h"
#include "support/GuiTestSupport.h"
#include "support/OwnNetns.h"
#include "support/TickedWindow.h"
#include "support/VethFrames.h"
#include "window/ColumnTip.h"

#include <QAccessible>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <net/if.h>
#include <string>

namespace {

// F2 until the tip of the interface `name` is open.
ColumnTip *openTipOf(TForm1 &form, const std::string &name)
{
    for (int i = 1; i < form.Cells.colCount(); ++i) {
        QTest::keyClick(form.grid, Qt::Key_F2);
        auto *tip = form.findChild<ColumnTip *>();
        if (tip && tip->isVisible() && tip->description().toStdString() == name)
            return tip;
    }
    ADD_FAILURE() << "no tip for " << name;
    return nullptr;
}

TEST(TipTotals, DiscardsAndBytesOfRealFrames)
{
    runInOwnNetns([] {
        if (!haveIp())
            GTEST_SKIP() << "iproute2's ip is not installed";
        noIpv6OnNewLinks();
        addVethPair("zta", "ztb");
        shell("ip link set ztb down");
        const unsigned a = if_nametoindex("zta");
        const unsigned b = if_nametoindex("ztb");
        ASSERT_TRUE(a && b);
        const Mac macA = macOf("zta");
        const Mac macB = macOf("ztb");

        TForm1 form(GetIfTable);
        ASSERT_TRUE(showTickedByTheTest(form));
        form.timerTimer(); // the columns: lo, zta, ztb

        constexpr int Dropped = 23, Delivered = 17;
        ASSERT_EQ(sendFrames(a, macA, macB, Dropped), Dropped) << "sent with the peer down";
        form.timerTimer();
        shell("ip link set ztb up");
        ASSERT_TRUE(waitUntilUp({a, b})) << "the veth pair did not come up";
        ASSERT_EQ(sendFrames(a, macA, macB, Delivered), Delivered);
        form.timerTimer();
        ASSERT_EQ(form.Cells.colCount(), 4);
        const QString lastRow = QString::fromStdString(form.Cells.cell(0, 3));

        // 1020 bytes over three rows of 1000 ms: 2720 bit/s.
        ColumnTip *tip = openTipOf(form, "zta");
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(tip->lossesText().toStdString(), "Discards: in 0, out 23; errors: in 0, out 0");
        const QString sent = "Bytes: in 0 (0 bit/s), out 1020 (2.7 kbit/s); the last rise at " + lastRow;
        EXPECT_TRUE(tip->figuresText().endsWith(sent + '\n' + tip->lossesText()))
            << tip->figuresText().toStdString();
        EXPECT_TRUE(QAccessible::queryAccessibleInterface(tip)
                        ->text(QAccessible::Description)
                        .contains(sent + '\n' + tip->lossesText()));
        EXPECT_GT(pixelsNear(tip->grab().toImage(), ColumnTip::AccentColour), 0) << "the losses line";

        tip = openTipOf(form, "ztb");
        ASSERT_NE(tip, nullptr);
        EXPECT_TRUE(tip->figuresText().contains(
            "Bytes: in 1020 (2.7 kbit/s), out 0 (0 bit/s); the last rise at " + lastRow + '\n'))
            << tip->figuresText().toStdString();

        tip = openTipOf(form, "lo"); // down, untouched
        ASSERT_NE(tip, nullptr);
        EXPECT_TRUE(
            tip->figuresText().endsWith("Bytes: in 0 (0 bit/s), out 0 (0 bit/s)\nno discards or errors"))
            << tip->figuresText().toStdString();
        EXPECT_EQ(pixelsNear(tip->grab().toImage(), ColumnTip::AccentColour), 0);
    });
}

} // namespace
