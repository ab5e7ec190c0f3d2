#pragma once
// The parts behind StringGridAccessible.h, one role to a file:
//   Relay  announces what a change of the model did to the table
//          (StringGridAccessible.cpp, with install())
//   Table  the grid as a table: its children, selection and columns
//          (StringGridAccessibleTable.cpp)
//   Cell   a cell or, in row -1, a column header (StringGridAccessibleCell.cpp)
// Only those three files include this header.

#include "platform/stringgrid/GridModel.h"
#include "platform/stringgrid/StringGridAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QObject>
#include <QPointer>

#include <vector>

class StringGrid;

namespace GridAccessibility {

Client &client();

// Column col's place among the shown columns (the table's column); -1 while
// it is hidden.
int shownIndex(const GridModel &model, int col);

// Observes the grid's model beside the grid and, while a tool listens, tells
// it what a change did to the table. Goes with its grid (a child of it).
class Relay : public QObject, public GridObserver {
    Q_OBJECT

public:
    Relay(StringGrid *grid, CellText text);
    ~Relay() override;

    QString text(int col, int row) const { return m_text(col, row); }
    // Changes with every change that may leave a made cell standing for
    // another one (a change of the shown columns, rows removed, anything
    // while no tool listened).
    unsigned generation() const { return m_generation; }

    void gridShapeChanged() override;
    // Nothing is announced: a tool that asked would find no model to read.
    void gridModelDestroyed() override;
    void gridRowSelected(int) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void announceCurrentCell(int fromCol, int fromRow);
    void announceChild(QAccessible::Event type, int child);
    void announceShape();

    StringGrid *m_grid;
    GridModel *m_model; // null once the model is gone
    CellText m_text;
    unsigned m_generation = 0;
    bool m_known = false;
    int m_rows = 0;
    // The cell the focus was last announced on (grid row, table column).
    int m_focusRow = -1;
    int m_focusColumn = -1;
    // The shown columns as the tool last heard of them.
    std::vector<int> m_cols;
};

// One cell; row -1 is the column header. Made on request, kept by the table.
class Cell : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    Cell(StringGrid *grid, int row, int column) : m_grid(grid), m_row(row), m_column(column) {}

    bool isValid() const override;
    QObject *object() const override { return nullptr; }
    QWindow *window() const override;
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_grid); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType t) override;

    bool isSelected() const override;
    // The grid's current cell while the grid has the focus.
    bool isFocused() const;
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

// The grid as a table. Its children are the header cells, then one row of
// cells for each row that the grid's height shows (those in view, and next to
// them the rows up to that number): a tool that walks the children (a screen
// reader's review of the window) reads what is on screen, however many rows
// the table holds. A row in view keeps its child index while the rows scroll
// (the index is counted from the row, modulo the rows shown), so that the
// index a tool turns into a row and a column still names the same row after
// a tick's scroll. Every other data cell has an index of its own, from
// AnyRowIndex on, row by row: the current cell, scrolled away while auto
// scroll shows the newest rows, still has its place. Cells are made when
// asked for and dropped when a change may have moved what they stand for.
class Table : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    Table(StringGrid *grid, Relay *relay);
    ~Table() override;

    StringGrid *grid() const;
    // Once the grid's model is gone, an empty one: no rows, no shown column.
    const GridModel &model() const;

    void *interface_cast(QAccessible::InterfaceType t) override;

    static constexpr int AnyRowIndex = 1 << 24;

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    // The child index of the cell at (row, column), row -1 the header; -1
    // past the indices an int holds.
    int indexOfCell(int row, int column) const;
    // Looks only at the header row and the rows in view.
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface *> selectedCells() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int) const override { return QString(); }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override;
    int columnCount() const override;
    int rowCount() const override;
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override;
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent *event) override;

    // The grid column of table column `column`, or -1.
    int gridColumn(int column) const;
    QString cellText(int col, int row) const;
    // The cell at (row, column), made if it was not; row -1 is the header.
    QAccessibleInterface *cell(int row, int column) const;
    // Drops the cell made at (row, column), so that the next ask makes it
    // anew under another id.
    void renewCell(int row, int column);

private:
    static quint64 cellKey(int row, int column);
    void dropCells() const;
    // How many rows have a child slot, and the first of them (a table row).
    int slotCount() const;
    int firstSlotRow(int slotRows) const;

    QPointer<Relay> m_relay;
    mutable QHash<quint64, QAccessible::Id> m_cells;
    mutable unsigned m_generation = 0;
    GridModel m_none;
};

// The grid's accessible table; null while the interface that answers for the
// grid is none of ours (a grid that install() was not given).
Table *tableOf(StringGrid *grid);

} // namespace GridAccessibility
