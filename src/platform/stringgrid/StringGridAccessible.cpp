#include "platform/stringgrid/StringGridAccessible.h"

#include "platform/forms/AccessibleFactory.h"
#include "platform/stringgrid/StringGrid.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

GridAccessibility::Client &client()
{
    static GridAccessibility::Client c{QAccessible::isActive, QAccessible::updateAccessibility};
    return c;
}

// Makes the cell at (row, column) anew, under another id.
void renewCell(StringGrid *grid, int row, int column);

// Column col's place among the shown columns (the table's column); -1 while
// it is hidden.
int shownIndex(const GridModel &model, int col)
{
    const std::vector<int> &cols = model.shownColumns();
    const auto found = std::find(cols.begin(), cols.end(), col);
    return found == cols.end() ? -1 : static_cast<int>(found - cols.begin());
}

// Observes the grid's model beside the grid and, while a tool listens, tells
// it what a change did to the table. Goes with its grid (a child of it).
class Relay : public QObject, public GridObserver {
    Q_OBJECT

public:
    Relay(StringGrid *grid, GridAccessibility::CellText text)
        : QObject(grid), m_grid(grid), m_model(&grid->model()), m_text(std::move(text))
    {
        m_model->addObserver(this);
        connect(grid, &StringGrid::currentCellMoved, this, &Relay::announceCurrentCell);
        grid->installEventFilter(this);
    }
    ~Relay() override
    {
        if (m_model)
            m_model->removeObserver(this);
    }

    QString text(int col, int row) const { return m_text(col, row); }
    // Changes with every change that may leave a made cell standing for
    // another one (a change of the shown columns, rows removed, anything
    // while no tool listened).
    unsigned generation() const { return m_generation; }

    void gridShapeChanged() override
    {
        if (!client().active()) {
            ++m_generation;
            m_known = false;
            return;
        }
        announceShape();
    }

    // Nothing is announced: a tool that asked would find no model to read.
    void gridModelDestroyed() override
    {
        m_model = nullptr;
        ++m_generation;
    }

    void gridRowSelected(int) override
    {
        if (client().active()) {
            QAccessibleEvent event(m_grid, QAccessible::SelectionWithin);
            client().announce(&event);
        }
    }

protected:
    // The grid's focus event (the whole table) comes after its focus-in event;
    // the current cell's follows it, so that a tool that comes back to the
    // table hears where it is.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn && client().active())
            QMetaObject::invokeMethod(
                this, [this] { announceCurrentCell(m_grid->currentColumn(), m_model ? m_model->row() : 0); },
                Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }

private:
    // What an item view sends when a person moves its current cell: the
    // selection's change, then the focus on the cell (its child index in the
    // table: the header cells first, then row by row).
    void announceCurrentCell(int /*fromCol*/, int fromRow)
    {
        if (!m_model || !m_grid->hasFocus() || !client().active())
            return;
        const int focus = shownIndex(*m_model, m_grid->currentColumn());
        const int row = m_model->row();
        if (focus < 0 || row < 1)
            return;
        const int count = static_cast<int>(m_model->shownColumns().size());
        if (row != fromRow) {
            if (fromRow >= 1 && fromRow < m_model->rowCount())
                announceChild(QAccessible::SelectionRemove, fromRow * count);
            announceChild(QAccessible::SelectionAdd, row * count);
        }
        // A tool says nothing when the focus goes to the cell it already has:
        // End on the newest row, or a key that lands where the tick moved the
        // current row away from. Under a new id the cell is heard again.
        if (row == m_focusRow && focus == m_focusColumn)
            renewCell(m_grid, row - 1, focus);
        m_focusRow = row;
        m_focusColumn = focus;
        announceChild(QAccessible::Focus, row * count + focus);
    }

    void announceChild(QAccessible::Event type, int child)
    {
        QAccessibleEvent event(m_grid, type);
        event.setChild(child);
        client().announce(&event);
    }

