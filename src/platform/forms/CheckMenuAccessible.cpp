/*
 * Gives a QMenu an accessible view in which checkable items are check boxes. A Chooser, made a
 * child of the menu, is the mark by which the factory knows the menus and actions it answers for,
 * and the source of the checked state an Item reports. On a choosing key press it records the
 * state the active item is about to take and sends a state change before the menu acts on the key;
 * the record is dropped once the action has triggered. Menu and Item copy none of the menu's
 * contents and ask the QMenu and QAction at each call.
 */
#include "platform/forms/CheckMenuAccessible.h"

#include "platform/forms/AccessibleFactory.h"
#include "platform/forms/AccessibleUpdate.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>

namespace {

// A child of the menu: marks it as one of ours, and tells the state an item
// is about to take when it is chosen from the keyboard.
class Chooser : public QObject {
public:
    explicit Chooser(QMenu *menu) : QObject(menu), m_menu(menu)
    {
        // The filter sees a key press before the menu handles it, while the item is still active
        // and not yet toggled.
        menu->installEventFilter(this);
        // After the item has toggled (QAction::triggered comes first), its own
        // state is the one told.
        connect(menu, &QMenu::triggered, this, [this] { m_chosen = nullptr; });
        // A key press that triggered nothing would leave its record behind; each showing starts
        // from the items' own states.
        connect(menu, &QMenu::aboutToShow, this, [this] { m_chosen = nullptr; });
    }

    // The item's checked state, as told: the one it takes once chosen.
    bool checked(const QAction *action) const
    {
        return action == m_chosen ? m_chosenChecked : action->isChecked();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && choosesItem(static_cast<QKeyEvent *>(event)))
            tellChosen(m_menu->activeAction());
        // The base filter returns false, so the key still reaches the menu and chooses the item.
        return QObject::eventFilter(watched, event);
    }

private:
    static bool choosesItem(const QKeyEvent *key)
    {
        return key->modifiers() == Qt::NoModifier &&
               (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space);
    }
    void tellChosen(QAction *action)
    {
        // An item already told is not told again, so a repeated key press sends one event and does
        // not change the record.
        if (!action || !action->isCheckable() || !action->isEnabled() || action == m_chosen)
            return;
        m_chosen = action;
        // Recorded before the event goes out, since a tool may answer it by reading state(): for
        // an unchecked item that already gives checked, while QAction::isChecked() is still false.
        m_chosenChecked = !action->isChecked();
        QAccessible::State changed;
        // In a state change event a set bit says which state changed, not its new value; that is
        // read from the item's state().
        changed.checked = true;
        QAccessibleStateChangeEvent event(action, changed);
        accessibleUpdate()(&event);
    }

    QMenu *m_menu;
    // Becomes null if the action is deleted, so another action later made at the same address is
    // not taken for it.
    QPointer<QAction> m_chosen;
    bool m_chosenChecked = false;
};

// Finds the mark by dynamic_cast, because Chooser has no Q_OBJECT for qobject_cast to use. A null
// menu gives null, which lets the factory pass on a failed cast.
const Chooser *chooserOf(const QObject *menu)
{
    if (menu)
        for (const QObject *child : menu->children())
            if (const auto *chooser = dynamic_cast<const Chooser *>(child))
                return chooser;
    return nullptr;
}

// Its text as shown: "&&" is an "&", a single "&" marks the access letter.
QString shownText(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // "Cut && &Paste" becomes "Cut & Paste": the first of the pair is skipped and the second
        // copied as text, then the mark before P is skipped. An "&" at the very end has nothing to
        // mark and is kept.
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        shown += text[i];
    }
    return shown;
}

