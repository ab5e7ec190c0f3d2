#pragma once
// The text caret stops blinking after a spell without input and stays drawn,
// as desktops do to spare the wake-ups of a program left open: a blink is a
// timer, a repaint and a flush to the window system twice a second. A key, a
// click or a change of focus anywhere in the application starts it again.

#include <QObject>
#include <QTimer>

#include <chrono>

class CaretBlink : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds DefaultIdleTime{10000};

    // Watches the application's input from now on; the blink keeps the
    // flash time the platform gave.
    explicit CaretBlink(QObject *parent = nullptr, std::chrono::milliseconds idleTime = DefaultIdleTime);
    ~CaretBlink() override;

    void setIdleTime(std::chrono::milliseconds idleTime);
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
