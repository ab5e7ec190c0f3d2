// One side of the viewport paths' comparison (paths.py): the main window on
// X11, fed by a scripted interface table, doing what the lines on its standard
// input say. It answers "ready" once the window is active, and after each
// line (a map or a restore: active again) it waits until the window has
// settled (its events handled, the X server through its requests, two grabs
// alike) and answers with a digest of the window's pixels, or "-" while the
// window cannot be grabbed (unmapped, minimised, partly off-screen).
//
//   tick                 one tick of the table
//   links N              the table has N interfaces from now on
//   key NAME             a key pressed on the grid (Up, Down, PageUp, ...)
//   wheel DY             the wheel turned over the grid
//   vbar V, hbar V       a scroll bar moved to V (clamped to its range)
//   resize W H           the window resized
//   drag COL DX          column COL's right border dragged by DX pixels
//   toggle COL           column COL hidden, or shown again, from the menu
//   clear, autoscroll, autofit   the strip's clear and check boxes
//   menu X Y / unmenu    the show/hide menu opened at grid point X, Y / closed
//   tip X Y / untip      a tool tip shown at grid point X, Y / hidden
//   cover X Y W H / uncover   another window over the window's X, Y / gone
//   unmap / map, minimise / restore   the window hidden and shown again
//   offscreen DX / onscreen   the window moved DX pixels past the screen's left edge / back
//   look MS              nothing done for MS milliseconds
//   shot FOLDER          the last grab saved there as own.png, or qt.png on Qt's path

#include "app/Startup.h"
#include "myForm.h"
#include "platform/stringgrid/StringGrid.h"
#include "support/TickedWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

int g_links = 4;
DWORD g_packets = 0;

DWORD scriptedTable(MIB_IFTABLE *table, DWORD *size, BOOL)
{
    const DWORD needed = ifTableSize(static_cast<std::size_t>(g_links));
    if (!table || *size < needed) {
        *size = needed;
        return ERROR_INSUFFICIENT_BUFFER;
    }
    table->dwNumEntries = static_cast<DWORD>(g_links);
    for (int i = 0; i < g_links; ++i) {
        MIB_IFROW &row = table->table[i];
        row = MIB_IFROW{};
        const std::string name = "link" + std::to_string(i) + (i % 3 ? "" : " & more");
        std::strncpy(reinterpret_cast<char *>(row.bDescr), name.c_str(), sizeof row.bDescr - 1);
        row.dwInUcastPkts = g_packets * static_cast<DWORD>(i * i + 1) % 100003u;
        row.dwOutUcastPkts = g_packets * 7u + static_cast<DWORD>(i);
    }
    return NO_ERROR;
}

class Side {
public:
    // Both sides read a second apart, so that their rows show the same rates.
    Side() : m_form(scriptedTable, secondsApart), m_connection(x11Connection())
    {
        m_form.timer->stop();
        m_form.show();
        if (!QTest::qWaitForWindowExposed(&m_form))
            std::fprintf(stderr, "paths window: the window was never exposed\n");
        // The grid takes its current row when the focus first comes to it: the
        // window manager's activation, which a busy machine makes late, must
        // come before the first tick on both sides alike.
        if (!waitActive())
            std::fprintf(stderr, "paths window: the window was never active\n");
        m_cover.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        m_cover.setAutoFillBackground(true);
        m_cover.setPalette(QPalette(QColor(40, 90, 200)));
        parkPointer();
    }

