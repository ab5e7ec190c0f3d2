#include "platform/forms/windows/TaskbarButton.h"

#include <QEvent>
#include <QWidget>

#include <windows.h>

TaskbarButton::TaskbarButton(QWidget *window) : QObject(window), m_window(window)
{
    window->installEventFilter(this);
}

bool TaskbarButton::eventFilter(QObject *watched, QEvent *event)
{
    // A widget gets its show event once its native window exists and before
    // Windows shows that window.
    if (watched == m_window && event->type() == QEvent::Show) {
        const auto hwnd = reinterpret_cast<HWND>(m_window->winId());
        const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
        if (!(style & WS_EX_APPWINDOW))
            SetWindowLongPtrW(hwnd, GWL_EXSTYLE, style | WS_EX_APPWINDOW);
    }
    return false;
}
