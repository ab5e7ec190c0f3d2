#pragma once
// Windows only: gives a tool window (WS_EX_TOOLWINDOW, which Qt::Tool makes)
// a taskbar button and a place in Alt+Tab, which Windows gives a tool window
// only when it also has WS_EX_APPWINDOW; the thin caption stays. The taskbar
// looks at the style when the window is shown, and Qt writes the extended
// style anew whenever the window's flags change, so the style is added each
// time the window is about to be shown. Lives as long as its window.

#include <QObject>

class QWidget;

class TaskbarButton : public QObject {
public:
    explicit TaskbarButton(QWidget *window);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
};
