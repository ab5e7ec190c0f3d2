/*
 * Adds keyboard, clipboard, tooltip and assistive-tool access to a form that already has its grid,
 * labels and edit box. addFormAccess is called on the built form and wires everything up;
 * afterwards the code runs only from shortcuts, events on the grid's viewport and accessibility
 * queries. These work on the form's own table, so a copy, a tip or a spoken cell shows the table
 * as it is at that moment.
 */
#include "FormAccess.h"

#include "ColumnTip.h"
#include "myForm.h"
#include "platform/forms/Application.h"
#include "platform/forms/CaretBlink.h"
#include "platform/forms/LabelButtonAccessible.h"
#include "platform/stringgrid/StringGrid.h"
#include "platform/stringgrid/StringGridAccessible.h"
#include "table/TableText.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QShortcut>

#include <algorithm>

namespace {

// The grid's clipboard text, written straight into the bytes the clipboard
// keeps: held once, and never as UTF-16.
void copyToClipboard(const TrafficTable &table, CopyRows rows)
{
    // The buffer starts uninitialized and writeCopyText is given no length, so the size must come
    // from the same table and the same rows, with no change to the table in between.
    QByteArray bytes(static_cast<qsizetype>(copyTextSize(table, rows)), Qt::Uninitialized);
    writeCopyText(table, rows, bytes.data());
    auto *mime = new QMimeData;
    mime->setData(QStringLiteral("text/plain"), bytes);
    // The clipboard takes ownership of mime, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(mime);
}

// Hovering a header cell opens its tip: the whole description, which a narrow
// column cuts off, and the interface's plot. Other cells have no tip; moving
// off the header or out of the grid closes it.
class HeaderTips : public QObject {
public:
    explicit HeaderTips(TForm1 &form) : QObject(&form), m_form(form), m_tip(new ColumnTip(form.Cells, &form))
    {
        // The filter sits on the viewport, whose coordinates the event positions and cellRect
        // share.
        form.grid->viewport()->installEventFilter(this);
    }

    ColumnTip *tip() const { return m_tip; }

    // F2: the tip of the next shown interface column after the one open.
    void stepTip()
    {
        const TrafficTable &cells = m_form.Cells;
        const int from = m_tip->isVisible() ? m_tip->column() : 0;
        for (int i = 1; i < cells.colCount(); ++i) {
            // Steps through columns 1 to colCount - 1 and wraps, leaving out column 0. With 9
            // columns, from 8 and i 1 give 8 % 8 + 1 = 1. The last i comes back to from itself, so
            // a sole shown column reopens. With one column the loop never runs, which also avoids
            // a modulo by zero.
            const int col = (from + i - 1) % (cells.colCount() - 1) + 1;
            if (cells.colWidth(col) > 0) {
                openBelow(col);
                return;
            }
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::ToolTip: {
            const QPoint at = static_cast<QHelpEvent *>(event)->pos();
            Application()->guarded([&] { hover(at); });
            return true;
        }
        case QEvent::MouseMove:
            // Moving from one header cell to another leaves the tip open; the next ToolTip event
            // changes its column.
            if (m_tip->isVisible() && headerAt(static_cast<QMouseEvent *>(event)->position().toPoint()) < 0)
                m_tip->hide();
            break;
        case QEvent::Leave:
            m_tip->hide();
            break;
        default:
            break;
        }
        // The base filter returns false, so moves and leaves still reach the grid.
        return QObject::eventFilter(watched, event);
    }

private:
    int headerAt(QPoint at) const
    {
        // Column 0 counts as a header here, although stepTip passes over it.
        for (int col = 0; col < m_form.Cells.colCount(); ++col)
            if (m_form.grid->cellRect(col, 0).contains(at))
                return col;
        return -1;
    }

    void hover(QPoint at)
    {
        const int col = headerAt(at);
        if (col < 0) {
            m_tip->hide();
            return;
        }
        m_tip->showFor(col, m_form.grid->viewport()->mapToGlobal(at + QPoint(2, 16)));
    }

