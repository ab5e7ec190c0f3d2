#include "platform/forms/LabelButtonAccessible.h"

#include "platform/forms/AccessibleFactory.h"
#include "platform/forms/FormControls.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

const char *const ButtonProperty = "accessibleAsButton";

class LabelButton : public QAccessibleWidget {
public:
    explicit LabelButton(TLabel *label) : QAccessibleWidget(label, QAccessible::Button) {}

    TLabel *label() const { return static_cast<TLabel *>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && label()->accessibleName().isEmpty())
            return label()->text();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &action) override
    {
        if (action == pressAction() && label()->OnClick)
            label()->OnClick(label());
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
};

QAccessibleInterface *labelButtonFactory(const QString &, QObject *object)
{
    auto *label = qobject_cast<TLabel *>(object);
    if (!label || !label->property(ButtonProperty).toBool())
        return nullptr;
    return new LabelButton(label);
}

} // namespace

void makeAccessibleButton(TLabel *label)
{
    label->setProperty(ButtonProperty, true);
    // With a tool active from the start, setting the caption has already
    // made the plain label's interface.
    answerWithFactory<labelButtonFactory, LabelButton>(label);
}
