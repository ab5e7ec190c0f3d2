#include "platform/stringgrid/StringGrid.h"
#include "platform/stringgrid/StringGridAccessibleParts.h"

namespace GridAccessibility {

bool Cell::isValid() const
{
    const Table *table = m_grid ? tableOf(m_grid) : nullptr;
    return table && m_row < table->rowCount() && gridColumn() >= 0;
}

QWindow *Cell::window() const
{
    return m_grid ? m_grid->window()->windowHandle() : nullptr;
}

int Cell::gridColumn() const
{
    const Table *table = m_grid ? tableOf(m_grid) : nullptr;
    return table ? table->gridColumn(m_column) : -1;
}

QString Cell::text(QAccessible::Text t) const
{
    if (t != QAccessible::Name || !isValid())
        return QString();
    return tableOf(m_grid)->cellText(gridColumn(), m_row + 1);
}

QRect Cell::rect() const
{
    if (!isValid())
        return QRect();
    const QRect r = m_grid->cellRect(gridColumn(), m_row + 1);
    if (r.isEmpty())
        return QRect();
    return QRect(m_grid->viewport()->mapToGlobal(r.topLeft()), r.size());
}

QAccessible::Role Cell::role() const
{
    return m_row < 0 ? QAccessible::ColumnHeader : QAccessible::Cell;
}

QAccessible::State Cell::state() const
{
    QAccessible::State s;
    if (!isValid()) {
        s.invalid = true;
        return s;
    }
    s.selectable = m_row >= 0;
    s.focusable = m_row >= 0;
    s.selected = isSelected();
    s.focused = isFocused();
    // A cell of a shown column is showing wherever the rows have scrolled: a
    // tool reads a row by its showing cells, and keeps what it was told (no
    // change of a cell's showing is announced), while a tick's auto scroll
    // takes the person's row out of view and back within a tick.
    return s;
}

void *Cell::interface_cast(QAccessible::InterfaceType t)
{
    return t == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface *>(this)
                                                : nullptr;
}

bool Cell::isSelected() const
{
    return m_row >= 0 && m_grid && m_grid->hasModel() && m_grid->model().row() == m_row + 1;
}

bool Cell::isFocused() const
{
    return m_row >= 0 && m_grid && m_grid->hasModel() && m_grid->hasFocus() &&
           m_grid->currentRow() == m_row + 1 && gridColumn() == m_grid->currentColumn();
}

QList<QAccessibleInterface *> Cell::columnHeaderCells() const
{
    if (m_row < 0 || !isValid())
        return {};
    return {tableOf(m_grid)->cell(-1, m_column)};
}

} // namespace GridAccessibility
