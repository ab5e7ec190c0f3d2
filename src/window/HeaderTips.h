#pragma once
// Hovering a header cell opens its tip: the whole description, which a narrow
// column cuts off, and the interface's plot; over "Time", the host's UDP. Other cells have no tip; moving
// off the header or out of the grid closes it. Tips open on an inactive
// window too.

#include <QObject>
#include <QPoint>

class ColumnTip;
class QWidget;
class StringGrid;
class TrafficTable;
class UdpTotals;

class HeaderTips : public QObject {
public:
    // The tips of grid's headers, which show table and, in the time column's,
    // the host's UDP; window owns them and the tip, and shows tips while
    // inactive.
    HeaderTips(QWidget &window, StringGrid &grid, const TrafficTable &table, const UdpTotals &udp);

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

    StringGrid &m_grid;
    const TrafficTable &m_table;
    ColumnTip *m_tip;
};
