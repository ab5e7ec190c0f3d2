#include "platform/stringgrid/StringGrid.h"

#include "platform/stringgrid/FlatScrollBarStyle.h"
#include "platform/stringgrid/SteadyScrollBar.h"
#include "platform/stringgrid/X11Viewport.h"

#include <QBackingStore>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QScrollBar>
#include <QWindow>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int noDirtyRow = INT_MAX;
constexpr int horizontalStep = 20;

} // namespace

bool StringGrid::run(const std::function<void()> &call) const
{
    if (runCallback)
        return runCallback(call);
    call();
    return true;
}

StringGrid::StringGrid(GridModel &model, QWidget *parent)
    : QAbstractScrollArea(parent), m_model(&model), m_dirtyFromRow(noDirtyRow)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollBar(new SteadyScrollBar(Qt::Vertical));
    auto *flat = new FlatScrollBarStyle;
    flat->setParent(this);
    for (QScrollBar *bar : {verticalScrollBar(), horizontalScrollBar()}) {
        bar->setStyle(flat);
        // The flat style fills the whole bar first: nothing beneath it need be painted.
        bar->setAttribute(Qt::WA_OpaquePaintEvent);
    }
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The paint event clears what it repaints itself; being opaque also lets
    // a vertical scroll move the painted pixels instead of repainting them.
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setMouseTracking(true);
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(horizontalStep);

#ifdef ZELVO_X11_VIEWPORT
    m_x11 = X11Viewport::create(*viewport(), [this](const QRegion &exposed) {
        for (const QRect &area : exposed)
            repaintLater(area);
    });
    if (m_x11)
        static_cast<SteadyScrollBar *>(verticalScrollBar())->paintMovedSlider = [this](const QRegion &moved) {
            return paintSliderNatively(*verticalScrollBar(), moved);
        };
#endif

    m_model->addObserver(this);
    takeShape();
    updateScrollBars();
}

StringGrid::~StringGrid()
{
    if (m_model)
        m_model->removeObserver(this);
}

void StringGrid::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    m_fullDirty = true;
    flush();
}

void StringGrid::setCellsCoverTheirRects(bool cover)
{
    if (cover == m_cellsCover)
        return;
    m_cellsCover = cover;
    m_fullDirty = true;
    flush();
}

// --- Geometry ---------------------------------------------------------------

int StringGrid::pageRows() const
{
    return std::max(1, (viewport()->height() - fixedHeight()) / rowHeight);
}

int StringGrid::maxTopRow() const
{
    return std::max(m_fixedRows, m_rowCount - pageRows());
}

int StringGrid::topRow() const
{
    return m_fixedRows + verticalScrollBar()->value();
}

void StringGrid::setTopRow(int row)
{
    verticalScrollBar()->setValue(std::clamp(row, m_fixedRows, maxTopRow()) - m_fixedRows);
}

int StringGrid::visibleRowCount() const
{
    const int fit = std::max(0, (viewport()->height() - fixedHeight()) / rowHeight);
    return std::min(fit, m_rowCount - topRow());
}

int StringGrid::displayCount() const
{
    return m_fixedRows + m_rowCount - topRow();
}

int StringGrid::rowOfDisplay(int display) const
{
    return display < m_fixedRows ? display : topRow() + display - m_fixedRows;
}

int StringGrid::displayTop(int row) const
{
    if (row < m_fixedRows)
        return row * rowHeight;
    return (m_fixedRows + row - topRow()) * rowHeight;
}

int StringGrid::rowAt(int y) const
{
    if (y < 0)
        return -1;
    const int display = y / rowHeight;
    return display < displayCount() ? rowOfDisplay(display) : -1;
}

int StringGrid::colLeft(int col) const
{
    return m_colRight[static_cast<std::size_t>(col)] - std::max(0, m_widths[static_cast<std::size_t>(col)]);
}

int StringGrid::colFrom(int x) const
{
    return static_cast<int>(std::upper_bound(m_colRight.begin(), m_colRight.end(), x) - m_colRight.begin());
}

QRect StringGrid::cellRect(int col, int row) const
{
    if (col < 0 || col >= static_cast<int>(m_widths.size()) || row < 0 || row >= m_rowCount)
        return {};
    const int width = m_widths[static_cast<std::size_t>(col)];
    if (width <= 0 || (row >= m_fixedRows && row < topRow()))
        return {};
    return {colLeft(col) - horizontalScrollBar()->value(), displayTop(row), width, rowHeight};
}

