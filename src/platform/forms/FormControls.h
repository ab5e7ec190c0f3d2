#pragma once
// Stand-ins for the form designer's panel and label: widgets that report
// resizes, clicks and the mouse entering and leaving as handlers the form sets.

#include <QLabel>
#include <QWidget>

#include <functional>

// A panel whose resize is an event the form handles.
class TPanel : public QWidget {
public:
    using QWidget::QWidget;
    std::function<void()> OnResize;

protected:
    void resizeEvent(QResizeEvent *event) override;
};

// A label that tells of clicks and of the mouse entering and leaving it.
class TLabel : public QLabel {
    Q_OBJECT // its own class name, which accessibility factories are asked by

public:
    using QLabel::QLabel;
    std::function<void(TLabel *)> OnClick, OnMouseEnter, OnMouseLeave;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
};
