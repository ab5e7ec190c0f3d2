/*
 * Switches the application's cursor flash time between 0 and the value saved at construction: the
 * idle timer stops the blink, and input seen by the event filter restores it.
 */
#include "platform/forms/CaretBlink.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

CaretBlink::CaretBlink(QWidget *edit, std::chrono::milliseconds idleTime)
    : QObject(edit), m_flashTime(QApplication::cursorFlashTime())
{
    m_idle.setSingleShot(true);
    m_idle.setInterval(idleTime);
    connect(&m_idle, &QTimer::timeout, this, &CaretBlink::stop);
    edit->installEventFilter(this);
    m_idle.start();
}

CaretBlink::~CaretBlink()
{
    // qApp is null once the application object is gone.
    if (m_stopped && qApp)
        QApplication::setCursorFlashTime(m_flashTime);
}

bool CaretBlink::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::InputMethod:
    case QEvent::FocusIn:
        wake();
        break;
    default:
        break;
    }
    // The base filter returns false, so the edit still gets the event.
    return QObject::eventFilter(watched, event);
}

void CaretBlink::wake()
{
    if (m_stopped) {
        m_stopped = false;
        QApplication::setCursorFlashTime(m_flashTime);
    }
    // Restarts the countdown: with 10000 ms, a key at 9000 puts the stop off to 19000.
    m_idle.start();
}

void CaretBlink::stop()
{
    // A flash time of 0 draws the caret without blinking; a platform that
    // does not blink at all has nothing to stop.
    if (m_flashTime <= 0)
        return;
    m_stopped = true;
    QApplication::setCursorFlashTime(0);
}
