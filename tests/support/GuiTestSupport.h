#pragma once
// Helpers for tests that paint: an image of a given resolution and questions
// about its pixels. The tests' main (GuiTestMain.cpp) provides the
// application object that fonts and windows need.

#include <QImage>
#include <QRect>
#include <functional>

// An RGB32 image of the given size and dots per inch, filled with one colour.
QImage makeImage(int width, int height, int dpi, QRgb fill);

// The smallest rectangle holding every pixel for which accept(pixel) is true;
// empty when there is none. Only pixels inside within are looked at (the whole
// image when within is empty).
QRect pixelBounds(const QImage &image, const std::function<bool(QRgb)> &accept, QRect within = QRect());

inline bool isYellow(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) < 100;
}
