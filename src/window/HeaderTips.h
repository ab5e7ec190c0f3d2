#pragma once
// Hovering a header cell opens its tip: the whole description, which a narrow
// column cuts off, and the interface's plot; over "Time", the host's UDP. Other cells have no tip; moving
// off the header or out of the grid closes it. Tips open on an inactive
// window too.

#include <QObject>
#include <QPoint>

class ColumnTip;
class TForm1;

class HeaderTips : public QObject {
public:
    explicit HeaderTips(TForm1 &form);

    ColumnTip *tip() const { return m_tip; }

    // F2: the tip of the next shown interface column after the one open;
    // after the last, the time column's (the host's UDP), then the first.
    void stepTip();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int headerAt(QPoint at) const;
    void hover(QPoint at);
    void openBelow(int col);
    void announceOpened();

    TForm1 &m_form;
    ColumnTip *m_tip;
};
