#include "platform/forms/DescriptionChange.h"

#include "platform/forms/AccessibleUpdate.h"

#include <QAccessible>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariantMap>

void tellDescriptionChanged(QAccessibleInterface *iface)
{
    // The connection Qt's bridge opened to the accessibility bus, under the
    // name it gives it; the event must come from it, where the tools know
    // the object's path.
    const QDBusConnection bus(QStringLiteral("a11y"));
    if (!bus.isConnected()) {
        QAccessibleEvent event(iface, QAccessible::DescriptionChanged);
        accessibleUpdate()(&event);
        return;
    }
    QDBusMessage signal = QDBusMessage::createSignal(
        QStringLiteral("/org/a11y/atspi/accessible/") + QString::number(QAccessible::uniqueId(iface)),
        QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("PropertyChange"));
    signal << QStringLiteral("accessible-description") << 0 << 0
           << QVariant::fromValue(QDBusVariant(iface->text(QAccessible::Description))) << QVariantMap();
    bus.send(signal);
}
