#include "platform/stringgrid/GridModel.h"

#include <algorithm>

GridModel::GridModel() : m_colWidths(1, DefaultColWidth) {}

GridModel::~GridModel()
{
    if (m_observer)
        m_observer->gridModelDestroyed();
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
    colCountChanged(old, count);
    shapeChanged();
}

void GridModel::setRowCount(int count)
{
    count = std::max(count, 1);
    const int old = m_rowCount;
    if (count == old)
        return;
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
    if (m_observer)
        m_observer->gridRowSelected(row);
}

void GridModel::setColWidth(int col, int width)
{
    if (col < 0 || col >= colCount())
        throw GridError(indexOutOfRange());
    int &w = m_colWidths[static_cast<std::size_t>(col)];
    if (w == width)
        return;
    w = width;
    shapeChanged();
}

void GridModel::shapeChanged()
{
    if (m_observer)
        m_observer->gridShapeChanged();
}
