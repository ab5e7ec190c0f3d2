/*
 * Keeps the grid's shape consistent and passes changes on in a fixed order: the fields are updated
 * first, then the subclass hook for a changed count runs, and only then are the observers told.
 * Rejected arguments throw GridError before anything is written. Observers may come and go while
 * being told, because tellObservers walks the list by index and a removal only blanks its entry
 * until the outermost round ends.
 */
#include "platform/stringgrid/GridModel.h"

#include <algorithm>

GridModel::GridModel() : m_colWidths(1, DefaultColWidth), m_shownColumns{0} {}

GridModel::~GridModel()
{
    tellObservers([](GridObserver *observer) { observer->gridModelDestroyed(); });
}

void GridModel::addObserver(GridObserver *observer)
{
    // An observer removed during a round leaves a null entry behind, so adding it again in that
    // round appends it at the end.
    if (observer && std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void GridModel::removeObserver(GridObserver *observer)
{
    const auto found = std::find(m_observers.begin(), m_observers.end(), observer);
    if (found == m_observers.end())
        return;
    // While the observers are being told, the list keeps its length.
    if (m_telling > 0) {
        *found = nullptr;
        m_removedWhileTelling = true;
    } else {
        m_observers.erase(found);
    }
}

// No copy of the list: this runs for every appended row. An observer that is
// removed meanwhile is skipped, one that is added waits for the next change.
template <typename Tell> void GridModel::tellObservers(Tell tell)
{
    // Counts nested rounds, and counts back down even when an observer throws. Only the outermost
    // round erases the null entries: erasing in an inner one would shift the indexes an outer loop
    // still uses.
    struct Telling {
        GridModel &model;
        explicit Telling(GridModel &m) : model(m) { ++model.m_telling; }
        ~Telling()
        {
            if (--model.m_telling == 0 && model.m_removedWhileTelling) {
                std::erase(model.m_observers, nullptr);
                model.m_removedWhileTelling = false;
            }
        }
    } telling(*this);
    const std::size_t count = m_observers.size();
    for (std::size_t i = 0; i < count; ++i)
        if (GridObserver *observer = m_observers[i])
            tell(observer);
}

int GridModel::colWidth(int col) const
{
    if (col < 0 || col >= colCount())
        throw GridError(indexOutOfRange());
    return m_colWidths[static_cast<std::size_t>(col)];
}

void GridModel::checkCell(int col, int row) const
{
    if (col < 0 || col >= colCount() || row < 0 || row >= m_rowCount)
        throw GridError(indexOutOfRange());
}

void GridModel::setColCount(int count)
{
    count = std::max(count, 1);
    const int old = colCount();
    if (count == old)
        return;
    m_colWidths.resize(static_cast<std::size_t>(count), DefaultColWidth);
    takeShownColumns();
    colCountChanged(old, count);
    shapeChanged();
}

void GridModel::setRowCount(int count)
{
    count = std::max(count, 1);
    const int old = m_rowCount;
    if (count == old)
        return;
    // With 5 rows, 2 of them fixed and row 4 selected, a count of 2 leaves 1 fixed row and moves
    // the selection to row 1.
    if (count <= m_fixedRows)
        m_fixedRows = count - 1;
    m_rowCount = count;
    m_row = std::clamp(m_row, std::min(m_fixedRows, count - 1), count - 1);
    rowCountChanged(old, count);
    shapeChanged();
}

void GridModel::setFixedRows(int count)
{
    if (count < 0 || count >= m_rowCount)
        throw GridError("Fixed row count must be less than row count");
    if (count == m_fixedRows)
        return;
    m_fixedRows = count;
    // The selection never rests on a header row.
    m_row = std::max(m_row, m_fixedRows);
    shapeChanged();
}

void GridModel::setRow(int row)
{
    if (row < 0 || row >= m_rowCount)
        throw GridError(indexOutOfRange());
    m_row = row;
    // Selecting the same row again still tells the observers, so a row scrolled out of sight can
    // be brought back.
    tellObservers([row](GridObserver *observer) { observer->gridRowSelected(row); });
}

void GridModel::setColWidth(int col, int width)
{
    if (col < 0 || col >= colCount())
        throw GridError(indexOutOfRange());
    int &w = m_colWidths[static_cast<std::size_t>(col)];
    if (w == width)
        return;
    // Read before the write, since w refers to the stored width. Going from 64 to 100 keeps the
    // list of shown columns, going from 64 to 0 rebuilds it.
    const bool wasShown = w > 0;
    w = width;
    if (wasShown != isShown(col))
        takeShownColumns();
    shapeChanged();
}

void GridModel::takeShownColumns()
{
    m_shownColumns.clear();
    for (int c = 0; c < colCount(); ++c)
        if (isShown(c))
            m_shownColumns.push_back(c);
}

void GridModel::shapeChanged()
{
    tellObservers([](GridObserver *observer) { observer->gridShapeChanged(); });
}
