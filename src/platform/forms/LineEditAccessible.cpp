/*
 * Gives a QLineEdit an accessible interface whose description says when the text is not
 * acceptable. An EntryRule, made a child of the edit, holds the test, marks the edit for the
 * factory, and follows textChanged to tell when the verdict flips. LineEdit keeps no state of its
 * own: it reads text, caret and selection from the widget and runs the test afresh whenever the
 * description is asked for. Offsets count QString characters, and an end offset is one past the
 * last.
 */
#include "platform/forms/LineEditAccessible.h"

#include "platform/forms/AccessibleFactory.h"
#include "platform/forms/DescriptionChange.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLineEdit>

namespace {

const QString InvalidPrefix = QStringLiteral("Invalid entry: ");

// What makes the edit's text an acceptable entry; a child of the edit. A text
// that makes the entry invalid, or valid again, is told as a change of the
// description, which then says so.
class EntryRule : public QObject {
public:
    // The parameter has been moved from by the time the first verdict is taken, so the member is
    // called through this->. That works because `valid` is declared, and so initialised, before
    // m_wasValid.
    EntryRule(QLineEdit *edit, std::function<bool(const QString &)> valid)
        : QObject(edit), valid(std::move(valid)), m_wasValid(this->valid(edit->text()))
    {
        connect(edit, &QLineEdit::textChanged, this, [this, edit](const QString &text) {
            const bool isValid = this->valid(text);
            // Only a flip is told: texts that are valid, invalid, invalid, valid in turn give two
            // events.
            if (isValid == m_wasValid)
                return;
            m_wasValid = isValid;
            tellDescriptionChanged(QAccessible::queryAccessibleInterface(edit));
        });
    }
    const std::function<bool(const QString &)> valid;

private:
    bool m_wasValid;
};

// EntryRule has no Q_OBJECT, hence dynamic_cast. Null means the edit was not set up here.
const EntryRule *ruleOf(const QLineEdit *edit)
{
    for (const QObject *child : edit->children())
        if (const auto *rule = dynamic_cast<const EntryRule *>(child))
            return rule;
    return nullptr;
}

class LineEdit : public QAccessibleWidget,
                 public QAccessibleTextInterface,
                 public QAccessibleEditableTextInterface {
public:
    explicit LineEdit(QLineEdit *edit) : QAccessibleWidget(edit, QAccessible::EditableText) {}

    QLineEdit *edit() const { return static_cast<QLineEdit *>(widget()); }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        // The caller gets a void pointer, so the cast must pick the right base of this object
        // first.
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (t == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return edit()->text();
        QString text = QAccessibleWidget::text(t);
        const EntryRule *rule = ruleOf(edit());
        if (t != QAccessible::Description || !rule || rule->valid(edit()->text()))
            return text;
        // The description reads on after the prefix: "Whole seconds" becomes "Invalid entry: whole
        // seconds". With no description the prefix stands alone.
        if (!text.isEmpty())
            text[0] = text[0].toLower();
        return InvalidPrefix + text;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = !edit()->isReadOnly();
        s.readOnly = edit()->isReadOnly();
        s.selectableText = true;
        return s;
    }

    // Text.
    void selection(int index, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        // The offsets are already 0 here, which is the answer when there is no such selection.
        if (index != 0 || !edit()->hasSelectedText())
            return;
        *startOffset = edit()->selectionStart();
        *endOffset = edit()->selectionEnd();
    }
    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int index) override
    {
        if (index == 0)
            edit()->deselect();
    }
    void setSelection(int index, int startOffset, int endOffset) override
    {
        // Qt takes a start and a length: 2 to 5 is start 2, length 3.
        if (index == 0)
            edit()->setSelection(startOffset, endOffset - startOffset);
    }
    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int position) override { edit()->setCursorPosition(position); }
    QString text(int startOffset, int endOffset) const override
    {
        return edit()->text().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(edit()->text().size()); }
    QRect characterRect(int offset) const override
    {
        const QString text = edit()->text();
        // The offset just after the last character is a caret place but has no character to
        // measure.
        if (offset < 0 || offset >= text.size())
            return QRect();
        const QFontMetrics metrics(edit()->font());
        const QRect caret = edit()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        // Measured from the caret, whose place already takes in any scrolling of the text. With
        // the caret at offset 5 and x 40, and widths of 14 for the first two characters and 35 for
        // the first five, offset 2 lies at 40 + 14 - 35 = 19.
        const int x = caret.center().x() + metrics.horizontalAdvance(text.left(offset)) -
                      metrics.horizontalAdvance(text.left(edit()->cursorPosition()));
        const QRect r(x, caret.top(), metrics.horizontalAdvance(text.at(offset)), caret.height());
        return QRect(edit()->mapToGlobal(r.topLeft()), r.size());
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        // Measures character by character until one holds the point, which is in screen
        // coordinates like the rectangles.
        for (int offset = 0; offset < characterCount(); ++offset)
            if (characterRect(offset).contains(point))
                return offset;
        return -1;
    }
    void scrollToSubstring(int, int) override {}
    // The offset at the text's end belongs to the run too: in a text of 5, offset 5 gives 0 to 5,
    // and offset 6 gives 0 to 0.
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = offset < 0 || offset > characterCount() ? 0 : characterCount();
        return QString();
    }

    // Editable text.
    void deleteText(int startOffset, int endOffset) override
    {
        edit()->setSelection(startOffset, endOffset - startOffset);
        edit()->del();
    }
    void insertText(int offset, const QString &text) override
    {
        // Moving the cursor drops the selection, which insert() would otherwise replace.
        edit()->setCursorPosition(offset);
        edit()->insert(text);
    }
    void replaceText(int startOffset, int endOffset, const QString &text) override
    {
        // insert() replaces what is selected, so the range is selected first.
        edit()->setSelection(startOffset, endOffset - startOffset);
        edit()->insert(text);
    }
};

QAccessibleInterface *lineEditFactory(const QString &, QObject *object)
{
    auto *edit = qobject_cast<QLineEdit *>(object);
    return edit && ruleOf(edit) ? new LineEdit(edit) : nullptr;
}

} // namespace

void makeAccessibleLineEdit(QLineEdit *edit, std::function<bool(const QString &)> valid)
{
    // The rule comes first, as the factory answers null for an edit without one. The edit owns it,
    // and the verdict on the present text is taken without telling.
    new EntryRule(edit, std::move(valid));
    answerWithFactory<lineEditFactory, LineEdit>(edit);
}
