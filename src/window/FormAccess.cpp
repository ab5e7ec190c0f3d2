/*
 * Runs once over controls that already exist, handing each to the helper that names or describes
 * it for assistive tools. Cell text and interval validity are supplied as callbacks, so they are
 * worked out from the table and the typed text when asked for. The header tips come last but one,
 * because the key handling takes them by reference.
 */
#include "window/FormAccess.h"

#include "platform/forms/CaretBlink.h"
#include "platform/forms/CheckMenuAccessible.h"
#include "platform/forms/FormControls.h"
#include "platform/forms/LabelButtonAccessible.h"
#include "platform/forms/LineEditAccessible.h"
#include "platform/runtime/TextToInt.h"
#include "platform/stringgrid/StringGrid.h"
#include "platform/stringgrid/StringGridAccessible.h"
#include "table/TableText.h"
#include "window/HeaderTips.h"
#include "window/Keys.h"
#include "window/ShowHideMenu.h"

#include <QLineEdit>

void addFormAccess(const FormParts &parts)
{
    // The lambda below copies this pointer rather than capturing `parts`, so it depends on the
    // table's lifetime and not on that of the caller's struct.
    const TrafficTable *cells = &parts.table;
    GridAccessibility::install(
        &parts.grid, QStringLiteral("UDP packet statistics"),
        [cells](int col, int row) { return QString::fromStdString(plainCellText(*cells, col, row)); });
    // Plain text, tied to no binding: a key changed elsewhere must be changed here too.
    parts.grid.setAccessibleDescription(QStringLiteral(
        "Keys: the arrows, Page Up, Page Down, Home and End move through the rows; F2 reads an interface's "
        "figures, Escape closes them; Menu or Shift+F10 shows or hides interfaces; Control+C copies the "
        "selected row, Control+Shift+C every row; Control+L clears the grid; F1 tells what this is"));
    makeAccessibleButton(&parts.clearCaption, QStringLiteral("<Control>l"));
    makeAccessibleButton(&parts.showHideCaption, QStringLiteral("<Shift>F10"));
    parts.interval.setAccessibleName(QStringLiteral("Refresh every (ms)"));
    parts.interval.setAccessibleDescription(QStringLiteral("From 100 to 10000 milliseconds"));
    // Ignored as the interval takes it (txtIntervalChange): not a number, or out of range.
    makeAccessibleLineEdit(&parts.interval, [](const QString &text) {
        const auto value = textToInt(text.toStdString());
        // The order matters: `*value` may be read only once the text has parsed as a number.
        return value && isRefreshInterval(*value);
    });
    makeAccessibleCheckMenu(&parts.showHide.menu());
    parts.renderer.setAccessibleName(QStringLiteral("Cell renderer, not shown"));
    parts.renderer.setAccessibleDescription(
        QStringLiteral("It draws the grid's cells and takes no input; Tab goes on to the grid"));
    new CaretBlink(&parts.interval);
    auto *tips = new HeaderTips(parts.window, parts.grid, parts.table, parts.udp);
    addKeys({parts.window, parts.interval, parts.table, parts.showHide, *tips, parts.about, parts.clear});
}
