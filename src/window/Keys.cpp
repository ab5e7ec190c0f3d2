#include "window/Keys.h"

#include "myForm.h"
#include "platform/forms/Application.h"
#include "platform/stringgrid/StringGrid.h"
#include "window/Clipboard.h"
#include "window/ColumnTip.h"
#include "window/HeaderTips.h"

#include <QMenu>
#include <QShortcut>

#include <algorithm>
#include <vector>

namespace {

template <typename F>
void onKeys(QWidget *owner, const QKeySequence &keys, Qt::ShortcutContext context, F handler)
{
    auto *shortcut = new QShortcut(keys, owner);
    shortcut->setContext(context);
    QObject::connect(shortcut, &QShortcut::activated, owner, [handler] { Application()->guarded(handler); });
}

} // namespace

void addKeys(TForm1 &form, HeaderTips &tips)
{
    TForm1 *f = &form;
    HeaderTips *t = &tips;
    onKeys(f, QKeySequence(Qt::Key_F1), Qt::WindowShortcut, [f] { f->gridDblClick(); });
    onKeys(f, QKeySequence(Qt::CTRL | Qt::Key_L), Qt::WindowShortcut, [f] { f->lblClearClick(); });
    for (const QKeySequence &keys : {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)})
        onKeys(f->grid, keys, Qt::WidgetShortcut, [f] { popupShowHideBelowRow(*f); });
    onKeys(f->grid, QKeySequence::Copy, Qt::WidgetShortcut,
           [f] { copyToClipboard(f->Cells, CopyRows::Selected); });
    onKeys(f->grid, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), Qt::WidgetShortcut,
           [f] { copyToClipboard(f->Cells, CopyRows::All); });
    onKeys(f->grid, QKeySequence(Qt::Key_F2), Qt::WidgetShortcut, [t] { t->stepTip(); });
    onKeys(f->grid, QKeySequence(Qt::Key_Escape), Qt::WidgetShortcut, [t] { t->tip()->hide(); });
}

void popupShowHideBelowRow(TForm1 &form)
{
    form.Label3Click(); // builds the menu and opens it at the mouse
    const StringGrid &grid = *form.grid;
    const std::vector<int> &shown = form.Cells.shownColumns();
    const int left = shown.empty() ? form.Cells.colCount() - 1 : shown.front();
    QRect row = grid.cellRect(left, form.Cells.row());
    if (row.isEmpty()) // scrolled away: the top of the grid
        row = QRect(0, 0, 1, 0);
    const int below = std::clamp(row.top() + row.height(), 0, grid.viewport()->height());
    form.mnuShowHide->popup(grid.viewport()->mapToGlobal(QPoint(std::max(row.left(), 0), below)));
}