int StringGrid::sizingColumnAt(QPoint pos) const
{
    if (m_fixedRows < 1 || pos.y() < 0 || pos.y() >= fixedHeight())
        return -1;
    const int x = pos.x() + horizontalScrollBar()->value();
    int best = -1;
    int bestDistance = INT_MAX;
    for (std::size_t c = 0; c < m_widths.size(); ++c) {
        if (m_widths[c] <= 0)
            continue;
        // The edge lies between pixel edge - 1 (the column's last) and edge.
        const int edge = m_colRight[c];
        if (x < edge - edgeGrabLeft || x >= edge + edgeGrabRight)
            continue;
        const int distance = x < edge ? edge - 1 - x : x - edge;
        if (distance <= bestDistance) {
            best = static_cast<int>(c);
            bestDistance = distance;
        }
    }
    return best;
}

// --- Following the model ------------------------------------------------------

void StringGrid::takeShape()
{
    const int cols = m_model ? m_model->colCount() : 0;
    bool widthsChanged = cols != static_cast<int>(m_widths.size());
    m_widths.resize(static_cast<std::size_t>(cols));
    m_colRight.resize(static_cast<std::size_t>(cols));
    int right = 0;
    for (int c = 0; c < cols; ++c) {
        const int width = m_model->colWidth(c);
        int &known = m_widths[static_cast<std::size_t>(c)];
        widthsChanged = widthsChanged || known != width;
        known = width;
        right += std::max(0, width);
        m_colRight[static_cast<std::size_t>(c)] = right;
    }
    const int fixedRows = m_model ? m_model->fixedRows() : 0;
    const int rowCount = m_model ? m_model->rowCount() : 0;
    if (widthsChanged || m_fixedRows != fixedRows)
        m_fullDirty = true;
    if (m_rowCount != rowCount)
        m_dirtyFromRow = std::min({m_dirtyFromRow, m_rowCount, rowCount});
    m_fixedRows = fixedRows;
    m_rowCount = rowCount;
    if (m_currentRow >= rowCount)
        m_currentRow = -1;
    // A current column that went or was hidden gives way to the first shown one.
    if (m_currentCol >= cols || m_widths[static_cast<std::size_t>(m_currentCol)] <= 0) {
        const auto shown = std::find_if(m_widths.begin(), m_widths.end(), [](int w) { return w > 0; });
        m_currentCol = shown == m_widths.end() ? 0 : static_cast<int>(shown - m_widths.begin());
    }
}

void StringGrid::updateScrollBars()
{
    QScrollBar *vertical = verticalScrollBar();
    vertical->setPageStep(pageRows());
    vertical->setRange(0, maxTopRow() - m_fixedRows);

    const int width = viewport()->width();
    const int total = m_colRight.empty() ? 0 : m_colRight.back();
    QScrollBar *horizontal = horizontalScrollBar();
    horizontal->setPageStep(std::max(1, width));
    horizontal->setRange(0, std::max(0, total - width));
}

void StringGrid::gridShapeChanged()
{
    takeShape();
    updateScrollBars();
    flush();
}

void StringGrid::gridModelDestroyed()
{
    m_model = nullptr;
    m_sizingCol = -1;
    gridShapeChanged();
}

void StringGrid::gridRowSelected(int row)
{
    if (m_currentHeld == 0)
        takeCurrentRow(row);
    if (row < m_fixedRows)
        return;
    const int top = topRow();
    if (row < top)
        setTopRow(row);
    else if (row >= top + pageRows())
        setTopRow(row - pageRows() + 1);
}

// --- Repainting ---------------------------------------------------------------

void StringGrid::suspendRedraw()
{
    ++m_suspended;
}

void StringGrid::resumeRedraw()
{
    if (m_suspended > 0)
        --m_suspended;
}

void StringGrid::invalidate()
{
    m_fullDirty = true;
    flush();
}

void StringGrid::invalidateFrom(int row)
{
    m_dirtyFromRow = std::min(m_dirtyFromRow, std::max(0, row));
    flush();
}

void StringGrid::scrollContentsBy(int dx, int dy)
{
    if (dx != 0)
        m_fullDirty = true;
    m_scrolledRows -= dy;
    flush();
}

