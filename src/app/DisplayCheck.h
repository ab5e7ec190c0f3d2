#pragma once
// Starting with no windowing system to talk to. Qt would print its page about
// platform plugins and abort (status 134); the program says in one line what
// is wrong and ends with status 1 instead.

// Made before the application object and done() once that exists:
// - on a system of X11 and Wayland, with no DISPLAY, WAYLAND_DISPLAY,
//   QT_QPA_PLATFORM and no -platform argument, prints that no display was
//   found and exits with status 1;
// - otherwise holds Qt's messages, and whatever else is written to standard
//   error, back until done(). If Qt gives up on its platform plugin in
//   between (a display that is set but cannot be opened), prints one line
//   naming the display instead of them and exits with status 1. done()
//   passes what was held on as it would have gone.
class DisplayCheck {
public:
    DisplayCheck(const char *program, int argc, char **argv);
    ~DisplayCheck();
    DisplayCheck(const DisplayCheck &) = delete;
    DisplayCheck &operator=(const DisplayCheck &) = delete;

    void done();

private:
    bool m_holding = false;
};
