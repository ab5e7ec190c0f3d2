/*
 * Range and value changes bypass QScrollBar's own handling and are gathered into one comparison of
 * the current look with the one stored by the last paintEvent. The outcome is no repaint, a
 * repaint of just the pixels the slider left or entered, or a full one.
 */
#include "platform/stringgrid/SteadyScrollBar.h"

#include <QAbstractEventDispatcher>
#include <QStyle>
#include <QStyleOptionSlider>

void SteadyScrollBar::sliderChange(SliderChange change)
{
    if (change != SliderRangeChange && change != SliderValueChange) {
        QScrollBar::sliderChange(change);
        return;
    }
    if (m_checkPending)
        return;
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(thread());
    if (!dispatcher) {
        updateIfChanged();
        return;
    }
    m_checkPending = true;
    connect(dispatcher, &QAbstractEventDispatcher::awake, this, &SteadyScrollBar::settle,
            Qt::SingleShotConnection);
}

void SteadyScrollBar::settle()
{
    // A direct call leaves the single-shot connection in place; when awake arrives later, the
    // cleared flag makes it do nothing.
    if (!m_checkPending)
        return;
    m_checkPending = false;
    updateIfChanged();
}

void SteadyScrollBar::updateIfChanged()
{
    if (!m_painted) {
        update();
        return;
    }
    const Look now = look();
    if (now == *m_painted)
        return;
    if (!onlySliderMoved(*m_painted, now)) {
        update();
        return;
    }
    // A slider 20 pixels long that moves from 10 to 12 yields pixels 10 to 11 and 30 to 31.
    // m_painted is renewed by paintEvent, not here, so later changes are still measured against
    // what was last painted.
    const QRegion moved = QRegion(m_painted->parts[SliderPart]) ^ QRegion(now.parts[SliderPart]);
    if (!paintMovedSlider || !paintMovedSlider(moved))
        update(moved);
}

bool SteadyScrollBar::onlySliderMoved(Look a, const Look &b)
{
    // Reaching an end of the range flips atMinimum or atMaximum, which still differs after this
    // and so repaints the whole bar.
    for (std::size_t part : {SliderPart, AddPagePart, SubPagePart})
        a.parts[part] = b.parts[part];
    return a == b;
}

void SteadyScrollBar::paintEvent(QPaintEvent *event)
{
    m_painted = look();
    QScrollBar::paintEvent(event);
}

SteadyScrollBar::Look SteadyScrollBar::look() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    Look look{};
    // The order must match SliderPart, AddPagePart and SubPagePart, which index the result.
    const QStyle::SubControl parts[] = {QStyle::SC_ScrollBarGroove,  QStyle::SC_ScrollBarSlider,
                                        QStyle::SC_ScrollBarAddLine, QStyle::SC_ScrollBarSubLine,
                                        QStyle::SC_ScrollBarAddPage, QStyle::SC_ScrollBarSubPage};
    for (std::size_t i = 0; i < look.parts.size(); ++i)
        look.parts[i] = style()->subControlRect(QStyle::CC_ScrollBar, &option, parts[i], this);
    look.atMinimum = option.sliderValue == option.minimum || option.sliderPosition == option.minimum;
    look.atMaximum = option.sliderValue == option.maximum || option.sliderPosition == option.maximum;
    look.empty = option.minimum == option.maximum;
    look.state = static_cast<int>(option.state) ^ (option.direction == Qt::RightToLeft ? 1 << 30 : 0);
    look.palette = option.palette.cacheKey();
    return look;
}