    void openBelow(int col)
    {
        const QRect header = m_form.grid->cellRect(col, 0);
        // Top plus height is the first pixel under the header, since QRect::bottom() is one less.
        // A column scrolled partly off to the left is anchored at 0.
        const QPoint below(std::max(header.left(), 0), header.top() + header.height());
        m_tip->showFor(col, m_form.grid->viewport()->mapToGlobal(below));
    }

    TForm1 &m_form;
    ColumnTip *m_tip;
};

template <typename F>
void onKeys(QWidget *owner, const QKeySequence &keys, Qt::ShortcutContext context, F handler)
{
    // The owner is both parent and connection context, so shortcut and handler end with it. The
    // handler is copied and runs later, so it must not refer to locals of its caller.
    auto *shortcut = new QShortcut(keys, owner);
    shortcut->setContext(context);
    QObject::connect(shortcut, &QShortcut::activated, owner, [handler] { Application()->guarded(handler); });
}

void addKeys(TForm1 &form)
{
    TForm1 *f = &form;
    onKeys(f, QKeySequence(Qt::Key_F1), Qt::WindowShortcut, [f] { f->gridDblClick(); });
    onKeys(f, QKeySequence(Qt::CTRL | Qt::Key_L), Qt::WindowShortcut, [f] { f->lblClearClick(); });
    for (const QKeySequence &keys : {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)})
        onKeys(f->grid, keys, Qt::WidgetShortcut, [f] { popupShowHideBelowRow(*f); });
    onKeys(f->grid, QKeySequence::Copy, Qt::WidgetShortcut,
           [f] { copyToClipboard(f->Cells, CopyRows::Selected); });
    onKeys(f->grid, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), Qt::WidgetShortcut,
           [f] { copyToClipboard(f->Cells, CopyRows::All); });
}

} // namespace

void popupShowHideBelowRow(TForm1 &form)
{
    form.Label3Click(); // builds the menu and opens it at the mouse
    const StringGrid &grid = *form.grid;
    int left = 0;
    // Stops at the last column even if all are hidden, so left remains a valid index.
    while (left < form.Cells.colCount() - 1 && form.Cells.colWidth(left) <= 0)
        ++left;
    QRect row = grid.cellRect(left, form.Cells.row());
    if (row.isEmpty()) // scrolled away: the top of the grid
        row = QRect(0, 0, 1, 0);
    // A row cut off by the lower edge is clamped: top 290 and height 20 in a viewport 300 high
    // give 300, not 310.
    const int below = std::clamp(row.top() + row.height(), 0, grid.viewport()->height());
    form.mnuShowHide->popup(grid.viewport()->mapToGlobal(QPoint(std::max(row.left(), 0), below)));
}

void addFormAccess(TForm1 &form)
{
    const TrafficTable *cells = &form.Cells;
    GridAccessibility::install(form.grid, QStringLiteral("UDP packet statistics"), [cells](int col, int row) {
        return QString::fromStdString(plainCellText(*cells, col, row));
    });
    makeAccessibleButton(form.lblClear);
    makeAccessibleButton(form.Label3);
    form.txtInterval->setAccessibleName(QStringLiteral("Refresh every (ms)"));
    form.txtInterval->setAccessibleDescription(QStringLiteral("From 100 to 10000 milliseconds"));
    new CaretBlink(form.txtInterval);
    auto *tips = new HeaderTips(form);
    addKeys(form);
    // F2 and Escape are bound here because their handlers need tips, which addKeys does not
    // receive.
    onKeys(form.grid, QKeySequence(Qt::Key_F2), Qt::WidgetShortcut, [tips] { tips->stepTip(); });
    onKeys(form.grid, QKeySequence(Qt::Key_Escape), Qt::WidgetShortcut, [tips] { tips->tip()->hide(); });
}
