#include "window/FormAccess.h"

#include "platform/forms/CaretBlink.h"
#include "platform/forms/FormControls.h"
#include "platform/forms/LabelButtonAccessible.h"
#include "platform/stringgrid/StringGrid.h"
#include "platform/stringgrid/StringGridAccessible.h"
#include "table/TableText.h"
#include "window/HeaderTips.h"
#include "window/Keys.h"

#include <QLineEdit>

void addFormAccess(const FormParts &parts)
{
    const TrafficTable *cells = &parts.table;
    GridAccessibility::install(
        &parts.grid, QStringLiteral("UDP packet statistics"),
        [cells](int col, int row) { return QString::fromStdString(plainCellText(*cells, col, row)); });
    makeAccessibleButton(&parts.clearCaption);
    makeAccessibleButton(&parts.showHideCaption);
    parts.interval.setAccessibleName(QStringLiteral("Refresh every (ms)"));
    parts.interval.setAccessibleDescription(QStringLiteral("From 100 to 10000 milliseconds"));
    new CaretBlink(&parts.interval);
    auto *tips = new HeaderTips(parts.window, parts.grid, parts.table, parts.udp);
    addKeys({parts.window, parts.interval, parts.table, parts.showHide, *tips, parts.about, parts.clear});
}
