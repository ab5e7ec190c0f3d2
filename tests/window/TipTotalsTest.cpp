// The header tip's figures on the real interface table, in a network
// namespace the test makes: frames sent while the veth peer is down are the
// sender's transmit discards; frames sent once it is up are bytes the peer
// received; frames sent at a steady pace while the interval is typed from
// 1000 to 100 ms and back give rows at that pace and a peak no higher. The
// window is the real TForm1; the tests tick it, or let its timer run, and
// open the tips with F2.

#include "myForm.h"
#include "platform/runtime/BootClock.h"
#include "platform/stringgrid/StringGrid.h"
#include "support/GuiTestSupport.h"
#include "support/OwnNetns.h"
#include "support/TickedWindow.h"
#include "support/VethFrames.h"
#include "window/ColumnTip.h"

#include <QAccessible>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <net/if.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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

        TForm1 form(GetIfTable, secondsApart);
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

// Sends Frames frames every Period from a thread of its own, on a schedule
// kept by the steady clock, so that a late wake-up is made up at once, and
// logs on the window's clock when each burst began and when it had gone
// out: what was sent between two readings, however the machine's load moved
// the bursts.
class PacedFrames {
public:
    static constexpr int Frames = 2;
    static constexpr std::chrono::microseconds Period{1000}; // 2000 frames a second

    PacedFrames(unsigned from, const Mac &fromMac, const Mac &to)
        : m_thread([=, this] {
              auto due = std::chrono::steady_clock::now();
              while (!m_stop) {
                  const std::uint64_t begun = bootClockMs();
                  const int sent = sendFrames(from, fromMac, to, Frames);
                  m_log.push_back({begun, bootClockMs(), sent});
                  due += Period;
                  std::this_thread::sleep_until(due);
              }
          })
    {
    }
    ~PacedFrames() { stop(); }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    // After stop(), for readings at `from` and `to` on the clock: the frames
    // of the bursts sent wholly between them, and of those that may have
    // been (a reading's dump is done up to Gap ms before its time is read).
    static constexpr std::uint64_t Gap = 2;
    std::pair<std::uint64_t, std::uint64_t> sentIn(std::uint64_t from, std::uint64_t to) const
    {
        std::uint64_t surely = 0, maybe = 0;
        for (const Burst &b : m_log) {
            const auto n = static_cast<std::uint64_t>(b.sent);
            surely += b.begun > from && b.done + Gap <= to ? n : 0;
            maybe += b.done + Gap > from && b.begun <= to ? n : 0;
        }
        return {surely, maybe};
    }

private:
    struct Burst {
        std::uint64_t begun, done;
        int sent;
    };
    std::atomic<bool> m_stop{false};
    std::vector<Burst> m_log;
    std::thread m_thread;
};

int columnOf(const TrafficTable &table, const std::string &description)
{
    for (int col = 1; col < table.colCount(); ++col)
        if (table.cell(col, 0) == description)
            return col;
    return 0;
}

// Types text over the interval edit's whole text, key by key, as a user does:
// "100" passes through "1" and "10", "1000" through "100".
void typeInterval(TForm1 &form, const char *text)
{
    form.txtInterval->setFocus();
    form.txtInterval->selectAll();
    QTest::keyClicks(form.txtInterval, QString::fromLatin1(text));
}

