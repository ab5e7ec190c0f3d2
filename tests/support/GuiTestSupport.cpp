/*
 * Makes and scans images for painting tests, and runs the tests with one application object alive
 * throughout. The platform is chosen before that object exists because Qt reads the setting while
 * constructing it.
 */
#include "support/GuiTestSupport.h"
#include "support/Offscreen.h"

#include <QApplication>
#include <cmath>
#include <gtest/gtest.h>

QImage makeImage(int width, int height, int dpi, QRgb fill)
{
    QImage image(width, height, QImage::Format_RGB32);
    // Qt stores resolution per metre: 96 dpi gives 96 / 0.0254 = 3779.5, rounded to 3780.
    const int dotsPerMeter = static_cast<int>(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(fill);
    return image;
}

QRect pixelBounds(const QImage &image, const std::function<bool(QRgb)> &accept, QRect within)
{
    // Clipping keeps pixel() inside the image.
    within = within.isEmpty() ? image.rect() : within & image.rect();
    QRect bounds;
    for (int y = within.top(); y <= within.bottom(); ++y) {
        for (int x = within.left(); x <= within.right(); ++x) {
            if (accept(image.pixel(x, y)))
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    useOffscreenUnlessNamed();    // these tests paint into images only
    QApplication app(argc, argv); // some tests paint real windows
    return RUN_ALL_TESTS();
}
