#pragma once
// The grid viewport's own way to an X server: a scroll is one CopyArea within
// the viewport's native window and one put of the rows that came into view,
// where Qt's X11 backing store scrolls its pixmap and copies it to the window
// again (two copies and a round trip a tick).
//
// The widget's native window is still Qt's: Qt maps, moves and unmaps it,
// delivers its input and paints it through the backing store whenever the
// owner repaints by update(). Only scrolls go around the backing store, so
// what the store holds for the viewport is stale after one, and the owner must
// never let Qt scroll or flush it unpainted: exposures (Expose, and the
// GraphicsExpose of a copy whose source was hidden) come back as the region
// to update (all of it for an Expose; a GraphicsExpose's area moved along by
// the copies the server made after it).
//
// Lifetime: made for a widget before it is shown (create() makes it native
// without native ancestors); it goes with its owner.

#include <QRegion>

#include <functional>
#include <memory>

class QImage;
class QPoint;
class QRect;
class QWidget;

class X11Viewport {
public:
    // The viewport path for `port`, or null where it does not apply: any
    // platform but xcb, ZELVO_X11_VIEWPORT=0 in the environment, a scaled
    // screen, a screen not of 24 bits, or a build without xcb.
    static std::unique_ptr<X11Viewport> create(QWidget &port, std::function<void(const QRegion &)> exposed);
    virtual ~X11Viewport() = default;

    // Whether the window exists and is shown, so that requests reach it.
    virtual bool ready() = 0;
    // Moves `area` of the window by dy pixels, within itself.
    virtual void scroll(const QRect &area, int dy) = 0;
    // Puts `image` (RGB32, the size of the window's area it shows) at `at`.
    virtual void put(const QImage &image, const QPoint &at) = 0;
};
