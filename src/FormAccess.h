#pragma once
// What the window offers beside the mouse: its controls to assistive tools
// (the grid as a table, the two clickable captions as push buttons, the
// interval edit's name), its keys, the clipboard, the headers' tooltips, and
// an interval caret that rests after ten seconds without input.
// Everything here is added to a finished window; the layout, the tab order
// and the handlers stay as they are.
//
// Keys:
//   F1                      the about box (as a double click on the grid)
//   Ctrl+L                  clears the grid (as "Clear grid")
//   Menu or Shift+F10       on the focused grid: the Show/hide menu, below the
//                           selected row
//   Ctrl+C (Copy)           on the focused grid: the header line and the
//                           selected row, as tab-separated text
//   Ctrl+Shift+C            on the focused grid: the header line and every row
//   F2                      on the focused grid: the tip of the first shown
//                           interface column, then of the next one
//   Escape                  on the focused grid: closes the tip

class TForm1;

void addFormAccess(TForm1 &form);

// The Show/hide menu opened from the keyboard, below the grid's selected row.
void popupShowHideBelowRow(TForm1 &form);
