#include "window/FormAccess.h"

#include "myForm.h"
#include "platform/forms/CaretBlink.h"
#include "platform/forms/LabelButtonAccessible.h"
#include "platform/stringgrid/StringGrid.h"
#include "platform/stringgrid/StringGridAccessible.h"
#include "table/TableText.h"
#include "window/HeaderTips.h"
#include "window/Keys.h"

#include <QLineEdit>

void addFormAccess(TForm1 &form)
{
    const TrafficTable *cells = &form.Cells;
    GridAccessibility::install(form.grid, QStringLiteral("UDP packet statistics"), [cells](int col, int row) {
        return QString::fromStdString(plainCellText(*cells, col, row));
    });
    makeAccessibleButton(form.lblClear);
    makeAccessibleButton(form.Label3);
    form.txtInterval->setAccessibleName(QStringLiteral("Refresh every (ms)"));
    form.txtInterval->setAccessibleDescription(QStringLiteral("From 100 to 10000 milliseconds"));
    new CaretBlink(form.txtInterval);
    addKeys(form, *new HeaderTips(form));
}
