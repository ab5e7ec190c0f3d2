/*
 * Presents a TLabel to assistive tools as a push button. Two dynamic properties on the label carry
 * what is needed: one marks it for the factory, the other holds the accelerator, read each time
 * key bindings are asked for.
 */
#include "platform/forms/LabelButtonAccessible.h"

#include "platform/forms/AccessibleFactory.h"
#include "platform/forms/FormControls.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

const char *const ButtonProperty = "accessibleAsButton";
const char *const AcceleratorProperty = "accessibleAccelerator";

class LabelButton : public QAccessibleWidget {
public:
    explicit LabelButton(TLabel *label) : QAccessibleWidget(label, QAccessible::Button) {}

    TLabel *label() const { return static_cast<TLabel *>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        // An accessible name that was set goes before the caption.
        if (t == QAccessible::Name && label()->accessibleName().isEmpty())
            return label()->text();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &action) override
    {
        // Calls the handler directly, with no mouse event; without a handler a press does nothing.
        if (action == pressAction() && label()->OnClick)
            label()->OnClick(label());
    }
    // As a desktop names an action's keys: "mnemonic;key path;accelerator".
    QStringList keyBindingsForAction(const QString &action) const override
    {
        const QString accelerator = label()->property(AcceleratorProperty).toString();
        if (action != pressAction() || accelerator.isEmpty())
            return {};
        // Mnemonic and key path stay empty: "<Control>l" gives ";;<Control>l".
        return {QStringLiteral(";;") + accelerator};
    }
};

QAccessibleInterface *labelButtonFactory(const QString &, QObject *object)
{
    auto *label = qobject_cast<TLabel *>(object);
    // A label never marked has no such property, which reads as false.
    if (!label || !label->property(ButtonProperty).toBool())
        return nullptr;
    return new LabelButton(label);
}

} // namespace

void makeAccessibleButton(TLabel *label, const QString &accelerator)
{
    // Both properties are set before the factory is put to use, since it refuses an unmarked
    // label.
    label->setProperty(ButtonProperty, true);
    label->setProperty(AcceleratorProperty, accelerator);
    // With a tool active from the start, setting the caption has already
    // made the plain label's interface.
    answerWithFactory<labelButtonFactory, LabelButton>(label);
}
