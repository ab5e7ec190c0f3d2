#include "Startup.h"

#include "sampling/InterfaceReader.h"

#include <QGuiApplication>

std::unique_ptr<TApplication> startApplication(int &argc, char **argv)
{
    // Before Qt's first allocations, so that they are kept as well.
    keepFreedMemory();
    auto app = std::make_unique<TApplication>(argc, argv);
    app->Title = QStringLiteral("Zelvo - UDP Packet counter");
    QGuiApplication::setDesktopFileName(QStringLiteral("org.zelvo.Zelvo"));
    return app;
}