// One action of the menu. A tool may hold this interface longer than the menu or the action lives;
// the guarded pointers then turn null, isValid() is false, and text, rectangle and state answer as
// empty or invalid.
class Item : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    Item(QMenu *menu, QAction *action) : m_menu(menu), m_action(action) {}

    bool isValid() const override { return m_menu && m_action; }
    QObject *object() const override { return m_action; }
    QWindow *window() const override { return m_menu ? m_menu->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_menu); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return QString();
        switch (t) {
        case QAccessible::Name:
            return shownText(m_action->text());
        case QAccessible::Description:
            return m_action->whatsThis();
        case QAccessible::Accelerator:
            return m_action->shortcut().toString(QKeySequence::NativeText);
        default:
            return QString();
        }
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!isValid())
            return QRect();
        // The geometry is in the menu's coordinates, while tools expect the screen's.
        const QRect r = m_menu->actionGeometry(m_action);
        return QRect(m_menu->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override
    {
        return m_action && m_action->isCheckable() ? QAccessible::CheckBox : QAccessible::MenuItem;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.invisible = !m_menu->isVisible() || !m_action->isVisible();
        s.disabled = !m_action->isEnabled();
        s.focusable = true;
        s.focused = m_menu->activeAction() == m_action;
        s.checkable = m_action->isCheckable();
        // Relies on the menu having a Chooser, which the factory checks before it makes an Item.
        s.checked = m_action->isCheckable() && chooserOf(m_menu)->checked(m_action);
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    // Pressing or toggling it does what choosing it does.
    QStringList actionNames() const override
    {
        // A disabled item offers no action, and doAction() refuses names that are not offered
        // here.
        if (!m_action || !m_action->isEnabled())
            return {};
        return {m_action->isCheckable() ? toggleAction() : pressAction()};
    }
    void doAction(const QString &name) override
    {
        if (isValid() && actionNames().contains(name))
            m_action->trigger();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<QMenu> m_menu;
    QPointer<QAction> m_action;
};

// The menu itself: a popup menu whose children are its items, each at its
// index among the menu's actions.
class Menu : public QAccessibleWidget {
public:
    explicit Menu(QMenu *menu) : QAccessibleWidget(menu, QAccessible::PopupMenu) {}

    QMenu *menu() const { return static_cast<QMenu *>(widget()); }

    // Separators and hidden actions are counted too, so that a child's index is its index in
    // actions().
    int childCount() const override { return static_cast<int>(menu()->actions().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<QAction *> actions = menu()->actions();
        return index >= 0 && index < actions.size() ? QAccessible::queryAccessibleInterface(actions[index])
                                                    : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // An interface of something other than an action casts to null, which is not in the list
        // and gives -1.
        return child ? static_cast<int>(menu()->actions().indexOf(qobject_cast<QAction *>(child->object())))
                     : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        QAction *action = menu()->actionAt(menu()->mapFromGlobal(QPoint(x, y)));
        return action ? QAccessible::queryAccessibleInterface(action) : nullptr;
    }
    QAccessibleInterface *focusChild() const override
    {
        QAction *active = menu()->activeAction();
        return active ? QAccessible::queryAccessibleInterface(active) : nullptr;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && menu()->accessibleName().isEmpty())
            return shownText(menu()->title());
        return QAccessibleWidget::text(t);
    }
};

// Null leaves the object to Qt's other factories. An action is answered for only if the menu is
// its parent; one that was merely added to the menu and belongs to another object is not.
QAccessibleInterface *checkMenuFactory(const QString &, QObject *object)
{
    if (auto *menu = qobject_cast<QMenu *>(object))
        return chooserOf(menu) ? new Menu(menu) : nullptr;
    auto *action = qobject_cast<QAction *>(object);
    auto *menu = action ? qobject_cast<QMenu *>(action->parent()) : nullptr;
    return chooserOf(menu) ? new Item(menu, action) : nullptr;
}

} // namespace

void makeAccessibleCheckMenu(QMenu *menu)
{
    // The Chooser must exist first, as the factory answers null for a menu without one. The menu
    // owns it.
    new Chooser(menu);
    answerWithFactory<checkMenuFactory, Menu>(menu);
}
