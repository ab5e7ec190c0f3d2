#include "window/Keys.h"

#include "myForm.h"
#include "platform/forms/Application.h"
#include "platform/stringgrid/StringGrid.h"
#include "window/Clipboard.h"
#include "window/ColumnTip.h"
#include "window/HeaderTips.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>

#include <algorithm>
#include <vector>

namespace {

template <typename F> QShortcut *onKeys(QWidget *owner, const QKeySequence &keys, F handler)
{
    auto *shortcut = new QShortcut(keys, owner);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, owner, [handler] { Application()->guarded(handler); });
    return shortcut;
}

} // namespace

void addKeys(TForm1 &form, HeaderTips &tips)
{
    TForm1 *f = &form;
    HeaderTips *t = &tips;
    onKeys(f, QKeySequence(Qt::Key_F1), [f] { f->gridDblClick(); });
    onKeys(f, QKeySequence(Qt::CTRL | Qt::Key_L), [f] { f->lblClearClick(); });

    // A click on the grid gives the focus away (its full repaint), so the
    // grid's keys belong to the whole window; only the interval edit keeps
    // its own (Ctrl+C copies its selected text there).
    std::vector<QShortcut *> gridKeys;
    for (const QKeySequence &keys : {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)})
        gridKeys.push_back(onKeys(f, keys, [f] { popupShowHideBelowRow(*f); }));
    gridKeys.push_back(onKeys(f, QKeySequence::Copy, [f] { copyToClipboard(f->Cells, CopyRows::Selected); }));
    gridKeys.push_back(onKeys(f, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
                              [f] { copyToClipboard(f->Cells, CopyRows::All); }));
    gridKeys.push_back(onKeys(f, QKeySequence(Qt::Key_F2), [t] { t->stepTip(); }));
    gridKeys.push_back(onKeys(f, QKeySequence(Qt::Key_Escape), [t] { t->tip()->hide(); }));
    QObject::connect(qApp, &QApplication::focusChanged, f,
                     [gridKeys, edit = f->txtInterval](QWidget *, QWidget *now) {
                         for (QShortcut *shortcut : gridKeys)
                             shortcut->setEnabled(now != edit);
                     });
}

void popupShowHideBelowRow(TForm1 &form)
{
    form.fillShowHideMenu();
    const StringGrid &grid = *form.grid;
    const std::vector<int> &shown = form.Cells.shownColumns();
    const int left = shown.empty() ? form.Cells.colCount() - 1 : shown.front();
    QRect row = grid.cellRect(left, form.Cells.row());
    if (row.isEmpty()) // scrolled away: the top of the grid
        row = QRect(0, 0, 1, 0);
    const int below = std::clamp(row.top() + row.height(), 0, grid.viewport()->height());
    form.mnuShowHide->popup(grid.viewport()->mapToGlobal(QPoint(std::max(row.left(), 0), below)));
    // From the keyboard the first item is taken at once, so that a screen
    // reader says where the menu starts.
    if (!form.mnuShowHide->actions().isEmpty())
        form.mnuShowHide->setActiveAction(form.mnuShowHide->actions().front());
}
