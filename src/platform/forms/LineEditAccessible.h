#pragma once
// A one-line edit as assistive tools see it, in place of Qt's own: the same
// role, name, text, caret and selection, but one run of text attributes over
// the whole text (Qt's own gives every offset a run of its own, of no length,
// and a screen reader that joins them loses the last character), and, while
// `valid` says the text is not an acceptable entry, an accessible description
// that begins "Invalid entry: " (the toolkit has no invalid-entry state to
// give; a screen reader speaks a description that changes on the focused
// control). The description given later with setAccessibleDescription stays
// the rest of it.

#include <QString>

#include <functional>

class QLineEdit;

void makeAccessibleLineEdit(QLineEdit *edit, std::function<bool(const QString &)> valid);
