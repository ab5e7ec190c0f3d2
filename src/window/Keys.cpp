/*
 * Binds the window's keys. Each shortcut is a child of the window and runs its handler through
 * guardedHandler. The grid's shortcuts are also gathered in a list, which a focusChanged
 * connection turns off while the interval edit has the focus and on again afterwards. F1 and
 * Ctrl+L stay out of that list, so they work in the edit too.
 */
#include "window/Keys.h"

#include "platform/forms/Application.h"
#include "window/Clipboard.h"
#include "window/ColumnTip.h"
#include "window/HeaderTips.h"
#include "window/ShowHideMenu.h"

#include <QApplication>
#include <QLineEdit>
#include <QShortcut>

#include <vector>

namespace {

template <typename F> QShortcut *onKeys(QWidget *owner, const QKeySequence &keys, F handler)
{
    auto *shortcut = new QShortcut(keys, owner);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, owner, guardedHandler(handler));
    return shortcut;
}

} // namespace

void addKeys(const KeyTargets &targets)
{
    // The handlers capture these pointers and not targets, which need not outlive this call; the
    // objects themselves must outlive the shortcuts.
    QWidget *window = &targets.window;
    HeaderTips *tips = &targets.tips;
    ShowHideMenu *showHide = &targets.showHide;
    const TrafficTable *table = &targets.table;
    onKeys(window, QKeySequence(Qt::Key_F1), targets.about);
    onKeys(window, QKeySequence(Qt::CTRL | Qt::Key_L), targets.clear);

    // A click on the grid gives the focus away (its full repaint), so the
    // grid's keys belong to the whole window; only the interval edit keeps
    // its own (Ctrl+C copies its selected text there).
    std::vector<QShortcut *> gridKeys;
    for (const QKeySequence &keys : {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)})
        gridKeys.push_back(onKeys(window, keys, [showHide] { showHide->popupBelowSelectedRow(); }));
    gridKeys.push_back(
        onKeys(window, QKeySequence::Copy, [table] { copyToClipboard(*table, CopyRows::Selected); }));
    gridKeys.push_back(onKeys(window, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
                              [table] { copyToClipboard(*table, CopyRows::All); }));
    gridKeys.push_back(onKeys(window, QKeySequence(Qt::Key_F2), [tips] { tips->stepTip(); }));
    gridKeys.push_back(onKeys(window, QKeySequence(Qt::Key_Escape), [tips] { tips->tip()->hide(); }));
    // With window as context, the connection ends with the shortcuts' owner. When the application
    // loses the focus, now is null, which differs from the edit, so the shortcuts are enabled.
    QObject::connect(qApp, &QApplication::focusChanged, window,
                     [gridKeys, edit = &targets.interval](QWidget *, QWidget *now) {
                         for (QShortcut *shortcut : gridKeys)
                             shortcut->setEnabled(now != edit);
                     });
}
