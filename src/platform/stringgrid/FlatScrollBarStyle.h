#pragma once
// Scroll bars drawn flat: solid fills and small arrows. The stock style's
// gradients over a bar as tall as a maximised window cost more than the rest
// of a tick, and the raster engine hands such tall fills to helper threads,
// whose hand-off costs more still. Parts keep the base style's places.

#include <QProxyStyle>

class FlatScrollBarStyle : public QProxyStyle {
public:
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override;

private:
    static void drawArrow(QPainter *painter, const QRect &r, bool vertical, bool forward,
                          const QColor &colour);
};