void StringGrid::resizeEvent(QResizeEvent *)
{
    // Qt repaints a resized viewport whole; nothing painted before can be moved.
    m_fullDirty = true;
    updateScrollBars();
    flush();
}

// Turns what changed since the last flush into update requests. The pixels on
// screen show the grid as it was at the last flush, moved by m_scrolledRows.
void StringGrid::flush()
{
    if (m_suspended > 0)
        return;
    QWidget *port = viewport();
    const int width = port->width();
    const int height = port->height();
    if (m_fullDirty) {
        repaintLater(port->rect());
    } else {
        QRegion dirty;
        if (m_dirtyFromRow != noDirtyRow) {
            const int y = m_dirtyFromRow < m_fixedRows || m_dirtyFromRow >= topRow()
                              ? displayTop(m_dirtyFromRow)
                              : fixedHeight();
            if (y < height)
                dirty = QRect(0, y, width, height - y);
        }
        if (m_scrolledRows != 0) {
            const QRect area(0, fixedHeight(), width, height - fixedHeight());
            const int dy = -m_scrolledRows * rowHeight;
            // The strip that comes into view. The row where the old first row
            // lands still shows, beneath its own drawing, the overflow of the
            // row that was above it then, unless cells hide that.
            QRegion uncovered = QRegion(area) - area.translated(0, dy);
            if (!m_cellsCover)
                uncovered += QRect(0, area.top() + std::max(0, dy), width, rowHeight);
            if (std::abs(dy) >= area.height()) {
                dirty += area;
            } else if (m_x11 && m_x11->ready() && !m_qtPaintPending) {
                scrollNatively(area, dy, dirty + uncovered);
                dirty = QRegion();
            } else if (m_x11) {
                dirty += area;
            } else {
                // Qt repaints the strip that came into view itself.
                port->scroll(0, dy, area);
                dirty += uncovered - (QRegion(area) - area.translated(0, dy));
            }
        }
        for (const QRect &rect : dirty)
            repaintLater(rect);
    }
    m_fullDirty = false;
    m_scrolledRows = 0;
    m_dirtyFromRow = noDirtyRow;
}

void StringGrid::repaintLater(const QRect &area)
{
    viewport()->update(area);
    if (m_x11)
        m_qtPaintPending = true;
}

// Paints each rectangle of `area` as a paint event would, into the viewport's
// canvas, and puts it where the copy of the rest left room. The painter
// starts as one on the viewport does: its font, its pen and background from
// its palette, and the cells laid out for its resolution.
void StringGrid::scrollNatively(const QRect &scrolled, int dy, const QRegion &area)
{
    m_x11->scroll(scrolled, dy);
    // The slider's move of this scroll goes out with it.
    m_scrollingNatively = true;
    static_cast<SteadyScrollBar *>(verticalScrollBar())->settle();
    m_scrollingNatively = false;
    QWidget *port = viewport();
    const QPalette &palette = port->palette();
    for (const QRect &rect : area.intersected(port->rect())) {
        QImage &canvas = m_x11->canvas(rect.size());
        canvas.setDotsPerMeterX(qRound(port->logicalDpiX() / 0.0254));
        canvas.setDotsPerMeterY(qRound(port->logicalDpiY() / 0.0254));
        {
            QPainter painter(&canvas);
            painter.setFont(port->font());
            painter.setPen(QPen(palette.brush(port->foregroundRole()), 1));
            painter.setBackground(palette.brush(port->backgroundRole()));
            painter.setLayoutDirection(port->layoutDirection());
            painter.translate(-rect.topLeft());
            run([&] { paintArea(painter, rect); });
        }
        m_x11->put(rect.topLeft());
    }
    m_x11->flush();
}

