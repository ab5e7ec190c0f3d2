#pragma once
// The window's keys, beside the mouse:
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

class HeaderTips;
class TForm1;

void addKeys(TForm1 &form, HeaderTips &tips);

// The Show/hide menu opened from the keyboard, below the grid's selected row.
void popupShowHideBelowRow(TForm1 &form);
