#pragma once
// Putting a widget's own accessible interface in the place of Qt's.

#include <QAccessible>

// From now on Factory answers for object (it must have made object one of
// its own first): the factory is installed once for the process, and an
// interface made for object before, by Qt's factories, is dropped unless it
// is an Interface already; a tool that asked about object early would
// otherwise keep that one.
template <QAccessible::InterfaceFactory Factory, typename Interface> void answerWithFactory(QObject *object)
{
    static const bool installed = (QAccessible::installFactory(Factory), true);
    (void)installed;
    QAccessibleInterface *made = QAccessible::queryAccessibleInterface(object);
    if (made && !dynamic_cast<Interface *>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}