bool StringGrid::paintSliderNatively(QWidget &bar, const QRegion &moved)
{
    QWidget *top = bar.window();
    QBackingStore *store = bar.backingStore();
    const QWindow *native = top->windowHandle();
    if (!store || !native || !native->isExposed() || !bar.isVisible() || bar.nativeParentWidget() != top ||
        !m_x11->ready())
        return false;
    QPaintDevice *device = store->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return false;
    auto *image = static_cast<QImage *>(device);
    // Qt keeps an opaque window's pixels with an alpha byte the server does
    // not read: the same words as those the canvas puts.
    if ((image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32_Premultiplied) ||
        image->devicePixelRatio() != 1)
        return false;
    const QPoint offset = bar.mapTo(top, QPoint());
    const QRegion area = moved & bar.rect();
    const QRect rect = area.boundingRect().translated(offset);
    if (rect.isEmpty() || !image->rect().contains(rect))
        return false;
    store->beginPaint(area.translated(offset));
    // What render() paints starts at the area's top left.
    bar.render(image, rect.topLeft(), area, {});
    store->endPaint();
    QImage &canvas = m_x11->canvas(rect.size());
    const auto rowBytes = static_cast<std::size_t>(rect.width()) * 4;
    for (int y = 0; y < rect.height(); ++y)
        std::memcpy(canvas.scanLine(y),
                    image->constScanLine(rect.y() + y) + static_cast<std::size_t>(rect.x()) * 4, rowBytes);
    m_x11->putInto(top->internalWinId(), rect.topLeft());
    if (!m_scrollingNatively)
        m_x11->flush();
    return true;
}

void StringGrid::paintEvent(QPaintEvent *event)
{
    m_qtPaintPending = false;
    if (m_suspended > 0) {
        // The viewport keeps its old pixels; they must all be painted again.
        m_fullDirty = true;
        return;
    }
    // Changes that were noted but not flushed make the screen differ from
    // what flush() assumes; the next flush repaints everything.
    if (m_scrolledRows != 0 || m_dirtyFromRow != noDirtyRow)
        m_fullDirty = true;
    QPainter painter(viewport());
    for (const QRect &area : event->region()) {
        if (!run([&] { paintArea(painter, area); }))
            break;
    }
}

// Paints one rectangle of the repainted region: cleared to the grid's colour,
// then every cell that reaches into it, starting one row and one column
// earlier so that their overflow into the rectangle is painted as well. Cells
// that cover their rects need neither the clearing under them nor the earlier
// column; the earlier row only where its overflow falls outside the cells.
void StringGrid::paintArea(QPainter &painter, const QRect &area)
{
    painter.setClipRect(area);
    if (!onDrawCell || m_widths.empty()) {
        painter.fillRect(area, m_color);
        return;
    }
    if (m_cellsCover)
        clearOutsideCells(painter, area);
    else
        painter.fillRect(area, m_color);

    const int count = displayCount();
    const int areaDisplay = area.top() / rowHeight;
    const int firstDisplay = std::max(0, m_cellsCover ? std::min(areaDisplay, count - 1) : areaDisplay - 1);
    const int lastDisplay = std::min(count - 1, area.bottom() / rowHeight);
    const int scrollX = horizontalScrollBar()->value();
    const int lastCol = std::min(colFrom(area.right() + scrollX), static_cast<int>(m_widths.size()) - 1);
    int firstCol = colFrom(area.left() + scrollX);
    for (int c = firstCol - 1; c >= 0 && !m_cellsCover; --c) {
        if (m_widths[static_cast<std::size_t>(c)] > 0) {
            firstCol = c;
            break;
        }
    }

    for (int display = firstDisplay; display <= lastDisplay; ++display) {
        const int row = rowOfDisplay(display);
        const int top = display * rowHeight;
        for (int col = firstCol; col <= lastCol; ++col) {
            const int width = m_widths[static_cast<std::size_t>(col)];
            if (width <= 0)
                continue;
            onDrawCell(painter, col, row, QRect(colLeft(col) - scrollX, top, width, rowHeight));
        }
    }
}

// Clears the part of the area that no cell covers: right of the last column,
// and below the last row.
void StringGrid::clearOutsideCells(QPainter &painter, const QRect &area)
{
    const int cellsRight = m_colRight.back() - horizontalScrollBar()->value();
    const int cellsBottom = displayCount() * rowHeight;
    if (area.right() >= cellsRight)
        painter.fillRect(QRect(QPoint(std::max(area.left(), cellsRight), area.top()), area.bottomRight()),
                         m_color);
    if (area.bottom() >= cellsBottom && area.left() < cellsRight)
        painter.fillRect(QRect(QPoint(area.left(), std::max(area.top(), cellsBottom)),
                               QPoint(std::min(area.right(), cellsRight - 1), area.bottom())),
                         m_color);
}

// --- Input --------------------------------------------------------------------

void StringGrid::selectRow(int row)
{
    if (m_model)
        m_model->setRow(std::clamp(row, std::min(m_fixedRows, m_rowCount - 1), m_rowCount - 1));
}

