#pragma once
// A one-line edit as assistive tools see it, in place of Qt's own: the same
// role, name, text, caret and selection, but one run of text attributes over
// the whole text (Qt's own gives every offset a run of its own, of no length,
// and a screen reader that joins them loses the last character), and, while
// `valid` says the text is not an acceptable entry, an accessible description
// that begins "Invalid entry: " before the one set with
// setAccessibleDescription. The toolkit has no invalid-entry state to give,
// and tells a changed description without its text, so a screen reader says
// it where it reads the description: as the edit gets the focus, and when
// asked where it is.

#include <QString>

#include <functional>

class QLineEdit;

void makeAccessibleLineEdit(QLineEdit *edit, std::function<bool(const QString &)> valid);