// The timer's own ticks, with the real clock, while frames flow at a steady
// pace: every row's rates are what was sent since the reading before, per
// second of the time between the two readings (between the bursts surely
// sent then and those that may have been), whether the row came on time,
// covered the rest of a countdown cut short by a new interval, or came late;
// and the tip's peak is the highest row, no higher than the most sent over one.
TEST(TipRates, IntervalTypedFrom1000To100AndBack)
{
    runInOwnNetns([] {
        if (!haveIp())
            GTEST_SKIP() << "iproute2's ip is not installed";
        noIpv6OnNewLinks();
        addVethPair("zra", "zrb");
        const unsigned a = if_nametoindex("zra");
        const unsigned b = if_nametoindex("zrb");
        ASSERT_TRUE(a && b);
        ASSERT_TRUE(waitUntilUp({a, b})) << "the veth pair did not come up";
        PacedFrames frames(a, macOf("zra"), macOf("zrb"));
        QTest::qWait(300); // the pace settles before the first reading

        TForm1 form(GetIfTable); // the real clock, the timer at 1000 ms
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        const auto rowsAtLeast = [&](int rows, int withinMs) {
            return QTest::qWaitFor([&] { return form.Cells.rowCount() - 1 >= rows; }, withinMs);
        };
        ASSERT_TRUE(rowsAtLeast(3, 10000));
        QTest::qWait(300); // 300 ms into a countdown
        typeInterval(form, "100");
        ASSERT_EQ(form.timer->interval(), 100);
        const int firstShort = form.Cells.rowCount();
        ASSERT_TRUE(rowsAtLeast(firstShort + 14, 10000));
        QTest::qWait(60);
        typeInterval(form, "1000");
        ASSERT_EQ(form.timer->interval(), 1000);
        const int firstLong = form.Cells.rowCount();
        ASSERT_TRUE(rowsAtLeast(firstLong + 2, 10000));
        form.timer->stop();
        frames.stop();

        const TrafficTable &t = form.Cells;
        const int out = columnOf(t, "zra"), in = columnOf(t, "zrb");
        ASSERT_TRUE(out && in);
        // The readings' times, back from the last one.
        std::vector<std::uint64_t> readAt(static_cast<std::size_t>(t.rowCount()));
        readAt.back() = form.FPrevReadTime;
        for (int row = t.rowCount() - 1; row > 0; --row)
            readAt[static_cast<std::size_t>(row - 1)] =
                readAt[static_cast<std::size_t>(row)] - t.intervalMs(row);
        std::uint64_t highest = 0;
        std::uint64_t highestPace = 0;
        for (int row = 1; row < t.rowCount(); ++row) {
            const std::optional<CellRates> outCell = t.rates(out, row), inCell = t.rates(in, row);
            ASSERT_TRUE(outCell && inCell) << "row " << row;
            const std::uint64_t sent = outCell->out, received = inCell->in;
            const std::uint64_t interval = t.intervalMs(row);
            const auto [surely, maybe] = frames.sentIn(readAt[static_cast<std::size_t>(row - 1)],
                                                       readAt[static_cast<std::size_t>(row)]);
            const auto perSecond = [&](std::uint64_t n) { return n * 1000 / interval; };
            std::printf(
                "row %2d: %4llu ms, %4llu to %4llu frames sent (%5llu to %5llu/s), out %llu, in %llu\n", row,
                static_cast<unsigned long long>(interval), static_cast<unsigned long long>(surely),
                static_cast<unsigned long long>(maybe), static_cast<unsigned long long>(perSecond(surely)),
                static_cast<unsigned long long>(perSecond(maybe)), static_cast<unsigned long long>(sent),
                static_cast<unsigned long long>(received));
            for (const std::uint64_t rate : {sent, received}) {
                EXPECT_GE(rate + 1, perSecond(surely)) << "row " << row << " over " << interval << " ms";
                EXPECT_LE(rate, perSecond(maybe)) << "row " << row << " over " << interval << " ms";
            }
            if (row == firstShort || row == firstLong) {
                EXPECT_GT(interval, 100u) << "row " << row << " covers the countdown cut short";
            }
            highest = std::max(highest, received);
            highestPace = std::max(highestPace, perSecond(maybe));
        }

        form.grid->setFocus();
        ColumnTip *tip = openTipOf(form, "zrb");
        ASSERT_NE(tip, nullptr);
        const auto peak = QRegularExpression("^Peak: in (\\d+),").match(tip->figuresText());
        ASSERT_TRUE(peak.hasMatch()) << tip->figuresText().toStdString();
        std::printf("tip of zrb: %s\n", qPrintable(tip->figuresText().section('\n', 0, 3)));
        EXPECT_EQ(peak.captured(1).toULongLong(), highest) << "the peak is the highest row";
        EXPECT_LE(highest, highestPace);
    });
}

} // namespace
