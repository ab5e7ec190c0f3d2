#pragma once
// A clickable label shown to assistive tools as what it is used as: a push
// button named by its caption, whose Press action does what a click does
// (calls OnClick).

class TLabel;

void makeAccessibleButton(TLabel *label);
