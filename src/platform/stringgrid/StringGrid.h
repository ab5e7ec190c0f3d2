#pragma once
// A grid widget that draws a GridModel. It paints nothing of its own inside the
// cells: every visible cell goes through onDrawCell. Rows are selected whole,
// without any highlight or focus rectangle; the first fixedRows() rows stay at
// the top while the rest scroll by whole rows; columns scroll by pixels.
//
// Cell rectangles are in viewport pixels. A cell's rect is QRect(left, top,
// width, height): its exclusive right and bottom edges are left + width and
// top + height (QRect::right() and bottom() are inclusive, one less).
//
// Painting order and overflow: cells are painted row by row from the top (the
// fixed rows first, they are at the top), each row from left to right, so a
// cell may draw a little below or right of its rect and the next cell paints
// over it. Every repainted area is first cleared to the grid's colour
// (setColor; like a window system's erase), and so is everything outside the
// cells. The painter is clipped to the area being repainted; a cell painter
// must not widen the clip.
//
// Cells that cover their rects (setCellsCoverTheirRects): the cell painter
// promises that a cell sets every pixel of its rect and draws outside it only
// below, into the row underneath. A cell then hides whatever the row above it
// overflowed, so a repaint paints only the rows that reach into the area, a
// scroll repaints only the rows that came into view, and only what lies
// outside the cells is cleared to that colour.
//
// Redraw suspension: between suspendRedraw() and the matching resumeRedraw()
// nothing is painted, whatever changes. Resuming paints nothing by itself;
// invalidate() (everything) or invalidateFrom() (only rows from a given row on
// changed their content) then schedules one repaint.
//
// Errors: onDrawCell, onDblClick and onMouseUp run through runCallback, which
// the owner sets to its own error handling (the window: the application's
// error box). A callback that fails there ends that repaint.
//
// The current cell: one row and one shown column, which the keyboard and the
// mouse move (Left and Right among the shown columns, the other keys and a
// click select the row they move it to) and which looks like every other
// cell. Each such move emits currentCellMoved. A row selected through the
// model moves the current row with it, silently, except while the current
// row is held (holdCurrentRow, or CurrentRowHold in RedrawSuspension.h: a tick's
// auto scroll): then
// only the selection moves, and the keys go on from where the person was.
// Without a current row of its own (at first, and once the rows that held it
// are gone: a clear, a rebuild) the current row is the selected one, until a
// key, a click, a selection or the focus coming to the grid sets it.
//
// The way to the screen: on X11 a vertical scroll within the viewport is one
// copy in the X server's window and one put of the rows that came into view
// (X11Viewport); everything else, and every other platform, goes through
// Qt's backing store. ZELVO_X11_VIEWPORT=0 keeps X11 on Qt's path as well.
//
// Lifetime: the grid observes its model. Either may go first: a model that is
// destroyed tells the grid, which from then on shows an empty grid.

#include "platform/stringgrid/GridModel.h"

#include <QAbstractScrollArea>
#include <QColor>

#include <functional>
#include <memory>
#include <vector>

class QPainter;
class X11Viewport;

class StringGrid : public QAbstractScrollArea, public GridObserver {
    Q_OBJECT

public:
    using DrawCellHandler = std::function<void(QPainter &, int col, int row, const QRect &rect)>;
    using MouseUpHandler = std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, QPoint)>;
    // Runs one callback and tells whether it succeeded; whatever it throws
    // is the runner's to report.
    using CallbackRunner = std::function<bool(const std::function<void()> &)>;

    // The grid observes the model from now on (see Lifetime above).
    explicit StringGrid(GridModel &model, QWidget *parent = nullptr);
    ~StringGrid() override;

    // Called for every cell that is painted.
    DrawCellHandler onDrawCell;
    // A double click of the left button anywhere on the grid.
    std::function<void()> onDblClick;
    // Any button released on the grid (position in viewport pixels); after a
    // column drag the new width is already applied.
    MouseUpHandler onMouseUp;
    // Without a runner the callbacks run as they are and must not throw.
    CallbackRunner runCallback;

    // The model drawn; model() only while hasModel() (until the model goes).
    bool hasModel() const { return m_model != nullptr; }
    GridModel &model() const { return *m_model; }

    // Width within which a press near a column's right edge in a fixed row
    // starts sizing it: edgeGrabLeft pixels inside the column and edgeGrabRight
    // pixels beyond its exclusive right edge.
    static constexpr int edgeGrabLeft = 3;
    static constexpr int edgeGrabRight = 4;
    static constexpr int minDragWidth = 2;

    // Colour of everything that is not a cell; white by default.
    void setColor(const QColor &color);

    void setCellsCoverTheirRects(bool cover);

    // First non-fixed row shown; it never goes past the row that leaves the
    // last row fully visible at the bottom.
    int topRow() const;
    void setTopRow(int row);
    // Non-fixed rows that are fully visible (at most those from topRow() on).
    int visibleRowCount() const;
    // The current cell's column: a shown one (0 while none is).
    int currentColumn() const { return m_currentCol; }
    // The current cell's row: the one a key or a click moved it to, or the
    // selected row while there is none.
    int currentRow() const;

    // Where a cell is painted, in viewport pixels (possibly beyond the
    // viewport's bottom or sides); empty for a hidden column, a row scrolled
    // off above, or an index out of range.
    QRect cellRect(int col, int row) const;

    // Holds are counted: the current row stays until as many releases.
    void holdCurrentRow() { ++m_currentHeld; }
    void releaseCurrentRow() { --m_currentHeld; }

    void suspendRedraw();
    void resumeRedraw();
    // Repaints everything (once, later). While suspended it is only noted.
    void invalidate();
    // Repaints what changed since the last repaint, on the promise that only
    // rows from `row` on have new content: a vertical scroll moves the painted
    // pixels and only the rows that came into view are painted again. Changes
    // of widths, fixed rows or colour still repaint everything.
    void invalidateFrom(int row);

    void gridShapeChanged() override;
    void gridRowSelected(int row) override;
    void gridModelDestroyed() override;

