// The main of the tests of the main window: the program's own start-up, on
// the offscreen platform unless the environment names another.

#include "app/Startup.h"

#include <QtGlobal>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // Also when CTest lists the tests, which it does without their environment.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const auto app = startApplication(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
