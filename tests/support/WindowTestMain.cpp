// The main of the tests of the main window: the program's own start-up, on
// the offscreen platform unless the environment names another.

#include "app/Startup.h"
#include "support/Offscreen.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    useOffscreenUnlessNamed();
    const auto app = startApplication(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
