#include "app/DisplayCheck.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

struct HeldMessage {
    QtMsgType type;
    std::string file, function, category;
    int line;
    QString text;
};

// A message handler is a plain function, so what it needs lives here, only
// between a DisplayCheck's construction and its done().
struct Holding {
    std::mutex mutex;
    std::string program;
    QtMessageHandler previous = nullptr;
    std::vector<HeldMessage> messages;
    // Libraries below Qt (the Wayland client's) write to descriptor 2
    // themselves; meanwhile it is a temporary file, and this the real one.
    int standardError = -1;
    std::FILE *written = nullptr;
};
Holding g_holding;

void captureStandardError()
{
    std::fflush(stderr);
    g_holding.written = std::tmpfile();
    g_holding.standardError = g_holding.written ? ::dup(STDERR_FILENO) : -1;
    if (g_holding.standardError >= 0)
        ::dup2(::fileno(g_holding.written), STDERR_FILENO);
}

// Descriptor 2 is the real one again; what was written meanwhile follows
// unless it is dropped.
void restoreStandardError(bool passOn)
{
    if (g_holding.standardError < 0)
        return;
    std::fflush(stderr);
    ::dup2(g_holding.standardError, STDERR_FILENO);
    ::close(g_holding.standardError);
    g_holding.standardError = -1;
    std::rewind(g_holding.written);
    char buffer[4096];
    std::size_t n;
    while (passOn && (n = std::fread(buffer, 1, sizeof buffer, g_holding.written)) > 0)
        std::fwrite(buffer, 1, n, stderr);
    std::fclose(g_holding.written);
    g_holding.written = nullptr;
}

std::string variable(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

bool platformArgument(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return true;
    }
    return false;
}

// "DISPLAY=:9999", "WAYLAND_DISPLAY=wayland-0, QT_QPA_PLATFORM=wayland", ...
std::string displaySettings()
{
    std::string settings;
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        if (std::getenv(name) == nullptr)
            continue;
        settings += settings.empty() ? "" : ", ";
        settings += name;
        settings += '=' + variable(name);
    }
    return settings.empty() ? "-platform" : settings;
}

[[noreturn]] void failStart(const std::string &line)
{
    restoreStandardError(false);
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    // The application object is half made; nothing of it is to be torn down.
    std::_Exit(1);
}

// Restores the handler that was there before and passes the messages to it,
// as Qt would have. A fatal one among them ends the program there.
void release(std::unique_lock<std::mutex> &lock)
{
    qInstallMessageHandler(g_holding.previous);
    restoreStandardError(true);
    std::vector<HeldMessage> messages;
    messages.swap(g_holding.messages);
    lock.unlock();
    for (const HeldMessage &m : messages) {
        const QMessageLogContext held(m.file.c_str(), m.line, m.function.c_str(), m.category.c_str());
        qt_message_output(m.type, held, m.text);
    }
}

void holdMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    std::unique_lock lock(g_holding.mutex);
    // Qt's last word when no platform plugin could start: the display named
    // by the environment cannot be opened.
    if (type == QtFatalMsg && text.contains(QLatin1String("platform plugin")))
        failStart(g_holding.program + ": cannot open the display (" + displaySettings() + ")");
    g_holding.messages.push_back(HeldMessage{type, context.file ? context.file : "",
                                             context.function ? context.function : "",
                                             context.category ? context.category : "", context.line, text});
    // Any other fatal error: everything held is said, and Qt aborts.
    if (type == QtFatalMsg)
        release(lock);
}

// Only where Qt's windows go to an X server or a Wayland compositor does a
// missing variable mean there is nowhere to show them.
bool needsDisplayVariable()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    return true;
#else
    return false;
#endif
}

} // namespace

DisplayCheck::DisplayCheck(const char *program, int argc, char **argv)
{
    if (needsDisplayVariable() && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") &&
        !std::getenv("QT_QPA_PLATFORM") && !platformArgument(argc, argv))
        failStart(std::string(program) +
                  ": no display found (DISPLAY and WAYLAND_DISPLAY are unset); "
                  "to try it without a desktop: xvfb-run -a " +
                  program);
    std::lock_guard lock(g_holding.mutex);
    g_holding.program = program;
    g_holding.messages.clear();
    g_holding.previous = qInstallMessageHandler(holdMessage);
    captureStandardError();
    m_holding = true;
}

DisplayCheck::~DisplayCheck()
{
    done();
}

void DisplayCheck::done()
{
    if (!m_holding)
        return;
    m_holding = false;
    std::unique_lock lock(g_holding.mutex);
    release(lock);
}
