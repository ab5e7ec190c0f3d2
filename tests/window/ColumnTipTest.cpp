// The header tip on its own, without a window: its figures' last line, the
// losses, shows whole in a font with leading.

#include "window/ColumnTip.h"

#include <QFontMetrics>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// An interface column of two rows whose counters lost packets.
void fillLossyColumn(TrafficTable &table)
{
    table.setColCount(2);
    table.setHeader(0, "Time");
    table.setHeader(1, "eth0");
    table.setRowCount(3);
    for (int row = 1; row < 3; ++row) {
        table.setTime(row, 3600 + row);
        table.setRates(1, row, 100, 50, 1000);
    }
    table.totals(1).discardsOut = 23;
    table.totals(1).lastRiseRow = 2;
}

// The bounds of the pixels near the accent colour.
QRect accentBounds(const QImage &image)
{
    const QColor a = ColumnTip::AccentColour;
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - a.red()) + std::abs(c.green() - a.green()) +
                    std::abs(c.blue() - a.blue()) <
                60)
                bounds |= QRect(x, y, 1, 1);
        }
    return bounds;
}

TEST(ColumnTip, TheLossesLineShowsWholeInAFontWithLeading)
{
    QFont font(QStringLiteral("DejaVu Math TeX Gyre")); // fonts-dejavu-extra
    font.setPixelSize(11);
    ASSERT_GT(QFontMetrics(font).leading(), 0) << "a font with leading (fonts-dejavu-extra) is needed";

    TrafficTable table;
    fillLossyColumn(table);
    ColumnTip tip(table, nullptr);
    tip.setFont(font);
    tip.showFor(1, QPoint(0, 0));
    const QImage shown = tip.grab().toImage();
    const QRect losses = accentBounds(shown);
    ASSERT_FALSE(losses.isEmpty()) << "the losses line in the accent colour";

    // The same line drawn where nothing cuts it off.
    const QFontMetrics fm(font);
    QImage alone(shown.width(), 3 * fm.height(), QImage::Format_RGB32);
    alone.fill(Qt::white);
    QPainter p(&alone);
    p.setFont(font);
    p.setPen(ColumnTip::AccentColour);
    p.drawText(QRect(0, fm.height(), alone.width(), fm.height()), Qt::AlignLeft | Qt::AlignTop,
               tip.lossesText());
    p.end();
    EXPECT_EQ(losses.height(), accentBounds(alone).height()) << "no part of the line is cut off";
    EXPECT_LE(losses.bottom(), shown.height() - 2) << "the line ends inside the tip's margin";
}

} // namespace
