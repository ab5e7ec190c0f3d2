// The painter inside a real window on the offscreen platform, where it paints
// through the window's backing store rather than into an image of its own.

#include "render/CellPainter.h"

#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class CellWidget : public QWidget {
public:
    explicit CellWidget(std::size_t cacheCapacity) : m_painter(cacheCapacity) { resize(260, 54); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const int dpi = logicalDpiY();
        const std::string rate = R"(\cf0 in: \b\cf1 12\b0; \cf0out: \b\cf1 3\b0)";
        for (int col = 0; col < 3; ++col) {
            m_painter.paint(p, col, 0, QRect(col * 86, 0, 86, 18), col == 0 ? "Time" : "eth0", dpi);
            m_painter.paint(p, col, 1, QRect(col * 86, 18, 86, 18), col == 0 ? "12:00:00" : rate, dpi);
        }
    }

private:
    CellPainter m_painter;
};

QImage shown(CellWidget &widget)
{
    widget.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&widget));
    widget.repaint(); // a second paint: from the cache where there is one
    return widget.screen()->grabWindow(widget.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

TEST(CellPainterInWindow, CachedAndUncachedPaintTheSame)
{
    CellWidget uncached(0);
    CellWidget cached(CellPainter::DefaultCacheCapacity);
    const QImage reference = shown(uncached);
    ASSERT_EQ(reference.size(), QSize(260, 54));
    EXPECT_EQ(reference.pixel(10, 17), 0xFFFFFFFF); // the header's bottom line
    EXPECT_TRUE(shown(cached) == reference);
}

} // namespace
