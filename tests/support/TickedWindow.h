#pragma once
// The real window, shown and active, whose rows come from the test alone:
// its timer stopped, the test calls timerTimer(), one row a second of the
// interval.

#include "myForm.h"
#include "platform/stringgrid/StringGrid.h"

#include <QTest>
#include <QTimer>

// False when the window did not become active.
[[nodiscard]] inline bool showTickedByTheTest(TForm1 &form)
{
    form.timer->stop();
    form.show();
    form.activateWindow();
    if (!QTest::qWaitForWindowActive(&form))
        return false;
    form.grid->setFocus();
    return true;
}
