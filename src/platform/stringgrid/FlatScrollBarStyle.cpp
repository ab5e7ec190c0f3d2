/*
 * Paints scroll bars as plain filled rectangles and leaves the other controls to the proxied
 * style. The geometry still comes from subControlRect, so the painted parts stay where that style
 * places them. The groove goes first, since slider and buttons are painted over it.
 */
#include "platform/stringgrid/FlatScrollBarStyle.h"

#include <QPainter>
#include <QStyleOptionSlider>

void FlatScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                            QPainter *painter, const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || !bar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    static const QColor Groove(0xdc, 0xdc, 0xdc), Button(0xc8, 0xc8, 0xc8), Slider(0xa8, 0xa8, 0xa8),
        Pressed(0x88, 0x88, 0x88), Arrow(0x40, 0x40, 0x40), Disabled(0xa0, 0xa0, 0xa0);
    const bool enabled = bar->state & State_Enabled;
    const bool sunken = bar->state & State_Sunken;
    const auto part = [&](SubControl sc) { return subControlRect(CC_ScrollBar, bar, sc, widget); };
    // State_Sunken covers the whole bar; activeSubControls tells which part is held down.
    const auto pressed = [&](SubControl sc) { return sunken && (bar->activeSubControls & sc); };

    painter->fillRect(bar->rect, Groove);
    // With nothing to scroll, or when disabled, the groove stays bare.
    if (enabled && bar->maximum > bar->minimum)
        painter->fillRect(part(SC_ScrollBarSlider), pressed(SC_ScrollBarSlider) ? Pressed : Slider);
    const bool vertical = bar->orientation == Qt::Vertical;
    for (SubControl sc : {SC_ScrollBarSubLine, SC_ScrollBarAddLine}) {
        const QRect r = part(sc);
        if (r.isEmpty())
            continue;
        painter->fillRect(r, pressed(sc) ? Pressed : Button);
        drawArrow(painter, r, vertical, sc == SC_ScrollBarAddLine, enabled ? Arrow : Disabled);
    }
}

void FlatScrollBarStyle::drawArrow(QPainter *painter, const QRect &r, bool vertical, bool forward,
                                   const QColor &colour)
{
    // A triangle of rows of pixels, 7 wide at its base.
    const QPoint c = r.center();
    for (int i = 0; i < 4; ++i) {
        // Row i is 7 - 2i pixels wide. Forward, i = 0 to 3 lies at -1 to 2 from the centre, so the
        // tip points down or right; backward the offsets run from 2 to -1 and it points up or
        // left.
        const int along = forward ? i - 1 : 2 - i;
        const QRect row = vertical ? QRect(c.x() - 3 + i, c.y() + along, 7 - 2 * i, 1)
                                   : QRect(c.x() + along, c.y() - 3 + i, 1, 7 - 2 * i);
        painter->fillRect(row, colour);
    }
}
