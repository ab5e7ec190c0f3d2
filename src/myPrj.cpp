// The program: the application object, its title, the main window, and the
// event loop until the window is closed.

#include "Application.h"
#include "myForm.h"

int main(int argc, char **argv)
{
    keepFreedMemory();
    TApplication app(argc, argv);
    app.Title = QStringLiteral("Zelvo - UDP Packet counter");
    QGuiApplication::setDesktopFileName(QStringLiteral("org.zelvo.Zelvo"));

    TForm1 Form1;
    app.MainForm = &Form1;
    Form1.show();
    return app.exec();
}
