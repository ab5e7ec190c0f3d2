#include "platform/stringgrid/X11Viewport.h"

#include <QAbstractNativeEventFilter>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>

namespace {

// Whether request `later` was issued after `earlier` (xcb's sequences, which
// wrap).
bool issuedAfter(uint32_t later, uint32_t earlier)
{
    return static_cast<int32_t>(later - earlier) > 0;
}

// The sequence of the last request the server had handled when it sent
// `event`, widened by xcb.
uint32_t handledUpTo(const void *event)
{
    return static_cast<const xcb_generic_event_t *>(event)->full_sequence;
}

// Images in one MIT-SHM segment that the server reads the rows put from, used
// in turn: each is free again once an event shows that the server went past
// the put that used it.
class SharedImages {
public:
    // Enough that copies asking for no event can go on for several ticks
    // before one that brings an event frees them.
    static constexpr int Slots = 12;

    // Rows of up to `slotBytes` each; false where the server or the system
    // shares no memory with the program.
    bool attach(xcb_connection_t *connection, std::size_t slotBytes)
    {
        const xcb_query_extension_reply_t *shm = xcb_get_extension_data(connection, &xcb_shm_id);
        if (!shm || !shm->present)
            return false;
        const int id = shmget(IPC_PRIVATE, Slots * slotBytes, IPC_CREAT | 0600);
        if (id < 0)
            return false;
        void *memory = shmat(id, nullptr, 0);
        if (memory == reinterpret_cast<void *>(-1)) {
            shmctl(id, IPC_RMID, nullptr);
            return false;
        }
        const xcb_shm_seg_t segment = xcb_generate_id(connection);
        // Once, at the first scroll: a server that cannot attach (another
        // machine's) says so in its reply.
        xcb_generic_error_t *error =
            xcb_request_check(connection, xcb_shm_attach_checked(connection, segment, id, 1));
        // The segment goes once both sides have detached it.
        shmctl(id, IPC_RMID, nullptr);
        if (error) {
            std::free(error);
            shmdt(memory);
            return false;
        }
        m_connection = connection;
        m_memory = static_cast<uchar *>(memory);
        m_segment = segment;
        m_slotBytes = slotBytes;
        return true;
    }

    ~SharedImages()
    {
        if (!m_memory)
            return;
        xcb_shm_detach(m_connection, m_segment);
        xcb_flush(m_connection);
        shmdt(m_memory);
    }

    // A slot free for an image of `bytes`, or -1.
    int freeSlot(std::size_t bytes) const
    {
        if (!m_memory || bytes > m_slotBytes)
            return -1;
        for (int i = 0; i < Slots; ++i) {
            const int slot = (m_next + i) % Slots;
            if (!m_pending[slot])
                return slot;
        }
        return -1;
    }

    int freeSlots() const
    {
        return m_memory ? static_cast<int>(std::count(m_pending, m_pending + Slots, false)) : 0;
    }

    uchar *memory(int slot) const { return m_memory + static_cast<std::size_t>(slot) * m_slotBytes; }

    void put(xcb_window_t window, xcb_gcontext_t gc, int slot, const QSize &size, const QPoint &at)
    {
        const auto width = static_cast<uint16_t>(size.width());
        const auto height = static_cast<uint16_t>(size.height());
        m_sequence[slot] =
            xcb_shm_put_image(m_connection, window, gc, width, height, 0, 0, width, height,
                              static_cast<int16_t>(at.x()), static_cast<int16_t>(at.y()), 24,
                              XCB_IMAGE_FORMAT_Z_PIXMAP, 0, m_segment,
                              static_cast<uint32_t>(static_cast<std::size_t>(slot) * m_slotBytes))
                .sequence;
        m_pending[slot] = true;
        m_next = (slot + 1) % Slots;
    }

