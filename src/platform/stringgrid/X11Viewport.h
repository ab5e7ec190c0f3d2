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
// The rows put are painted into one of twelve images in a MIT-SHM segment, in
// turn; an image is painted again only once the event of a later copy shows
// that the server has read it, so a scroll waits for no reply. Where none is
// free, or the server shares no memory (a remote one), the pixels go in the
// request. While no part of the window is hidden (VisibilityNotify) no copy
// within it can miss its source, and copies ask for no event, but for one
// whenever no more than three images are left free: most ticks wake the program
// once, not three times (the X reader thread and the main thread for the
// event). Should a part be hidden before a copy that asked for none, the whole
// window is repainted.
//
// Lifetime: made for a widget before it is shown (create() makes it native
// without native ancestors); it goes with its owner.

#include <QRegion>
#include <QtGui/qwindowdefs.h>

#include <functional>
#include <memory>

class QImage;
class QPoint;
class QRect;
class QSize;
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
    // An image of `size` (RGB32) to paint what the next put() hands over:
    // where the server can, in memory it shares with the program, so that
    // the pixels do not go through the connection. Valid until that put.
    virtual QImage &canvas(const QSize &size) = 0;
    // Puts the canvas at `at` of the window.
    virtual void put(const QPoint &at) = 0;
    // Puts the canvas at `at` of another of the program's windows.
    virtual void putInto(WId window, const QPoint &at) = 0;
    // Sends the requests made so far: a scroll and its puts go together.
    virtual void flush() = 0;
};
