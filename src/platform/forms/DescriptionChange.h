#pragma once
// Tells assistive tools that an accessible's description changed, with its
// new text. A screen reader says the new description of the control that has
// the focus when told so (an edit's value that became invalid, and valid
// again). Qt's own event names the object and not the text, which leaves the
// reader nothing to say; on Linux the event goes out on the accessibility bus
// with its text, as the toolkits there send it, and elsewhere as Qt's event.

class QAccessibleInterface;

void tellDescriptionChanged(QAccessibleInterface *iface);
