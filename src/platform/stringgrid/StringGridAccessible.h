#pragma once
// The string grid as assistive tools see it: a table whose column headers are
// the grid's row 0 and whose rows are the grid's other rows, one accessible
// column per shown grid column (hidden ones, of width 0 or less, are left
// out). Cells are made only when a tool asks for them, so a grid of a million
// rows costs no more than one of ten.
//
// While an assistive client is active (QAccessible::isActive()), the table
// announces rows added at the end, rows removed, a clear and a change of the
// shown columns with the table model-change events, and a new selected row.
// With none active, a change of the grid's shape costs one test of that flag.

#include <QString>

#include <functional>

class QAccessibleEvent;
class StringGrid;

namespace GridAccessibility {

// The text of a cell as it reads aloud, in grid indices.
using CellText = std::function<QString(int col, int row)>;

// Makes `grid` an accessible table named `name`. Once per grid; the text
// function must stay valid as long as the grid.
void install(StringGrid *grid, const QString &name, CellText text);

// Whether an assistive client is active, and where the announcements go:
// QAccessible::isActive() and QAccessible::updateAccessibility() unless a
// test puts its own in their place (on the offscreen platform there is no
// accessibility bridge, and QAccessible::isActive() is always false).
struct Client {
    bool (*active)();
    void (*announce)(QAccessibleEvent *event);
};
void setClient(Client client);

} // namespace GridAccessibility
