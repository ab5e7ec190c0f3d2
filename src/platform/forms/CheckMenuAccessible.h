#pragma once
// A popup menu of checkable items as assistive tools see it, in place of
// Qt's own: each checkable item a check box, checked or not checked (Qt's
// menu items tell a tool no state that it reads as not checked), named by its
// text; the menu and its other items as before. Choosing the active item from
// the keyboard (Enter, Return, Space) tells the item's new state while it
// still has the focus, so that a screen reader confirms it before the menu
// closes. How the menu looks and what choosing does stay as they are.

class QMenu;

void makeAccessibleCheckMenu(QMenu *menu);