    // Does one line and says what the window shows after it.
    std::string run(const std::string &line)
    {
        std::istringstream in(line);
        std::string verb;
        in >> verb;
        int a = 0, b = 0, c = 0, d = 0;
        in >> a >> b >> c >> d;
        QWidget *port = m_form.grid->viewport();
        StringGrid &grid = *m_form.grid;
        if (verb == "tick") {
            g_packets += 997;
            m_form.timerTimer();
        } else if (verb == "links") {
            g_links = a;
        } else if (verb == "key") {
            static const std::map<std::string, Qt::Key> keys = {
                {"Up", Qt::Key_Up},         {"Down", Qt::Key_Down},
                {"PageUp", Qt::Key_PageUp}, {"PageDown", Qt::Key_PageDown},
                {"Home", Qt::Key_Home},     {"End", Qt::Key_End},
                {"Left", Qt::Key_Left},     {"Right", Qt::Key_Right}};
            std::istringstream again(line);
            std::string name;
            again >> verb >> name;
            QTest::keyClick(&grid, keys.at(name));
        } else if (verb == "wheel") {
            const QPointF at(port->width() / 2, port->height() / 2);
            QWheelEvent wheel(at, port->mapToGlobal(at), QPoint(), QPoint(0, a), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(port, &wheel);
        } else if (verb == "vbar" || verb == "hbar") {
            QScrollBar *bar = verb == "vbar" ? grid.verticalScrollBar() : grid.horizontalScrollBar();
            bar->setValue(bar->minimum() + a % (bar->maximum() - bar->minimum() + 1));
        } else if (verb == "resize") {
            m_form.resize(a, b);
        } else if (verb == "drag") {
            const QRect cell = grid.cellRect(a, 0);
            if (!cell.isEmpty()) {
                const QPoint from(cell.x() + cell.width() - 1, cell.height() / 2);
                QTest::mousePress(port, Qt::LeftButton, {}, from);
                QTest::mouseMove(port, from + QPoint(b, 0));
                QTest::mouseRelease(port, Qt::LeftButton, {}, from + QPoint(b, 0));
            }
        } else if (verb == "toggle") {
            if (a < m_form.Cells.colCount())
                m_form.ShowHideItemClick(a, m_form.Cells.colWidth(a) > 0);
        } else if (verb == "clear") {
            m_form.lblClearClick();
        } else if (verb == "autoscroll") {
            m_form.chkAutoScroll->click();
        } else if (verb == "autofit") {
            m_form.chkAutoFit->click();
        } else if (verb == "menu") {
            QCursor::setPos(port->mapToGlobal(QPoint(a, b)));
            m_form.Label3Click();
            parkPointer();
        } else if (verb == "unmenu") {
            m_form.mnuShowHide->hide();
        } else if (verb == "tip") {
            QToolTip::showText(port->mapToGlobal(QPoint(a, b)), QStringLiteral("link0 & more\n12345 packets"),
                               port);
        } else if (verb == "untip") {
            // A tip hides itself a moment after it is told to.
            QToolTip::hideText();
            if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 5000))
                return "timeout: the tip stays";
        } else if (verb == "cover") {
            m_cover.setGeometry(QRect(m_form.mapToGlobal(QPoint(a, b)), QSize(c, d)));
            m_cover.show();
        } else if (verb == "uncover") {
            m_cover.hide();
        } else if (verb == "unmap") {
            m_form.hide();
            m_hidden = true;
        } else if (verb == "map" || verb == "restore") {
            verb == "map" ? m_form.show() : m_form.showNormal();
            m_hidden = false;
            if (!QTest::qWaitForWindowExposed(&m_form))
                return "timeout: not exposed after " + verb;
            // As at the start, the focus that comes back with the window may
            // set the current row: before the next action on both sides.
            if (!waitActive())
                return "timeout: not active after " + verb;
        } else if (verb == "minimise") {
            m_form.showMinimized();
            m_hidden = true;
            if (!QTest::qWaitFor([&] { return !m_form.windowHandle()->isExposed(); }, 5000))
                return "timeout: still exposed after minimise";
        } else if (verb == "offscreen") {
            m_home = m_form.pos();
            m_hidden = true;
            if (!moveTo(QPoint(-a, m_home.y())))
                return "timeout: not moved off the screen";
        } else if (verb == "onscreen") {
            m_hidden = false;
            if (!moveTo(m_home))
                return "timeout: not moved back";
        } else if (verb == "look") {
            QTest::qWait(a);
        } else if (verb == "shot") {
            std::istringstream again(line);
            std::string folder;
            again >> verb >> folder;
            const char *side = qgetenv("ZELVO_X11_VIEWPORT") == "0" ? "/qt.png" : "/own.png";
            m_last.save(QString::fromStdString(folder + side));
            return "saved";
        } else {
            return "unknown " + verb;
        }
        // The edit's caret blinks in time, not with the actions: keep the focus off it.
        if (m_form.txtInterval->hasFocus())
            grid.setFocus();
        if (m_hidden) {
            settle();
            return "-";
        }
        // The window manager shows a window again in steps of its own, the
        // first of which can leave it black for a moment, still for longer
        // than two grabs.
        if (verb == "map" || verb == "restore" || verb == "onscreen")
            QTest::qWait(150);
        m_last = settle();
        // The pixels alone: the byte that RGB32 leaves unused is whatever the
        // X server sent.
        const QImage pixels = m_last.convertToFormat(QImage::Format_RGB888);
        QCryptographicHash digest(QCryptographicHash::Sha1);
        for (int y = 0; y < pixels.height(); ++y)
            digest.addData(QByteArrayView(pixels.constScanLine(y), pixels.width() * 3));
        return digest.result().toHex().toStdString();
    }

private:
    static xcb_connection_t *x11Connection()
    {
        auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        if (!x11) {
            std::fprintf(stderr, "paths window: runs on X11 only\n");
            std::exit(2);
        }
        return x11->connection();
    }

    // The pointer where no window of the program is, so that no hover changes
    // what the window shows.
    void parkPointer()
    {
        const QRect screen = m_form.screen()->geometry();
        QCursor::setPos(screen.bottomRight());
    }

    // The window active, and with it the focus in its widget.
    bool waitActive()
    {
        m_form.activateWindow();
        return QTest::qWaitForWindowActive(&m_form, 30000);
    }

    bool moveTo(QPoint to)
    {
        m_form.move(to);
        return QTest::qWaitFor([&] { return m_form.pos() == to; }, 5000);
    }

    // Everything the program and the X server had to do done: the window's
    // pixels are what two grabs in a row, 10 ms apart, show alike at the
    // window's size (a window that the X server does not show yet gives no
    // grab at all). Waited for as long as a busy machine takes.
    QImage settle()
    {
        QImage last;
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired()) {
            QCoreApplication::processEvents();
            free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
            QCoreApplication::processEvents();
            if (m_hidden)
                return {};
            QImage now = grab();
            // A resize reaches the X server's window after a while of its own.
            if (!now.isNull() && now == last && now.size() == m_form.size())
                return now;
            last = std::move(now);
            QThread::msleep(10);
        }
        return last;
    }

    QImage grab() const
    {
        return m_form.screen()->grabWindow(m_form.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    }

    TForm1 m_form;
    QWidget m_cover;
    xcb_connection_t *m_connection;
    QImage m_last;
    QPoint m_home;
    bool m_hidden = false;
};

} // namespace

int main(int argc, char **argv)
{
    const auto app = startApplication(argc, argv);
    Side side;
    std::string line;
    std::cout << "ready" << std::endl;
    while (std::getline(std::cin, line))
        std::cout << side.run(line) << std::endl;
    return 0;
}
