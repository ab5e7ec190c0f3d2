#pragma once
// Where the form's own accessibles send their events: to Qt, which tells the
// tools while one listens. A test puts its own listener in its place.

#include <QAccessible>

using AccessibleUpdate = void (*)(QAccessibleEvent *);

inline AccessibleUpdate &accessibleUpdate()
{
    static AccessibleUpdate update = QAccessible::updateAccessibility;
    return update;
}
