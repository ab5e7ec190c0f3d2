// The floor probe's tick (FloorProbe.cpp: the same table read, the same rows,
// the same figures) drawn with X requests of its own instead of Qt's backing
// store: the rows live in a native child window of the Qt window, a tick
// scrolls them by one CopyArea within that window and puts only the new row,
// painted by QPainter into an image. Exposures (Expose, and GraphicsExpose
// from a copy whose source was hidden) are repainted from the rows, which are
// a function of the tick. What one copy a tick is worth is this probe's cost
// against the floor probe's.
//
//   zelvo_bench_floor_onecopy [--put shm|plain|quiet]
//
// --put shm (the default) hands the new row over in MIT-SHM segments, two
// used in turn: a segment is painted again only once the server has read it,
// which the NoExpose of the next tick's copy shows, so no round trip is
// needed. --put plain sends its pixels in the request. --put quiet does so
// too, and while the window is unobscured (VisibilityNotify) copies with a GC
// that asks for no exposure events: no part of the source can be hidden
// then, so a tick brings no event back and wakes nothing but the timer.

#include "ProbeRows.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

namespace {

constexpr int RowHeight = ProbeRows::RowHeight;

// Whether request sequence `later` was issued after `earlier`, from the low 16
// bits that events carry.
bool issuedAfter(uint32_t later, uint16_t earlier)
{
    return static_cast<int16_t>(static_cast<uint16_t>(later) - earlier) > 0;
}

// Two shared-memory rows the server reads the new row from, each free again
// once an event shows that the server has gone past the put that used it.
class ShmRows {
public:
    bool attach(xcb_connection_t *connection, int maxWidth)
    {
        const xcb_query_extension_reply_t *shm = xcb_get_extension_data(connection, &xcb_shm_id);
        if (!shm || !shm->present)
            return false;
        m_bytesPerSlot = static_cast<size_t>(maxWidth) * RowHeight * 4;
        m_id = shmget(IPC_PRIVATE, 2 * m_bytesPerSlot, IPC_CREAT | 0600);
        if (m_id < 0)
            return false;
        m_memory = static_cast<uchar *>(shmat(m_id, nullptr, 0));
        m_segment = xcb_generate_id(connection);
        xcb_generic_error_t *error =
            xcb_request_check(connection, xcb_shm_attach_checked(connection, m_segment, m_id, 1));
        shmctl(m_id, IPC_RMID, nullptr);
        free(error);
        return error == nullptr && m_memory != reinterpret_cast<uchar *>(-1);
    }

    // The slot to paint this tick's row into, waiting for the server when both
    // are still being read (a round trip, which a 100 ms tick never needs).
    int freeSlot(xcb_connection_t *connection)
    {
        for (int slot : {m_next, 1 - m_next})
            if (!m_pending[slot])
                return slot;
        free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        m_pending[0] = m_pending[1] = false;
        ++m_waits;
        return m_next;
    }

    uchar *memory(int slot) const { return m_memory + slot * m_bytesPerSlot; }

    void put(xcb_connection_t *connection, xcb_window_t window, xcb_gcontext_t gc, int slot, int width, int y)
    {
        const xcb_void_cookie_t cookie =
            xcb_shm_put_image(connection, window, gc, width, RowHeight, 0, 0, width, RowHeight, 0, y, 24,
                              XCB_IMAGE_FORMAT_Z_PIXMAP, 0, m_segment, slot * m_bytesPerSlot);
        m_pending[slot] = true;
        m_putSequence[slot] = cookie.sequence;
        m_next = 1 - slot;
    }

    // An event of sequence `sequence` came: the server has read every segment
    // put before it.
    void serverReached(uint16_t sequence)
    {
        for (int slot : {0, 1})
            if (m_pending[slot] && !issuedAfter(m_putSequence[slot], sequence))
                m_pending[slot] = false;
    }

    int waits() const { return m_waits; }

private:
    int m_id = -1;
    uchar *m_memory = nullptr;
    size_t m_bytesPerSlot = 0;
    xcb_shm_seg_t m_segment = 0;
    bool m_pending[2] = {false, false};
    uint32_t m_putSequence[2] = {0, 0};
    int m_next = 0;
    int m_waits = 0;
};

class OneCopyRows : public QWidget, public QAbstractNativeEventFilter {
public:
    enum class Put { Shm, Plain, Quiet };

