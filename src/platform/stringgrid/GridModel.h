#pragma once
// The string grid's shape, without any toolkit: column and row counts, fixed
// (header) rows, the selected row and the column widths. The widget that draws
// a grid observes one of these, and so may others (the grid's accessible
// table); the content of the cells belongs to subclasses.
//
// A column is shown when its width is above 0: the width is the only fact,
// and isShown() and shownColumns() are the one place that reads it so.

#include <stdexcept>
#include <string>
#include <vector>

class GridError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Told about every change the widget must follow, and when the model goes:
// after gridModelDestroyed() the observer must not touch the model again.
// Observers are told in the order they were added.
class GridObserver {
public:
    virtual ~GridObserver() = default;
    virtual void gridShapeChanged() = 0;       // counts, fixed rows or widths
    virtual void gridRowSelected(int row) = 0; // Row was set: bring it into view
    virtual void gridModelDestroyed() = 0;     // called from ~GridModel
};

class GridModel {
public:
    static constexpr int DefaultColWidth = 64;
    static constexpr int DefaultRowHeight = 18;

    GridModel();
    // Tells the observers, so that either side may be destroyed first.
    virtual ~GridModel();
    GridModel(const GridModel &) = delete;
    GridModel &operator=(const GridModel &) = delete;

    int colCount() const { return static_cast<int>(m_colWidths.size()); }
    int rowCount() const { return m_rowCount; }
    int fixedRows() const { return m_fixedRows; }
    int row() const { return m_row; }
    int colWidth(int col) const;
    // Fails outside 0 .. colCount() - 1, as colWidth does.
    bool isShown(int col) const { return colWidth(col) > 0; }
    // The shown columns in order; kept up to date, not counted on each call.
    const std::vector<int> &shownColumns() const { return m_shownColumns; }

    // A count below 1 becomes 1. A row count not above the fixed rows first
    // lowers the fixed rows to count - 1. Kept columns keep their widths;
    // added ones get DefaultColWidth.
    void setColCount(int count);
    void setRowCount(int count);
    // Fails unless 0 <= count < rowCount().
    void setFixedRows(int count);
    // Fails outside 0 .. rowCount() - 1; tells the observers to show the row.
    void setRow(int row);
    // Fails outside 0 .. colCount() - 1. A width of 0 or less hides the column.
    void setColWidth(int col, int width);

    // An observer that goes before the model removes itself. Adding one twice
    // or removing one that was not added changes nothing.
    void addObserver(GridObserver *observer);
    void removeObserver(GridObserver *observer);
    // In the order they were added (read it outside the observers' calls).
    const std::vector<GridObserver *> &observers() const { return m_observers; }

    static const char *indexOutOfRange() { return "Grid index out of range"; }

protected:
    void checkCell(int col, int row) const;
    // Called after the row count changed, with the old and the new count.
    virtual void rowCountChanged(int /*oldCount*/, int /*newCount*/) {}
    // Called after the column count changed.
    virtual void colCountChanged(int /*oldCount*/, int /*newCount*/) {}

private:
    void shapeChanged();
    void takeShownColumns();
    template <typename Tell> void tellObservers(Tell tell);

    std::vector<int> m_colWidths;
    std::vector<int> m_shownColumns;
    int m_rowCount = 1;
    int m_fixedRows = 0;
    int m_row = 0;
    std::vector<GridObserver *> m_observers; // null: removed while being told
    int m_telling = 0;
    bool m_removedWhileTelling = false;
};
