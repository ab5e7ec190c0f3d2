#pragma once
// The real window, shown and active, whose rows come from the test alone:
// its timer stopped, the test calls timerTimer(), and made with secondsApart
// as its clock, one row a second.

#include "myForm.h"
#include "platform/stringgrid/StringGrid.h"

#include <QTest>
#include <QTimer>

#include <cstdint>

// The window's clock for such a test: each reading of it is a second after
// the one before, however fast the test ticks, so that every row's rates are
// its counters' rises a second.
inline std::uint64_t secondsApart()
{
    static std::uint64_t now = 0;
    return now += 1000;
}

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
