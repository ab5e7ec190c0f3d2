// Starts a program and times it from exec to its first viewable top-level
// window on the X display; then, at a given time after exec, reads its
// resident memory and ends it. Prints "map_ms: T" and "rss_kb: N".
//
// Usage: zelvo_bench_startup [--rss-at MS] PROGRAM [ARGS...]
//
// Top-level windows are seen as they are created (SubstructureNotify on the
// root) and followed until one of them is viewable. Windows the window
// manager makes (its frames) carry no _NET_WM_PID of the program and are
// left out once that property shows on the program's own window.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <sys/select.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

long residentKb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

// The window's _NET_WM_PID, or 0 when it has none (yet).
long windowPid(Display *display, Window w)
{
    static const Atom netWmPid = XInternAtom(display, "_NET_WM_PID", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    long pid = 0;
    if (XGetWindowProperty(display, w, netWmPid, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data && count == 1 && format == 32)
        pid = static_cast<long>(*reinterpret_cast<unsigned long *>(data));
    if (data)
        XFree(data);
    return pid;
}

int ignoreErrors(Display *, XErrorEvent *)
{
    return 0; // windows may be gone before they are looked at
}

// True once one of the followed windows is the program's and viewable.
bool anyViewable(Display *display, const std::set<Window> &windows, pid_t child)
{
    for (Window w : windows) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(display, w, &a) || a.override_redirect || a.map_state != IsViewable)
            continue;
        const long pid = windowPid(display, w);
        if (pid == 0 || pid == child)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    int first = 1;
    int rssAtMs = 1000;
    if (argc > 2 && std::strcmp(argv[1], "--rss-at") == 0) {
        rssAtMs = std::atoi(argv[2]);
        first = 3;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: %s [--rss-at MS] PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(ignoreErrors);
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[first], argv + first);
        std::perror(argv[first]);
        _exit(127);
    }

    std::set<Window> windows;
    double mapMs = -1;
    const int fd = ConnectionNumber(display);
    while (mapMs < 0 && msSince(start) < 30000) {
        bool mapped = false;
        while (XPending(display)) {
            XEvent e;
            XNextEvent(display, &e);
            if (e.type == CreateNotify && !e.xcreatewindow.override_redirect) {
                windows.insert(e.xcreatewindow.window);
                XSelectInput(display, e.xcreatewindow.window, StructureNotifyMask);
            } else if (e.type == DestroyNotify) {
                windows.erase(e.xdestroywindow.window);
            } else if (e.type == MapNotify || e.type == ReparentNotify) {
                mapped = true;
            }
        }
        if (mapped && anyViewable(display, windows, child)) {
            mapMs = msSince(start);
            break;
        }
        if (waitpid(child, nullptr, WNOHANG) == child) {
            std::fprintf(stderr, "%s ended before it showed a window\n", argv[first]);
            return 1;
        }
        // Wait for the next event; now and then look anyway, in case a map
        // came before the window was followed.
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        timeval timeout{0, 20000};
        if (select(fd + 1, &readable, nullptr, nullptr, &timeout) == 0 &&
            anyViewable(display, windows, child))
            mapMs = msSince(start);
    }
    if (mapMs < 0) {
        std::fprintf(stderr, "no window within 30 s\n");
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        return 1;
    }

    const double left = rssAtMs - msSince(start);
    if (left > 0)
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(left));
    const long rss = residentKb(child);
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    XCloseDisplay(display);

    std::printf("map_ms: %.1f\nrss_kb: %ld\n", mapMs, rss);
    return 0;
}
