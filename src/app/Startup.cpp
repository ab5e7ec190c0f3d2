/*
 * Runs the start-up steps in order: process-wide settings, then the application object, built
 * between the display check's construction and its done(), then the title, which is a member of
 * that object.
 */
#include "app/Startup.h"

#include "app/DisplayCheck.h"
#include "app/FontSubstitutes.h"
#include "platform/runtime/MemoryPolicy.h"

#include "Version.h"

#include <QGuiApplication>

#include <optional>

std::unique_ptr<TApplication> startApplication(int &argc, char **argv, bool checkDisplay)
{
    // Before Qt's first allocations, so that they are kept as well.
    keepFreedMemory();
    installFontSubstitutions();
    // Stays empty without checkDisplay, so done() is skipped too.
    std::optional<DisplayCheck> displayCheck;
    if (checkDisplay)
        displayCheck.emplace("zelvo", argc, argv);
    auto app = std::make_unique<TApplication>(argc, argv);
    if (displayCheck)
        displayCheck->done();
    app->Title = QStringLiteral(ZELVO_APPLICATION_TITLE);
    QGuiApplication::setDesktopFileName(QStringLiteral("org.zelvo.Zelvo"));
    return app;
}
