#pragma once
// Helpers for tests that paint: an image of a given resolution and questions
// about its pixels. The tests' main (GuiTestSupport.cpp) provides the
// application object that fonts and windows need.

#include <QColor>
#include <QImage>
#include <QRect>
#include <cstdlib>
#include <functional>

// An RGB32 image of the given size and dots per inch, filled with one colour.
QImage makeImage(int width, int height, int dpi, QRgb fill);

// The smallest rectangle holding every pixel for which accept(pixel) is true;
// empty when there is none. Only pixels inside within are looked at (the whole
// image when within is empty).
QRect pixelBounds(const QImage &image, const std::function<bool(QRgb)> &accept, QRect within = QRect());

// How many pixels of the image are near the colour (their red, green and
// blue apart by less than 60 in all).
inline int pixelsNear(const QImage &image, const QColor &c)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor got = image.pixelColor(x, y);
            count += std::abs(got.red() - c.red()) + std::abs(got.green() - c.green()) +
                         std::abs(got.blue() - c.blue()) <
                     60;
        }
    return count;
}

inline bool isYellow(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) < 100;
}