signals:
    // A key or a click moved the current cell (End on the last row too) from
    // (fromCol, fromRow); the new one is (currentColumn(), model().row()).
    void currentCellMoved(int fromCol, int fromRow);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    static constexpr int rowHeight = GridModel::DefaultRowHeight;

    int fixedHeight() const { return m_fixedRows * rowHeight; }
    // Non-fixed rows that fit fully, at least 1: the page of PageUp/PageDown.
    int pageRows() const;
    int maxTopRow() const;
    // Rows in display order: 0 .. fixedRows-1, then topRow() on.
    int displayCount() const;
    int rowOfDisplay(int display) const;
    int displayTop(int row) const;
    int rowAt(int y) const;
    int colLeft(int col) const;
    // First column whose right edge lies beyond content x (colCount if none).
    int colFrom(int x) const;
    // The column whose right edge a press at viewport x grabs, or -1.
    int sizingColumnAt(QPoint pos) const;

    void takeShape();
    void updateScrollBars();
    void paintArea(QPainter &painter, const QRect &area);
    void clearOutsideCells(QPainter &painter, const QRect &area);
    void flush();
    // Asks Qt to repaint `area` of the viewport.
    void repaintLater(const QRect &area);
    // The scroll of flush() on the X11 viewport: what was painted moved by dy
    // and `area` painted again, both without Qt's backing store.
    void scrollNatively(const QRect &scrolled, int dy, const QRegion &area);
    // The slider's move on the X11 path: `moved` of the bar painted into the
    // window's store as a repaint would, and put from there to the screen.
    bool paintSliderNatively(QWidget &bar, const QRegion &moved);
    void selectRow(int row);
    // Moves the current cell as a key or a click does, and says so.
    void moveCurrent(int col, int row);
    // Row as the current row if it is a data row (none otherwise).
    void takeCurrentRow(int row);
    // The shown column `step` columns away from the current one, or -1.
    int shownColumnBeside(int step) const;
    void scrollToColumn(int col);
    void updateHoverCursor(QPoint pos);
    // Runs a callback through runCallback; false if it failed.
    bool run(const std::function<void()> &call) const;

    GridModel *m_model; // null once the model is gone
    QColor m_color{Qt::white};
    bool m_cellsCover = false;

    // The shape as last taken from the model; colRight[c] is the exclusive
    // right edge of column c in content pixels (hidden columns add nothing).
    std::vector<int> m_widths;
    std::vector<int> m_colRight;
    int m_rowCount = 0;
    int m_fixedRows = 0;
    int m_currentCol = 0;
    int m_currentRow = -1; // -1: none, the selected row stands for it
    int m_currentHeld = 0;

    // What must be repainted since the last flush.
    int m_suspended = 0;
    bool m_fullDirty = true;
    int m_dirtyFromRow;
    int m_scrolledRows = 0;

    // The X11 viewport, if the platform has it. Qt's store is stale for the
    // viewport once it has scrolled, so Qt is never let scroll it; and while
    // Qt has a repaint to do, which may be of stale pixels on the screen,
    // nothing is moved.
    std::unique_ptr<X11Viewport> m_x11;
    bool m_scrollingNatively = false; // within scrollNatively()
    bool m_qtPaintPending = true;

    // Column sizing by drag.
    int m_sizingCol = -1;
    int m_sizingOffset = 0;
};
