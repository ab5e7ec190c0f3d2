/*
 * Presents a string grid to assistive technology as a Qt accessible table whose cells are made on
 * demand and kept by position in m_cells. Grid row 0 is the header, so accessible row r is grid
 * row r + 1 and the header is row -1; accessible columns number only the shown ones. Child indices
 * cover the header and a window of rows at the scroll position, with a separate range from
 * AnyRowIndex for rows outside it. Lookups end in cell(), which first empties the cache when the
 * relay's generation has changed.
 */
#include "platform/stringgrid/StringGrid.h"
#include "platform/stringgrid/StringGridAccessibleParts.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace GridAccessibility {

Table::Table(StringGrid *grid, Relay *relay) : QAccessibleWidget(grid, QAccessible::Table), m_relay(relay)
{
    m_none.setColWidth(0, 0);
}

Table::~Table()
{
    dropCells();
}

StringGrid *Table::grid() const
{
    return static_cast<StringGrid *>(widget()); // made for a StringGrid only (the factory)
}

const GridModel &Table::model() const
{
    return grid()->hasModel() ? grid()->model() : m_none;
}

void *Table::interface_cast(QAccessible::InterfaceType t)
{
    if (t == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface *>(this);
    return QAccessibleWidget::interface_cast(t);
}

int Table::slotCount() const
{
    // With 100 rows and visibleRowCount() at 10 there are 11 slots; with 4 rows, only 4.
    return std::max(0, std::min(rowCount(), grid()->visibleRowCount() + 1));
}

int Table::firstSlotRow(int slotRows) const
{
    // The window stays full at the end of the grid: 100 rows in 11 slots start at row 89 at the
    // latest.
    return std::clamp(std::max(grid()->topRow(), 1) - 1, 0, rowCount() - slotRows);
}

int Table::childCount() const
{
    return (slotCount() + 1) * columnCount();
}

QAccessibleInterface *Table::child(int index) const
{
    const int cols = columnCount();
    if (index < 0 || cols == 0)
        return nullptr;
    if (index >= AnyRowIndex) {
        const int cellIndex = index - AnyRowIndex;
        return cellAt(cellIndex / cols, cellIndex % cols);
    }
    if (index < cols)
        return cell(-1, index);
    const int slotRows = slotCount();
    const int slot = index / cols - 1;
    // Also returns when slotRows is 0, before the modulo below would divide by it.
    if (slot >= slotRows)
        return nullptr;
    const int first = firstSlotRow(slotRows);
    // Row r sits in slot r % slotRows, so rows that stay in the window keep their index through a
    // scroll. With 5 slots and first = 7, slot 0 gives 7 + (0 - 2 + 5) % 5 = row 10 and slot 2
    // gives row 7; at first = 8, slot 2 gives row 12.
    return cell(first + (slot - first % slotRows + slotRows) % slotRows, index % cols);
}

int Table::indexOfChild(const QAccessibleInterface *child) const
{
    if (!child || child->parent() != this)
        return -1;
    const QAccessibleTableCellInterface *c = const_cast<QAccessibleInterface *>(child)->tableCellInterface();
    return c ? indexOfCell(c->rowIndex(), c->columnIndex()) : -1;
}

int Table::indexOfCell(int row, int column) const
{
    const int cols = columnCount();
    if (row < 0)
        return column;
    const int slotRows = slotCount();
    const int first = firstSlotRow(slotRows);
    if (row >= first && row < first + slotRows)
        return (row % slotRows + 1) * cols + column;
    // The inverse of child()'s AnyRowIndex branch, summed in 64 bits because a large row times the
    // columns can exceed int; such a cell has no index.
    const qint64 index = AnyRowIndex + qint64(row) * cols + column;
    return index <= std::numeric_limits<int>::max() ? static_cast<int>(index) : -1;
}

QAccessibleInterface *Table::childAt(int x, int y) const
{
    const QPoint at = grid()->viewport()->mapFromGlobal(QPoint(x, y));
    const std::vector<int> &cols = model().shownColumns();
    const int top = grid()->topRow();
    const int end = std::min(model().rowCount(), top + grid()->visibleRowCount() + 1);
    for (int c = 0; c < static_cast<int>(cols.size()); ++c) {
        const int col = cols[static_cast<std::size_t>(c)];
        if (grid()->cellRect(col, 0).contains(at))
            return cell(-1, c);
        for (int r = std::max(top, 1); r < end; ++r)
            if (grid()->cellRect(col, r).contains(at))
                return cell(r - 1, c);
    }
    return nullptr;
}

QAccessibleInterface *Table::focusChild() const
{
    if (!grid()->hasFocus())
        return nullptr;
    const int column = shownIndex(model(), grid()->currentColumn());
    // A current row of 0 asks for row -1, which cellAt() refuses, so the header is never the focus
    // child.
    return column < 0 ? nullptr : cellAt(grid()->currentRow() - 1, column);
}

QAccessibleInterface *Table::cellAt(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return nullptr;
    return cell(row, column);
}

int Table::selectedCellCount() const
{
    return selectedRowCount() * columnCount();
}

QList<QAccessibleInterface *> Table::selectedCells() const
{
    QList<QAccessibleInterface *> cells;
    for (int row : selectedRows())
        for (int c = 0; c < columnCount(); ++c)
            cells.append(cell(row, c));
    return cells;
}

QString Table::columnDescription(int column) const
{
    const int col = gridColumn(column);
    return col < 0 ? QString() : cellText(col, 0);
}

int Table::selectedRowCount() const
{
    return selectedRows().size();
}

int Table::columnCount() const
{
    return static_cast<int>(model().shownColumns().size());
}

int Table::rowCount() const
{
    return model().rowCount() - 1;
}

QList<int> Table::selectedRows() const
{
    const int row = model().row() - 1;
    // A current row among the fixed rows counts as no selection; otherwise exactly one row is
    // selected.
    if (row < 0 || row >= rowCount() || model().row() < model().fixedRows())
        return {};
    return {row};
}

bool Table::isRowSelected(int row) const
{
    return selectedRows().contains(row);
}

bool Table::selectRow(int row)
{
    if (row < 0 || row >= rowCount())
        return false;
    if (!grid()->hasModel())
        return false;
    grid()->model().setRow(row + 1);
    return true;
}

void Table::modelChange(QAccessibleTableModelChangeEvent *event)
{
    if (event->modelChangeType() != QAccessibleTableModelChangeEvent::RowsInserted)
        dropCells();
}

int Table::gridColumn(int column) const
{
    const std::vector<int> &cols = model().shownColumns();
    return column >= 0 && column < static_cast<int>(cols.size()) ? cols[static_cast<std::size_t>(column)]
                                                                 : -1;
}

QString Table::cellText(int col, int row) const
{
    return m_relay ? m_relay->text(col, row) : QString();
}

QAccessibleInterface *Table::cell(int row, int column) const
{
    if (m_relay && m_relay->generation() != m_generation) {
        dropCells();
        m_generation = m_relay->generation();
    }
    const quint64 key = cellKey(row, column);
    if (const auto found = m_cells.constFind(key); found != m_cells.constEnd())
        return QAccessible::accessibleInterface(*found);
    // Registering hands the cell to QAccessible, so only its id is kept here; pointers returned
    // earlier die when dropCells() or renewCell() deletes it.
    auto *made = new Cell(grid(), row, column);
    m_cells.insert(key, QAccessible::registerAccessibleInterface(made));
    return made;
}

void Table::renewCell(int row, int column)
{
    const auto found = m_cells.find(cellKey(row, column));
    if (found == m_cells.end())
        return;
    // Nothing is made here: the next cell() call for this position builds the new one.
    QAccessible::deleteAccessibleInterface(*found);
    m_cells.erase(found);
}

quint64 Table::cellKey(int row, int column)
{
    // The + 1 maps the header's -1 to 0; row 2, column 3 gives 3 in the upper half and 3 in the
    // lower.
    return (quint64(quint32(row + 1)) << 32) | quint32(column);
}

void Table::dropCells() const
{
    for (QAccessible::Id id : std::as_const(m_cells))
        QAccessible::deleteAccessibleInterface(id);
    m_cells.clear();
}

} // namespace GridAccessibility