    void announceShape()
    {
        const int rows = m_model->rowCount() - 1;
        const std::vector<int> &cols = m_model->shownColumns();
        const int oldRows = m_rows;
        const bool colsChanged = !m_known || cols != m_cols;
        const bool reset = colsChanged || (rows == 0 && oldRows > 0);
        m_known = true;
        m_rows = rows;
        if (colsChanged)
            m_cols = cols;
        if (!reset && rows == oldRows)
            return;
        if (reset || rows < oldRows)
            ++m_generation;
        using Change = QAccessibleTableModelChangeEvent;
        Change event(m_grid, reset            ? Change::ModelReset
                             : rows > oldRows ? Change::RowsInserted
                                              : Change::RowsRemoved);
        if (!reset) {
            event.setFirstRow(std::min(rows, oldRows));
            event.setLastRow(std::max(rows, oldRows) - 1);
        }
        client().announce(&event);
    }

    StringGrid *m_grid;
    GridModel *m_model; // null once the model is gone
    GridAccessibility::CellText m_text;
    unsigned m_generation = 0;
    bool m_known = false;
    int m_rows = 0;
    // The cell the focus was last announced on (grid row, table column).
    int m_focusRow = -1;
    int m_focusColumn = -1;
    // The shown columns as the tool last heard of them.
    std::vector<int> m_cols;
};

class GridTable;

// One cell; row -1 is the column header. Made on request, kept by the table.
class GridCell : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    GridCell(StringGrid *grid, int row, int column) : m_grid(grid), m_row(row), m_column(column) {}

    bool isValid() const override;
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_grid ? m_grid->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_grid); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override;
    QAccessible::Role role() const override
    {
        return m_row < 0 ? QAccessible::ColumnHeader : QAccessible::Cell;
    }
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface *>(this)
                                                    : nullptr;
    }

    bool isSelected() const override
    {
        return m_row >= 0 && m_grid && m_grid->hasModel() && m_grid->model().row() == m_row + 1;
    }
    // The grid's current cell while the grid has the focus.
    bool isFocused() const
    {
        return isSelected() && m_grid->hasFocus() && gridColumn() == m_grid->currentColumn();
    }
    QList<QAccessibleInterface *> columnHeaderCells() const override;
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return m_column; }
    int rowIndex() const override { return m_row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return parent(); }

private:
    // The grid column this cell stands for, or -1.
    int gridColumn() const;

    QPointer<StringGrid> m_grid;
    int m_row;
    int m_column;
};