    explicit OneCopyRows(Put put)
        : m_connection(qApp->nativeInterface<QNativeInterface::QX11Application>()->connection())
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        createRowsWindow();
        m_useShm = put == Put::Shm && m_shm.attach(m_connection, m_screen->width_in_pixels);
        m_quietWhenUnobscured = put == Put::Quiet;
        std::fprintf(stderr, "onecopy probe: new rows put %s\n",
                     m_useShm ? "through MIT-SHM" : "in the request");
        qApp->installNativeEventFilter(this);
        connect(&m_timer, &QTimer::timeout, this, &OneCopyRows::tick);
        m_timer.start(100);
    }

    ~OneCopyRows() override
    {
        if (m_shm.waits())
            std::fprintf(stderr, "onecopy probe: waited for the server %d times\n", m_shm.waits());
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        switch (event->response_type & 0x7f) {
        case XCB_EXPOSE:
            return exposed(*static_cast<const xcb_expose_event_t *>(message));
        case XCB_GRAPHICS_EXPOSURE:
            return exposed(*static_cast<const xcb_graphics_exposure_event_t *>(message));
        case XCB_VISIBILITY_NOTIFY:
            return visibilityChanged(*static_cast<const xcb_visibility_notify_event_t *>(message));
        case XCB_NO_EXPOSURE: {
            const auto *none = static_cast<const xcb_no_exposure_event_t *>(message);
            if (none->drawable == m_window)
                serverReached(none->sequence);
            return none->drawable == m_window;
        }
        default:
            return false;
        }
    }

protected:
    // The child window covers the whole client area; nothing of this widget shows.
    void paintEvent(QPaintEvent *) override {}

    void resizeEvent(QResizeEvent *) override
    {
        const uint32_t size[] = {static_cast<uint32_t>(width()), static_cast<uint32_t>(height())};
        xcb_configure_window(m_connection, m_window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                             size);
        xcb_flush(m_connection);
    }

private:
    void createRowsWindow()
    {
        m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        if (m_screen->root_depth != 24)
            qFatal("onecopy probe: needs a screen of depth 24, this one has %d", m_screen->root_depth);
        m_maxRequestBytes = static_cast<size_t>(xcb_get_maximum_request_length(m_connection)) * 4;
        // No background: the server leaves exposed pixels alone, this probe paints them all.
        const uint32_t values[] = {XCB_BACK_PIXMAP_NONE,
                                   XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_VISIBILITY_CHANGE};
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, static_cast<xcb_window_t>(winId()), 0,
                          0, std::max(1, width()), std::max(1, height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXMAP | XCB_CW_EVENT_MASK, values);
        const uint32_t exposures[] = {1};
        m_gc = xcb_generate_id(m_connection);
        xcb_create_gc(m_connection, m_gc, m_window, XCB_GC_GRAPHICS_EXPOSURES, exposures);
        const uint32_t noExposures[] = {0};
        m_quietGc = xcb_generate_id(m_connection);
        xcb_create_gc(m_connection, m_quietGc, m_window, XCB_GC_GRAPHICS_EXPOSURES, noExposures);
        xcb_map_window(m_connection, m_window);
        xcb_flush(m_connection);
    }

    static xcb_window_t windowOf(const xcb_expose_event_t &event) { return event.window; }
    static xcb_window_t windowOf(const xcb_graphics_exposure_event_t &event) { return event.drawable; }

    // Expose and GraphicsExpose: the area to paint again, if it is this window's.
    template <class Exposure> bool exposed(const Exposure &event)
    {
        if (windowOf(event) != m_window)
            return false;
        repaintExposed(QRect(event.x, event.y, event.width, event.height), event.sequence);
        return true;
    }

    int rowsShown() const { return height() / RowHeight; }

    // Row 0 is the top one; the bottom one is the latest tick's.
    int tickOfRow(int row) const { return m_rows.ticks() - (rowsShown() - 1 - row); }

    // Paints the rows of window area `area` into `image`, whose top left is
    // the area's.
    void paintArea(QImage &image, const QRect &area) const
    {
        QPainter painter(&image);
        painter.translate(-area.topLeft());
        m_rows.paint(painter, area, rowsShown() - 1, [this](int row) { return tickOfRow(row); });
    }

