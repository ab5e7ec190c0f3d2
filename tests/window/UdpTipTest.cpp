// The Time column's tip on the real window, fed by the kernel's UDP counters
// in a network namespace the test makes: datagrams to closed ports of both
// families are "no port", datagrams to a socket whose small receive buffer
// is never read are the buffer drops the kernel counted on that socket. The
// test ticks the window itself, and opens the tip with F2 and by hovering.

#include "myForm.h"
#include "platform/stringgrid/StringGrid.h"
#include "support/GuiTestSupport.h"
#include "support/OwnNetns.h"
#include "support/TickedWindow.h"
#include "support/UdpDatagrams.h"
#include "window/ColumnTip.h"

#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <iostream>

namespace {

std::uint64_t noPorts()
{
    UdpStatisticsReader reader;
    UdpStatistics s;
    return reader.read(s) ? s.family[UdpIpv4].value[UdpNoPorts] + s.family[UdpIpv6].value[UdpNoPorts] : 0;
}

// F2 until the time column's tip is open: after every interface's.
ColumnTip *f2ToTime(TForm1 &form)
{
    for (int i = 0; i < form.Cells.colCount(); ++i) {
        QTest::keyClick(form.grid, Qt::Key_F2);
        auto *tip = form.findChild<ColumnTip *>();
        if (tip && tip->isVisible() && tip->column() == 0)
            return i == form.Cells.colCount() - 1 ? tip : nullptr;
    }
    return nullptr;
}

TEST(UdpTip, LossesOfRealDatagramsWithTheRowsTheyRoseIn)
{
    runInOwnNetns([] {
        bringUpLoopback();
        TForm1 form(GetIfTable, secondsApart);
        ASSERT_TRUE(showTickedByTheTest(form));
        form.timerTimer(); // row 1: nothing yet

        const std::uint64_t before = noPorts();
        ASSERT_EQ(sendToClosedPort(UdpIpv4, 25), 25);
        ASSERT_EQ(sendToClosedPort(UdpIpv6, 5), 5);
        ASSERT_TRUE(waitFor([&] { return noPorts() >= before + 30; })) << "the kernel did not count them";
        form.timerTimer(); // row 2: no port
        const SmallBufferSocket full(UdpIpv4);
        ASSERT_EQ(full.sendToIt(200), 200);
        const std::uint64_t drops = full.waitForDrops();
        ASSERT_GT(drops, 0u) << "a receive buffer of 2 KiB holds no 200 datagrams";
        form.timerTimer(); // row 3: the buffer's drops
        form.timerTimer(); // row 4: nothing
        const std::string noPortRow = form.Cells.cell(0, 2), dropRow = form.Cells.cell(0, 3);
        const std::string drop = std::to_string(drops);

        ColumnTip *tip = f2ToTime(form);
        ASSERT_NE(tip, nullptr) << "F2 reaches the time column after the interfaces";
        EXPECT_EQ(tip->description(), "Time");
        const QString losses =
            QString::fromStdString("No port: 30 (IPv4 25, IPv6 5), the last at " + noPortRow +
                                   "\n"
                                   "Receive buffer full: " +
                                   drop + " (IPv4), the last at " + dropRow +
                                   "; send buffer full: 0\n"
                                   "Receive errors (full buffers and bad checksums included): " +
                                   drop + " (IPv4), the last at " + dropRow + "; bad checksums: 0");
        EXPECT_EQ(tip->lossesText(), losses);
        // The window's own sends count too: 230 and the marker the drops wait for.
        const QString sent = QString::fromStdString("Sent: 231 datagrams (IPv4 226, IPv6 5), ");
        EXPECT_TRUE(tip->figuresText().contains("\nReceived: 0 datagrams, 0.0 per second\n" + sent))
            << tip->figuresText().toStdString();
        QAccessibleInterface *access = QAccessible::queryAccessibleInterface(tip);
        EXPECT_EQ(access->text(QAccessible::Description), tip->figuresText());
        EXPECT_EQ(access->text(QAccessible::Name), "Time. " + tip->figuresText());
        EXPECT_GT(pixelsNear(tip->grab().toImage(), ColumnTip::AccentColour), 0)
            << "the losses in the accent colour";
        std::cout << "The Time column's tip:\n" << access->text(QAccessible::Name).toStdString() << '\n';

        // Open, it follows the next row unannounced.
        ASSERT_EQ(sendToClosedPort(UdpIpv4, 3), 3);
        ASSERT_TRUE(waitFor([&] { return noPorts() >= before + 33; }));
        form.timerTimer();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return tip->lossesText().startsWith("No port: 33 (IPv4 28, IPv6 5)"); }, 3000))
            << tip->lossesText().toStdString();

        // A clear starts the figures again; hovering the header shows the same tip.
        QTest::keyClick(form.grid, Qt::Key_Escape);
        form.lblClearClick();
        form.timerTimer();
        QWidget *viewport = form.grid->viewport();
        const QPoint at = form.grid->cellRect(0, 0).center();
        QHelpEvent help(QEvent::ToolTip, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &help);
        ASSERT_TRUE(tip->isVisible());
        EXPECT_EQ(tip->column(), 0);
        EXPECT_EQ(tip->lossesText(), "no UDP datagram lost");
        EXPECT_EQ(pixelsNear(tip->grab().toImage(), ColumnTip::AccentColour), 0);
    });
}

} // namespace
