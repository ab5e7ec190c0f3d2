#pragma once
// An edit's text caret stops blinking after a spell without input to it and
// stays drawn, as desktops do to spare the wake-ups of a program left open: a
// blink is a timer, a repaint and a flush to the window system twice a
// second. A key, a click or the focus coming back starts it again. Only the
// edit is watched, so other events pay nothing for it.

#include <QObject>
#include <QTimer>

#include <chrono>

class CaretBlink : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds DefaultIdleTime{10000};

    // Watches the edit from now on, as its child; the blink keeps the flash
    // time the platform gave. The flash time is the application's: one edit
    // is watched at a time.
    explicit CaretBlink(QWidget *edit, std::chrono::milliseconds idleTime = DefaultIdleTime);
    ~CaretBlink() override;

    bool blinking() const { return !m_stopped; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void wake();
    void stop();

    QTimer m_idle;
    int m_flashTime;
    bool m_stopped = false;
};