    void tick()
    {
        m_rows.tick();
        const int used = rowsShown() * RowHeight;
        if (used <= 0)
            return;
        if (used > RowHeight) {
            const bool quiet = m_quietWhenUnobscured && m_unobscured;
            const xcb_void_cookie_t copy =
                xcb_copy_area(m_connection, m_window, m_window, quiet ? m_quietGc : m_gc, 0, RowHeight, 0, 0,
                              width(), used - RowHeight);
            m_copies.push_back(copy.sequence);
            if (quiet)
                m_lastQuietCopy = copy.sequence;
            // Quiet copies bring no event that would drop them; one a minute old is long done.
            while (m_copies.size() > 600)
                m_copies.pop_front();
        }
        const QRect newRow(0, used - RowHeight, width(), RowHeight);
        if (m_useShm) {
            const int slot = m_shm.freeSlot(m_connection);
            QImage image(m_shm.memory(slot), newRow.width(), RowHeight, newRow.width() * 4,
                         QImage::Format_RGB32);
            paintArea(image, newRow);
            m_shm.put(m_connection, m_window, m_gc, slot, newRow.width(), newRow.top());
        } else {
            putArea(newRow);
        }
        xcb_flush(m_connection);
    }

    // Paints `area` and sends its pixels in requests of at most the server's
    // request length.
    void putArea(const QRect &area)
    {
        QImage image(area.size(), QImage::Format_RGB32);
        paintArea(image, area);
        const size_t rowBytes = static_cast<size_t>(area.width()) * 4;
        const int bandRows = std::max<int>(1, static_cast<int>((m_maxRequestBytes - 64) / rowBytes));
        for (int top = 0; top < area.height(); top += bandRows) {
            const int rows = std::min(bandRows, area.height() - top);
            xcb_put_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_window, m_gc, area.width(), rows,
                          area.x(), area.y() + top, 0, 24, static_cast<uint32_t>(rowBytes * rows),
                          image.constScanLine(top));
        }
    }

    // A copy without exposure events made after the window became obscured may
    // have moved pixels the server did not keep, and nothing says where: all
    // of it is painted again.
    bool visibilityChanged(const xcb_visibility_notify_event_t &event)
    {
        if (event.window != m_window)
            return false;
        const bool wasUnobscured = m_unobscured;
        m_unobscured = event.state == XCB_VISIBILITY_UNOBSCURED;
        if (wasUnobscured && !m_unobscured && m_lastQuietCopy && issuedAfter(m_lastQuietCopy, event.sequence))
            putArea(rect());
        xcb_flush(m_connection);
        return true;
    }

    // The server went past request `sequence`: copies up to it are done.
    void serverReached(uint16_t sequence)
    {
        while (!m_copies.empty() && !issuedAfter(m_copies.front(), sequence))
            m_copies.pop_front();
        m_shm.serverReached(sequence);
    }

    // `area` was exposed as of request `sequence`; every copy issued after it
    // has moved what is there up by a row.
    void repaintExposed(const QRect &area, uint16_t sequence)
    {
        serverReached(sequence);
        const int moved = static_cast<int>(m_copies.size()) * RowHeight;
        const QRect now = area.translated(0, -moved).intersected(rect());
        if (now.isEmpty())
            return;
        putArea(QRect(now.x(), now.top() / RowHeight * RowHeight, now.width(),
                      (now.bottom() / RowHeight + 1) * RowHeight - now.top() / RowHeight * RowHeight)
                    .intersected(rect()));
        xcb_flush(m_connection);
    }

    xcb_connection_t *m_connection;
    xcb_screen_t *m_screen = nullptr;
    xcb_window_t m_window = 0;
    xcb_gcontext_t m_gc = 0;
    xcb_gcontext_t m_quietGc = 0;
    bool m_quietWhenUnobscured = false;
    bool m_unobscured = false;
    uint32_t m_lastQuietCopy = 0;
    size_t m_maxRequestBytes = 0;
    bool m_useShm = false;
    ShmRows m_shm;
    std::deque<uint32_t> m_copies; // sequences of the copies the server may not have made yet
    ProbeRows m_rows;
    QTimer m_timer;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    OneCopyRows::Put put = OneCopyRows::Put::Shm;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--put") == 0)
            put = std::strcmp(argv[i + 1], "plain") == 0   ? OneCopyRows::Put::Plain
                  : std::strcmp(argv[i + 1], "quiet") == 0 ? OneCopyRows::Put::Quiet
                                                           : OneCopyRows::Put::Shm;
    if (!app.nativeInterface<QNativeInterface::QX11Application>())
        qFatal("onecopy probe: runs on X11 only");
    OneCopyRows rows(put);
    rows.setWindowTitle(QStringLiteral("Zelvo one-copy probe"));
    rows.showMaximized();
    return app.exec();
}