int StringGrid::currentRow() const
{
    return m_currentRow >= 0 ? m_currentRow : m_model ? m_model->row() : 0;
}

void StringGrid::moveCurrent(int col, int row)
{
    if (!m_model)
        return;
    const int fromCol = m_currentCol;
    const int fromRow = currentRow();
    m_currentCol = col;
    selectRow(row);
    takeCurrentRow(m_model->row());
    emit currentCellMoved(fromCol, fromRow);
}

void StringGrid::takeCurrentRow(int row)
{
    m_currentRow = m_fixedRows > 0 && row >= m_fixedRows && row < m_rowCount ? row : -1;
}

void StringGrid::focusInEvent(QFocusEvent *event)
{
    if (m_currentRow < 0 && m_model)
        takeCurrentRow(m_model->row());
    QAbstractScrollArea::focusInEvent(event);
}

int StringGrid::shownColumnBeside(int step) const
{
    for (int c = m_currentCol + step; c >= 0 && c < static_cast<int>(m_widths.size()); c += step)
        if (m_widths[static_cast<std::size_t>(c)] > 0)
            return c;
    return -1;
}

void StringGrid::scrollToColumn(int col)
{
    QScrollBar *bar = horizontalScrollBar();
    const int left = colLeft(col);
    const int right = m_colRight[static_cast<std::size_t>(col)];
    if (left < bar->value())
        bar->setValue(left);
    else if (right > bar->value() + viewport()->width())
        bar->setValue(std::min(left, right - viewport()->width()));
}

void StringGrid::keyPressEvent(QKeyEvent *event)
{
    const int row = currentRow();
    const int page = pageRows();
    switch (event->key()) {
    case Qt::Key_Up:
        moveCurrent(m_currentCol, row - 1);
        break;
    case Qt::Key_Down:
        moveCurrent(m_currentCol, row + 1);
        break;
    case Qt::Key_PageUp:
        // The view moves by a page as well, so the row keeps its place on screen.
        setTopRow(topRow() - page);
        moveCurrent(m_currentCol, row - page);
        break;
    case Qt::Key_PageDown:
        setTopRow(topRow() + page);
        moveCurrent(m_currentCol, row + page);
        break;
    case Qt::Key_Home:
        moveCurrent(m_currentCol, m_fixedRows);
        break;
    case Qt::Key_End:
        moveCurrent(m_currentCol, m_rowCount - 1);
        break;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const bool left = event->key() == Qt::Key_Left;
        const int col = shownColumnBeside(left ? -1 : 1);
        // At the first or last shown column the keys scroll as they always did.
        if (col < 0) {
            horizontalScrollBar()->triggerAction(left ? QAbstractSlider::SliderSingleStepSub
                                                      : QAbstractSlider::SliderSingleStepAdd);
            break;
        }
        scrollToColumn(col);
        moveCurrent(col, row);
        break;
    }
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

void StringGrid::updateHoverCursor(QPoint pos)
{
    if (m_sizingCol >= 0 || sizingColumnAt(pos) >= 0)
        viewport()->setCursor(Qt::SplitHCursor);
    else
        viewport()->unsetCursor();
}

void StringGrid::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    const int sizing = sizingColumnAt(pos);
    if (sizing >= 0) {
        m_sizingCol = sizing;
        m_sizingOffset =
            m_colRight[static_cast<std::size_t>(sizing)] - (pos.x() + horizontalScrollBar()->value());
        return;
    }
    const int row = rowAt(pos.y());
    const int x = pos.x() + horizontalScrollBar()->value();
    if (row >= m_fixedRows && x >= 0 && x < m_colRight.back())
        moveCurrent(colFrom(x), row);
}

void StringGrid::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (m_sizingCol >= 0) {
        const int width = pos.x() + horizontalScrollBar()->value() + m_sizingOffset - colLeft(m_sizingCol);
        // Narrower than minDragWidth is not taken: the last valid width stays.
        if (width >= minDragWidth)
            m_model->setColWidth(m_sizingCol, width);
        return;
    }
    if (event->buttons() == Qt::NoButton)
        updateHoverCursor(pos);
}

void StringGrid::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton && m_sizingCol >= 0) {
        m_sizingCol = -1;
        updateHoverCursor(pos);
    }
    if (onMouseUp)
        run([&] { onMouseUp(event->button(), event->modifiers(), pos); });
}

void StringGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && onDblClick)
        run([&] { onDblClick(); });
}
