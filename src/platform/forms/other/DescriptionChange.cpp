/*
 * Builds Qt's description event on the stack and hands it to the function accessibleUpdate()
 * returns.
 */
#include "platform/forms/DescriptionChange.h"

#include "platform/forms/AccessibleUpdate.h"

#include <QAccessible>

void tellDescriptionChanged(QAccessibleInterface *iface)
{
    QAccessibleEvent event(iface, QAccessible::DescriptionChanged);
    accessibleUpdate()(&event);
}
