#include "window/HeaderTips.h"

#include "platform/forms/Application.h"
#include "platform/stringgrid/StringGrid.h"
#include "table/TrafficTable.h"
#include "window/ColumnTip.h"

#include <QAccessible>
#include <QHelpEvent>
#include <QMouseEvent>

#include <algorithm>

HeaderTips::HeaderTips(QWidget &window, StringGrid &grid, const TrafficTable &table, const UdpTotals &udp)
    : QObject(&window), m_grid(grid), m_table(table), m_tip(new ColumnTip(table, &window))
{
    m_tip->setUdpTotals(&udp);
    grid.viewport()->installEventFilter(this);
    // A monitor is mostly looked at while one works in another window; Qt
    // sends tooltip events to inactive windows only with this attribute.
    window.setAttribute(Qt::WA_AlwaysShowToolTips);
}

// The cycle goes through the shown interface columns in their order, then
// the time column (the host's UDP), then begins again.
void HeaderTips::stepTip()
{
    const int n = m_table.colCount();
    // Place p in the cycle is column (p + 1) % n; before the first: -1.
    const int from = m_tip->isVisible() ? (m_tip->column() + n - 1) % n : -1;
    for (int i = 1; i <= n; ++i) {
        const int col = (from + i + 1) % n;
        if (m_table.isShown(col)) {
            openBelow(col);
            announceOpened();
            return;
        }
    }
}

bool HeaderTips::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ToolTip: {
        const QPoint at = static_cast<QHelpEvent *>(event)->pos();
        Application()->guarded([&] { hover(at); });
        return true;
    }
    case QEvent::MouseMove:
        if (m_tip->isVisible() && headerAt(static_cast<QMouseEvent *>(event)->position().toPoint()) < 0)
            m_tip->hide();
        break;
    case QEvent::Leave:
        m_tip->hide();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

int HeaderTips::headerAt(QPoint at) const
{
    for (int col = 0; col < m_table.colCount(); ++col)
        if (m_grid.cellRect(col, 0).contains(at))
            return col;
    return -1;
}

void HeaderTips::hover(QPoint at)
{
    const int col = headerAt(at);
    if (col < 0) {
        m_tip->hide();
        return;
    }
    m_tip->showFor(col, m_grid.viewport()->mapToGlobal(at + QPoint(2, 16)));
}

// A tip that the keyboard opened is announced as the focus, the way a screen
// reader follows what a key brought up (Orca says a tool tip's showing only
// when its user has asked for tool tips); the keys stay with the window, and
// the next move of the grid's current cell takes the focus back. Made anew
// each time: a screen reader says nothing of a focus it already has.
void HeaderTips::announceOpened()
{
    if (!m_tip->isVisible())
        return;
    if (QAccessibleInterface *made = QAccessible::queryAccessibleInterface(m_tip))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    QAccessibleEvent focus(m_tip, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
}

void HeaderTips::openBelow(int col)
{
    const QRect header = m_grid.cellRect(col, 0);
    const QPoint below(std::max(header.left(), 0), header.top() + header.height());
    m_tip->showFor(col, m_grid.viewport()->mapToGlobal(below));
}
