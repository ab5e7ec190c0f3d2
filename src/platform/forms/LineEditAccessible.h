#pragma once
// A one-line edit as assistive tools see it, in place of Qt's own: the same
// role, name, text, caret and selection, but one run of text attributes over
// the whole text (Qt's own gives every offset a run of its own, of no length,
// and a screen reader that joins them loses the last character), and, while
// `valid` says the text is not an acceptable entry, an accessible description
// that begins "Invalid entry: " before the one set with
// setAccessibleDescription. The toolkit has no invalid-entry state to give.
// Each time the text makes the entry invalid, or valid again, the change of
// the description is told with its new text (DescriptionChange.h), which a
// screen reader says at once while the edit has the focus; it also reads the
// description as the edit gets the focus, and when asked where it is.

#include <QString>

#include <functional>

class QLineEdit;

void makeAccessibleLineEdit(QLineEdit *edit, std::function<bool(const QString &)> valid);
