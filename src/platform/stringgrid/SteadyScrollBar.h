#pragma once
// A scroll bar that leaves out the repaint of range and value changes after
// which every part of it would be drawn as it was. A grid that grows by one
// row a tick changes the range each time (and the value, when it follows the
// last row), while the slider, once it is short, moves by a pixel only every
// so many rows. The changes of one event are weighed together once it is
// handled, so that a range change and the value change that follows it are
// judged by where they leave the slider. That is when the event dispatcher
// reports itself awake (after the events it waited for, or before those it
// is asked to process): no event of its own, so nothing wakes the loop again.
// A slider that only moved may be drawn straight to the screen instead
// (paintMovedSlider), which leaves the window's store and the screen as a
// repaint would.

#include <QRect>
#include <QScrollBar>

#include <array>
#include <functional>
#include <optional>

class SteadyScrollBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

    // Paints `moved` (the pixels the slider left or newly covers) at once,
    // into the window's store and onto the screen; false where it cannot,
    // and the bar repaints as usual.
    std::function<bool(const QRegion &moved)> paintMovedSlider;
    // Weighs the changes so far now rather than once the event is handled.
    void settle();

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // What the style draws from: the places of the parts, whether the value
    // is at an end, and the widget's own state and palette.
    struct Look {
        std::array<QRect, 6> parts;
        bool atMinimum, atMaximum, empty;
        int state;
        qint64 palette;
        bool operator==(const Look &) const = default;
    };

    static constexpr std::size_t SliderPart = 1, AddPagePart = 4, SubPagePart = 5;

    // Whether the two looks differ only in where the slider and the pages
    // beside it are. The flat style draws the pages as the groove, so then
    // only the pixels the slider left or newly covers change.
    static bool onlySliderMoved(Look a, const Look &b);

    void updateIfChanged();
    Look look() const;

    std::optional<Look> m_painted;
    bool m_checkPending = false;
};
