#pragma once
// What the window offers beside the mouse: its controls to assistive tools
// (the grid as a table, the two clickable captions as push buttons, the
// interval edit's name), its keys (window/Keys.h), the clipboard, the
// headers' tips, and an interval caret that rests after ten seconds without
// input. Everything here is added to a finished window; the layout, the tab
// order and the handlers stay as they are.

class TForm1;

void addFormAccess(TForm1 &form);
