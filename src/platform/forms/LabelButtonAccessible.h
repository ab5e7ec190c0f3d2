#pragma once
// A clickable label shown to assistive tools as what it is used as: a push
// button named by its caption, whose Press action does what a click does
// (calls OnClick), with the window's key that does the same as the action's
// key binding: an accelerator in the desktop's notation ("<Control>l",
// "<Shift>F10"), or none.

#include <QString>

class TLabel;

void makeAccessibleButton(TLabel *label, const QString &accelerator = QString());
