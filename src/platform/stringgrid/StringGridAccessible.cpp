#include "platform/stringgrid/StringGridAccessible.h"

#include "platform/forms/AccessibleFactory.h"
#include "platform/stringgrid/StringGrid.h"
#include "platform/stringgrid/StringGridAccessibleParts.h"

#include <algorithm>
#include <utility>

namespace GridAccessibility {

Client &client()
{
    static Client c{QAccessible::isActive, QAccessible::updateAccessibility};
    return c;
}

int shownIndex(const GridModel &model, int col)
{
    const std::vector<int> &cols = model.shownColumns();
    const auto found = std::find(cols.begin(), cols.end(), col);
    return found == cols.end() ? -1 : static_cast<int>(found - cols.begin());
}

Table *tableOf(StringGrid *grid)
{
    return dynamic_cast<Table *>(QAccessible::queryAccessibleInterface(grid));
}

Relay::Relay(StringGrid *grid, CellText text)
    : QObject(grid), m_grid(grid), m_model(&grid->model()), m_text(std::move(text))
{
    m_model->addObserver(this);
    connect(grid, &StringGrid::currentCellMoved, this, &Relay::announceCurrentCell);
    grid->installEventFilter(this);
}

Relay::~Relay()
{
    if (m_model)
        m_model->removeObserver(this);
}

void Relay::gridShapeChanged()
{
    if (!client().active()) {
        ++m_generation;
        m_known = false;
        return;
    }
    announceShape();
}

void Relay::gridModelDestroyed()
{
    m_model = nullptr;
    ++m_generation;
}

void Relay::gridRowSelected(int)
{
    if (client().active()) {
        QAccessibleEvent event(m_grid, QAccessible::SelectionWithin);
        client().announce(&event);
    }
}

// The grid's focus event (the whole table) comes after its focus-in event;
// the current cell's follows it, so that a tool that comes back to the table
// hears where it is.
bool Relay::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && client().active())
        QMetaObject::invokeMethod(
            this, [this] { announceCurrentCell(m_grid->currentColumn(), m_grid->currentRow()); },
            Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}

// What an item view sends when a person moves its current cell: the
// selection's change, then the focus on the cell (by its index in the table).
// The current cell is the grid's, which a tick's auto scroll does not move:
// the tool hears of every move, and each key goes on from the cell it heard.
void Relay::announceCurrentCell(int /*fromCol*/, int fromRow)
{
    Table *table = tableOf(m_grid);
    if (!m_model || !table || !m_grid->hasFocus() || !client().active())
        return;
    const int focus = shownIndex(*m_model, m_grid->currentColumn());
    const int row = m_grid->currentRow();
    if (focus < 0 || row < 1 || row >= m_model->rowCount())
        return;
    if (row != fromRow) {
        if (fromRow >= 1 && fromRow < m_model->rowCount())
            announceChild(QAccessible::SelectionRemove, table->indexOfCell(fromRow - 1, 0));
        announceChild(QAccessible::SelectionAdd, table->indexOfCell(row - 1, 0));
    }
    // A tool says nothing when the focus goes to the cell it already has
    // (End on the newest row). Under a new id the cell is heard again.
    if (row == m_focusRow && focus == m_focusColumn)
        table->renewCell(row - 1, focus);
    m_focusRow = row;
    m_focusColumn = focus;
    announceChild(QAccessible::Focus, table->indexOfCell(row - 1, focus));
}

void Relay::announceChild(QAccessible::Event type, int child)
{
    QAccessibleEvent event(m_grid, type);
    event.setChild(child);
    client().announce(&event);
}

void Relay::announceShape()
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

namespace {

QAccessibleInterface *gridFactory(const QString &, QObject *object)
{
    auto *grid = qobject_cast<StringGrid *>(object);
    Relay *relay = grid ? grid->findChild<Relay *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    return relay ? new Table(grid, relay) : nullptr;
}

} // namespace

void install(StringGrid *grid, const QString &name, CellText text)
{
    grid->setAccessibleName(name);
    new Relay(grid, std::move(text));
    // An interface made for the grid before it had a relay is not a table.
    answerWithFactory<gridFactory, Table>(grid);
}

void setClient(Client c)
{
    client() = c;
}

} // namespace GridAccessibility
