#pragma once
// The application object: its title, and the one place where errors that
// reach the event loop are shown (the title as caption, the error icon, one
// OK button, the error's text).

#include <QApplication>
#include <QString>

#include <exception>
#include <type_traits>
#include <utility>

class TApplication : public QApplication {
public:
    TApplication(int &argc, char **argv);

    // Shown as the caption of the program's message boxes. Kept apart from
    // Qt's display name, which Qt would append to every window caption.
    QString Title;
    // The program ends when this window closes, though a tool window does not
    // count as a last window for Qt.
    QWidget *MainForm = nullptr;

    // Shows the error box for the exception (or for an unknown error).
    void HandleException(std::exception_ptr error);
    // Runs a handler; whatever it throws ends in the error box, not in Qt.
    // False when it threw.
    template <typename F> bool guarded(F &&handler) noexcept
    {
        try {
            handler();
            return true;
        } catch (...) {
            HandleException(std::current_exception());
            return false;
        }
    }

    // Events whose handlers throw go to HandleException too.
    bool notify(QObject *receiver, QEvent *event) override;
};

TApplication *Application();

// A handler as signals and callbacks call it: through Application()->guarded,
// with the arguments it takes of those it is called with (none, or all).
template <typename F> auto guardedHandler(F handler)
{
    return [handler](auto &&...args) {
        Application()->guarded([&] {
            if constexpr (std::is_invocable_v<const F &, decltype(args)...>)
                handler(std::forward<decltype(args)>(args)...);
            else
                handler();
        });
    };
}
