/*
 * Fills the Show/hide menu from the table and opens it at the pointer or below the selected row.
 * Both ways rebuild the items first, so captions, check marks and tags match the table at that
 * moment. A chosen item hands its tag and its state at filling to the owner's handler, which can
 * pass them on to toggle.
 */
#include "window/ShowHideMenu.h"

#include "platform/forms/Application.h"
#include "platform/stringgrid/StringGrid.h"
#include "table/TrafficTable.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>

#include <algorithm>

namespace {

// Space chooses the active item as Enter does, as in a list of check boxes.
class SpaceChooses : public QObject {
public:
    using QObject::QObject;

protected:
    // Only a plain Space is replaced. The Return sent in its place passes through this filter
    // again and goes on to the menu, while the Space itself is swallowed.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(event)->key() != Qt::Key_Space ||
            static_cast<QKeyEvent *>(event)->modifiers() != Qt::NoModifier)
            return QObject::eventFilter(watched, event);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(watched, &enter);
        return true;
    }
};

} // namespace

// Starts at 1 because column 0 is the time column. The table needs at least that column, or the
// reserved count would be negative before its cast.
std::vector<ShowHideItem> showHideItems(const TrafficTable &table)
{
    std::vector<ShowHideItem> items;
    items.reserve(static_cast<std::size_t>(table.colCount() - 1));
    for (int c = 1; c < table.colCount(); ++c)
        items.push_back({table.cell(c, 0), table.isShown(c), c});
    return items;
}

void toggleColumn(GridModel &grid, int tag, bool checked)
{
    grid.setColWidth(tag, checked ? 0 : ShownAgainWidth);
}

ShowHideMenu::ShowHideMenu(QMenu &menu, const StringGrid &grid, TrafficTable &table, ItemClick onItem)
    : m_menu(menu), m_grid(grid), m_table(table), m_onItem(std::move(onItem))
{
    m_menu.installEventFilter(new SpaceChooses(&m_menu));
}

void ShowHideMenu::popupBelowPointer(QPoint pointer)
{
    fill();
    m_menu.popup(QPoint(pointer.x(), pointer.y() + 5));
}

void ShowHideMenu::popupBelowSelectedRow()
{
    fill();
    // With every interface hidden, the last column stands in, so that cellRect still has a column
    // to measure.
    const std::vector<int> &shown = m_table.shownColumns();
    const int left = shown.empty() ? m_table.colCount() - 1 : shown.front();
    QRect row = m_grid.cellRect(left, m_table.row());
    if (row.isEmpty()) // scrolled away: the top of the grid
        row = QRect(0, 0, 1, 0);
    // A row cut off by the lower edge would put the menu outside the grid: top 380 and height 20
    // in a viewport 390 high give 390, not 400.
    const int below = std::clamp(row.top() + row.height(), 0, m_grid.viewport()->height());
    m_menu.popup(m_grid.viewport()->mapToGlobal(QPoint(std::max(row.left(), 0), below)));
    if (!m_menu.actions().isEmpty())
        m_menu.setActiveAction(m_menu.actions().front());
}

void ShowHideMenu::toggle(int tag, bool checked)
{
    toggleColumn(m_table, tag, checked);
}

void ShowHideMenu::fill()
{
    m_menu.clear();
    for (const ShowHideItem &item : showHideItems(m_table)) {
        // Shown as it is: "&" is no access-letter marker here.
        QAction *action = m_menu.addAction(QString::fromStdString(item.caption).replace('&', "&&"));
        action->setCheckable(true);
        action->setChecked(item.checked);
        action->setData(item.tag);
        // The signal's own argument is the state after Qt has flipped the check mark; the captured
        // one is the state before, which toggleColumn expects.
        QObject::connect(action, &QAction::triggered, &m_menu,
                         guardedHandler([onItem = m_onItem, tag = item.tag, checked = item.checked] {
                             onItem(tag, checked);
                         }));
    }
}