    // The server has handled every request up to `sequence`.
    void serverReached(uint32_t sequence)
    {
        for (int slot = 0; slot < Slots; ++slot)
            if (m_pending[slot] && !issuedAfter(m_sequence[slot], sequence))
                m_pending[slot] = false;
    }

private:
    xcb_connection_t *m_connection = nullptr;
    uchar *m_memory = nullptr;
    xcb_shm_seg_t m_segment = 0;
    std::size_t m_slotBytes = 0;
    bool m_pending[Slots] = {};
    uint32_t m_sequence[Slots] = {};
    int m_next = 0;
};

class XcbViewport final : public QObject, public X11Viewport, public QAbstractNativeEventFilter {
public:
    XcbViewport(QWidget &port, xcb_connection_t *connection, std::function<void(const QRegion &)> exposed)
        : m_port(port), m_connection(connection), m_exposed(std::move(exposed))
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        // Exposure events tell which copies the server has made, and where
        // one could not copy. While no part of the window is hidden, no copy
        // within it can miss its source, and copies ask for none.
        const uint32_t exposures[] = {1};
        const uint32_t noExposures[] = {0};
        m_gc = xcb_generate_id(m_connection);
        xcb_create_gc(m_connection, m_gc, screen->root, XCB_GC_GRAPHICS_EXPOSURES, exposures);
        m_quietGc = xcb_generate_id(m_connection);
        xcb_create_gc(m_connection, m_quietGc, screen->root, XCB_GC_GRAPHICS_EXPOSURES, noExposures);
        m_maxRequestBytes = static_cast<std::size_t>(xcb_get_maximum_request_length(m_connection)) * 4;
        m_screenWidth = screen->width_in_pixels;
        static const char pidName[] = "_NET_WM_PID";
        if (xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
                m_connection, xcb_intern_atom(m_connection, 1, sizeof pidName - 1, pidName), nullptr)) {
            m_pidAtom = atom->atom;
            std::free(atom);
        }
        qApp->installNativeEventFilter(this);
        m_port.installEventFilter(this);
    }

    ~XcbViewport() override
    {
        qApp->removeNativeEventFilter(this);
        xcb_free_gc(m_connection, m_gc);
        xcb_free_gc(m_connection, m_quietGc);
    }

    // Qt makes the window when the viewport is first shown, before it maps
    // it: told of its visibility from then on, so that it is known from the
    // first VisibilityNotify.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &m_port && event->type() == QEvent::WinIdChange && window() != 0) {
            m_unobscured = false;
            const xcb_window_t made = window();
            if (xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
                    m_connection, xcb_get_window_attributes(m_connection, made), nullptr)) {
                const uint32_t mask[] = {attributes->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE};
                xcb_change_window_attributes(m_connection, made, XCB_CW_EVENT_MASK, mask);
                std::free(attributes);
            }
        }
        return false;
    }

    bool ready() override
    {
        const QWindow *native = m_port.windowHandle();
        if (!m_port.isVisible() || m_port.internalWinId() == 0 || !native || !native->isExposed())
            return false;
        adopt();
        return true;
    }

    void scroll(const QRect &area, int dy) override
    {
        const QRect to = area.translated(0, dy).intersected(area);
        const QRect from = to.translated(0, -dy);
        if (to.isEmpty())
            return;
        // A copy that brings an event frees every image put before it: one
        // once no more than three images are left, for this scroll's rows,
        // the slider's move that goes with it and a spare.
        const bool quiet = m_unobscured && m_shared.freeSlots() > 3;
        const xcb_void_cookie_t copy = xcb_copy_area(
            m_connection, window(), window(), quiet ? m_quietGc : m_gc, static_cast<int16_t>(from.x()),
            static_cast<int16_t>(from.y()), static_cast<int16_t>(to.x()), static_cast<int16_t>(to.y()),
            static_cast<uint16_t>(to.width()), static_cast<uint16_t>(to.height()));
        m_copies.push_back({copy.sequence, area, dy});
        if (quiet)
            m_lastQuietCopy = copy.sequence;
        // Copies whose events were lost to a window gone are long done.
        while (m_copies.size() > 1000)
            m_copies.pop_front();
    }

    QImage &canvas(const QSize &size) override
    {
        if (!m_sharedTried) {
            m_sharedTried = true;
            // A row at a tick, or a few more at a turn of the wheel.
            m_shared.attach(m_connection, static_cast<std::size_t>(m_screenWidth) * 4 * 64);
        }
        const std::size_t bytes =
            static_cast<std::size_t>(size.width()) * 4 * static_cast<std::size_t>(size.height());
        m_slot = m_shared.freeSlot(bytes);
        if (m_slot >= 0) {
            // Kept while the size stays, and with it the image's paint engine.
            QImage &image = m_canvas[m_slot];
            if (image.size() != size)
                image = QImage(m_shared.memory(m_slot), size.width(), size.height(), size.width() * 4,
                               QImage::Format_RGB32);
            return image;
        }
        if (m_plain.size() != size)
            m_plain = QImage(size, QImage::Format_RGB32);
        return m_plain;
    }

    void put(const QPoint &at) override { putInto(window(), at); }

    void putInto(WId target, const QPoint &at) override
    {
        const auto into = static_cast<xcb_window_t>(target);
        if (m_slot >= 0) {
            m_shared.put(into, m_gc, m_slot, m_canvas[m_slot].size(), at);
            m_slot = -1;
        } else {
            putInRequest(into, m_plain, at);
        }
    }

    void flush() override { xcb_flush(m_connection); }

    // Puts `image` with its pixels in requests of at most the server's length.
    void putInRequest(xcb_window_t into, const QImage &image, const QPoint &at)
    {
        const std::size_t rowBytes = static_cast<std::size_t>(image.width()) * 4;
        const int band = std::max<int>(1, static_cast<int>((m_maxRequestBytes - 64) / rowBytes));
        for (int top = 0; top < image.height(); top += band) {
            const int rows = std::min(band, image.height() - top);
            // A QImage's rows are 32-bit aligned, as a Z pixmap's of 32 bits.
            xcb_put_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, into, m_gc,
                          static_cast<uint16_t>(image.width()), static_cast<uint16_t>(rows),
                          static_cast<int16_t>(at.x()), static_cast<int16_t>(at.y() + top), 0, 24,
                          static_cast<uint32_t>(rowBytes * static_cast<std::size_t>(rows)),
                          image.constScanLine(top));
        }
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        switch (event->response_type & 0x7f) {
        case XCB_EXPOSE: {
            // Qt repaints and flushes the exposed area itself, but from its
            // store, which scrolls made stale: it is told to repaint. All of
            // the window, since Qt takes the rest of a series of exposures
            // off the queue unseen by filters, to merge them into one.
            const auto *expose = static_cast<const xcb_expose_event_t *>(message);
            if (expose->window == window()) {
                adopt();
                m_exposed(QRegion(0, 0, m_port.width(), m_port.height()));
            }
            return false;
        }
        case XCB_GRAPHICS_EXPOSURE: {
            const auto *graphics = static_cast<const xcb_graphics_exposure_event_t *>(message);
            if (graphics->drawable != window())
                return false;
            exposedAt(QRect(graphics->x, graphics->y, graphics->width, graphics->height),
                      handledUpTo(message));
            if (graphics->count == 0)
                serverReached(handledUpTo(message));
            return true;
        }
        case XCB_NO_EXPOSURE: {
            const auto *none = static_cast<const xcb_no_exposure_event_t *>(message);
            if (none->drawable != window())
                return false;
            serverReached(handledUpTo(message));
            return true;
        }
        case XCB_VISIBILITY_NOTIFY: {
            const auto *visibility = static_cast<const xcb_visibility_notify_event_t *>(message);
            if (visibility->window != window())
                return false;
            const bool wasUnobscured = m_unobscured;
            m_unobscured = visibility->state == XCB_VISIBILITY_UNOBSCURED;
            // A copy that asked for no event and came after a part of the
            // window was hidden may have moved hidden pixels unseen.
            if (wasUnobscured && !m_unobscured && m_lastQuietCopy != 0 &&
                issuedAfter(m_lastQuietCopy, handledUpTo(message))) {
                adopt();
                m_exposed(QRegion(0, 0, m_port.width(), m_port.height()));
            }
            return true;
        }
        default:
            return false;
        }
    }