class GridTable : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    GridTable(StringGrid *grid, Relay *relay) : QAccessibleWidget(grid, QAccessible::Table), m_relay(relay)
    {
        m_none.setColWidth(0, 0);
    }

    ~GridTable() override { dropCells(); }

    StringGrid *grid() const { return static_cast<StringGrid *>(widget()); }
    // Once the grid's model is gone, an empty one: no rows, no shown column.
    const GridModel &model() const { return grid()->hasModel() ? grid()->model() : m_none; }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // Children: the header cells, then the data cells row by row.
    int childCount() const override { return (rowCount() + 1) * columnCount(); }
    QAccessibleInterface *child(int index) const override
    {
        const int cols = columnCount();
        if (index < 0 || cols == 0 || index >= childCount())
            return nullptr;
        return cell(index / cols - 1, index % cols);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child || child->parent() != this)
            return -1;
        const QAccessibleTableCellInterface *c =
            const_cast<QAccessibleInterface *>(child)->tableCellInterface();
        return c ? (c->rowIndex() + 1) * columnCount() + c->columnIndex() : -1;
    }
    // Looks only at the header row and the rows in view.
    QAccessibleInterface *childAt(int x, int y) const override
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

    QAccessibleInterface *focusChild() const override
    {
        if (!grid()->hasFocus())
            return nullptr;
        const int column = shownIndex(model(), grid()->currentColumn());
        return column < 0 ? nullptr : cellAt(model().row() - 1, column);
    }

    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override
    {
        if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
            return nullptr;
        return cell(row, column);
    }
    int selectedCellCount() const override { return selectedRowCount() * columnCount(); }
    QList<QAccessibleInterface *> selectedCells() const override
    {
        QList<QAccessibleInterface *> cells;
        for (int row : selectedRows())
            for (int c = 0; c < columnCount(); ++c)
                cells.append(cell(row, c));
        return cells;
    }
    QString columnDescription(int column) const override
    {
        const int col = gridColumn(column);
        return col < 0 ? QString() : cellText(col, 0);
    }
    QString rowDescription(int) const override { return QString(); }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return selectedRows().size(); }
    int columnCount() const override { return static_cast<int>(model().shownColumns().size()); }
    int rowCount() const override { return model().rowCount() - 1; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override
    {
        const int row = model().row() - 1;
        if (row < 0 || row >= rowCount() || model().row() < model().fixedRows())
            return {};
        return {row};
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override { return selectedRows().contains(row); }
    bool selectRow(int row) override
    {
        if (row < 0 || row >= rowCount())
            return false;
        if (!grid()->hasModel())
            return false;
        grid()->model().setRow(row + 1);
        return true;
    }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent *event) override
    {
        if (event->modelChangeType() != QAccessibleTableModelChangeEvent::RowsInserted)
            dropCells();
    }

    int gridColumn(int column) const
    {
        const std::vector<int> &cols = model().shownColumns();
        return column >= 0 && column < static_cast<int>(cols.size()) ? cols[static_cast<std::size_t>(column)]
                                                                     : -1;
    }
    QString cellText(int col, int row) const { return m_relay ? m_relay->text(col, row) : QString(); }
    QAccessibleInterface *cell(int row, int column) const
    {
        if (m_relay && m_relay->generation() != m_generation) {
            dropCells();
            m_generation = m_relay->generation();
        }
        const quint64 key = cellKey(row, column);
        if (const auto found = m_cells.constFind(key); found != m_cells.constEnd())
            return QAccessible::accessibleInterface(*found);
        auto *made = new GridCell(grid(), row, column);
        m_cells.insert(key, QAccessible::registerAccessibleInterface(made));
        return made;
    }

    void renewCell(int row, int column)
    {
        const auto found = m_cells.find(cellKey(row, column));
        if (found == m_cells.end())
            return;
        QAccessible::deleteAccessibleInterface(*found);
        m_cells.erase(found);
    }

private:
    static quint64 cellKey(int row, int column)
    {
        return (quint64(quint32(row + 1)) << 32) | quint32(column);
    }

    void dropCells() const
    {
        for (QAccessible::Id id : std::as_const(m_cells))
            QAccessible::deleteAccessibleInterface(id);
        m_cells.clear();
    }

    QPointer<Relay> m_relay;
    mutable QHash<quint64, QAccessible::Id> m_cells;
    mutable unsigned m_generation = 0;
    GridModel m_none;
};

GridTable *tableOf(StringGrid *grid)
{
    return static_cast<GridTable *>(QAccessible::queryAccessibleInterface(grid));
}

void renewCell(StringGrid *grid, int row, int column)
{
    tableOf(grid)->renewCell(row, column);
}

bool GridCell::isValid() const
{
    return m_grid && m_row < tableOf(m_grid)->rowCount() && gridColumn() >= 0;
}

int GridCell::gridColumn() const
{
    return m_grid ? tableOf(m_grid)->gridColumn(m_column) : -1;
}

QString GridCell::text(QAccessible::Text t) const
{
    if (t != QAccessible::Name || !isValid())
        return QString();
    return tableOf(m_grid)->cellText(gridColumn(), m_row + 1);
}

QRect GridCell::rect() const
{
    if (!isValid())
        return QRect();
    const QRect r = m_grid->cellRect(gridColumn(), m_row + 1);
    if (r.isEmpty())
        return QRect();
    return QRect(m_grid->viewport()->mapToGlobal(r.topLeft()), r.size());
}

QAccessible::State GridCell::state() const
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
    s.invisible = rect().isEmpty();
    return s;
}

QList<QAccessibleInterface *> GridCell::columnHeaderCells() const
{
    if (m_row < 0 || !isValid())
        return {};
    return {tableOf(m_grid)->cell(-1, m_column)};
}

QAccessibleInterface *gridFactory(const QString &, QObject *object)
{
    auto *grid = qobject_cast<StringGrid *>(object);
    Relay *relay = grid ? grid->findChild<Relay *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    return relay ? new GridTable(grid, relay) : nullptr;
}

} // namespace

void GridAccessibility::install(StringGrid *grid, const QString &name, CellText text)
{
    grid->setAccessibleName(name);
    new Relay(grid, std::move(text));
    // An interface made for the grid before it had a relay is not a table.
    answerWithFactory<gridFactory, GridTable>(grid);
}

void GridAccessibility::setClient(Client c)
{
    client() = c;
}

#include "StringGridAccessible.moc"
