#include "FormAccess.h"

#include "myForm.h"
#include "platform/forms/Application.h"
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
#include <QShortcut>
#include <QToolTip>

#include <algorithm>

namespace {

// The grid's clipboard text, written straight into the bytes the clipboard
// keeps: held once, and never as UTF-16.
void copyToClipboard(const TrafficTable &table, CopyRows rows)
{
    QByteArray bytes(static_cast<qsizetype>(copyTextSize(table, rows)), Qt::Uninitialized);
    writeCopyText(table, rows, bytes.data());
    auto *mime = new QMimeData;
    mime->setData(QStringLiteral("text/plain"), bytes);
    QGuiApplication::clipboard()->setMimeData(mime);
}

// Shows a header cell's whole description, which a narrow column cuts off;
// other cells have no tooltip.
class HeaderTips : public QObject {
public:
    explicit HeaderTips(TForm1 &form) : QObject(&form), m_form(form)
    {
        form.grid->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ToolTip)
            return QObject::eventFilter(watched, event);
        auto *help = static_cast<QHelpEvent *>(event);
        Application()->guarded([&] { showTip(*help); });
        return true;
    }

private:
    void showTip(const QHelpEvent &help)
    {
        const StringGrid &grid = *m_form.grid;
        for (int col = 0; col < m_form.Cells.colCount(); ++col) {
            const QRect rect = grid.cellRect(col, 0);
            if (!rect.contains(help.pos()))
                continue;
            QString text = QString::fromStdString(m_form.Cells.cell(col, 0));
            if (Qt::mightBeRichText(text))
                text = Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
            QToolTip::showText(help.globalPos(), text, grid.viewport(), rect);
            return;
        }
        QToolTip::hideText();
    }

    TForm1 &m_form;
};

template <typename F>
void onKeys(QWidget *owner, const QKeySequence &keys, Qt::ShortcutContext context, F handler)
{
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
    while (left < form.Cells.colCount() - 1 && form.Cells.colWidth(left) <= 0)
        ++left;
    QRect row = grid.cellRect(left, form.Cells.row());
    if (row.isEmpty()) // scrolled away: the top of the grid
        row = QRect(0, 0, 1, 0);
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
    new HeaderTips(form);
    addKeys(form);
}