private:
    struct Copy {
        uint32_t sequence;
        QRect area;
        int dy;
    };

    xcb_window_t window() const { return static_cast<xcb_window_t>(m_port.internalWinId()); }

    // Qt gives every window it makes the process's id, as if it were a
    // top-level one; tools that list a program's windows by it would count
    // the viewport as a window of its own.
    void adopt()
    {
        if (window() == m_adopted)
            return;
        m_adopted = window();
        if (m_pidAtom != XCB_ATOM_NONE)
            xcb_delete_property(m_connection, m_adopted, m_pidAtom);
    }

    // The server went past request `sequence`: copies up to it are made,
    // images put up to it read.
    void serverReached(uint32_t sequence)
    {
        while (!m_copies.empty() && !issuedAfter(m_copies.front().sequence, sequence))
            m_copies.pop_front();
        m_shared.serverReached(sequence);
    }

    // `rect` held no valid pixels as of request `sequence` (a copy's own
    // GraphicsExpose: as of that copy); every copy issued after it has moved
    // what is there, within its area. All the places are repainted.
    void exposedAt(const QRect &rect, uint32_t sequence)
    {
        QRegion stale(rect);
        QRegion region(rect);
        for (const Copy &copy : m_copies) {
            if (!issuedAfter(copy.sequence, sequence))
                continue;
            const QRegion inside = stale.intersected(copy.area);
            stale = (stale - copy.area) + inside.translated(0, copy.dy).intersected(copy.area);
            region += stale;
        }
        m_exposed(region);
    }

    QWidget &m_port;
    xcb_connection_t *m_connection;
    std::function<void(const QRegion &)> m_exposed;
    xcb_gcontext_t m_gc = 0;
    xcb_gcontext_t m_quietGc = 0; // asks for no exposure events
    bool m_unobscured = false;    // as the last VisibilityNotify said
    uint32_t m_lastQuietCopy = 0; // 0: none yet
    std::size_t m_maxRequestBytes = 0;
    int m_screenWidth = 0;
    SharedImages m_shared;
    bool m_sharedTried = false;
    int m_slot = -1;                      // of m_shared that the canvas is, or -1 for m_plain
    QImage m_canvas[SharedImages::Slots]; // on m_shared's slots
    QImage m_plain;
    std::deque<Copy> m_copies; // those the server may not have made yet
    xcb_atom_t m_pidAtom = XCB_ATOM_NONE;
    xcb_window_t m_adopted = 0;
};

} // namespace

std::unique_ptr<X11Viewport> X11Viewport::create(QWidget &port, std::function<void(const QRegion &)> exposed)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb") || qgetenv("ZELVO_X11_VIEWPORT") == "0")
        return nullptr;
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!x11 || !screen || screen->devicePixelRatio() != 1.0 || screen->depth() != 24)
        return nullptr;
    // Only the viewport has a window of its own: neither the widgets around
    // it nor those beside them get one for it, as Qt would give them.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    port.setAttribute(Qt::WA_DontCreateNativeAncestors);
    port.setAttribute(Qt::WA_NativeWindow);
    return std::make_unique<XcbViewport>(port, x11->connection(), std::move(exposed));
}
