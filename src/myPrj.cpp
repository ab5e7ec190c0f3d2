// The program: the application object, its title, the main window, and the
// event loop until the window is closed.

#include "myForm.h"
#include "platform/forms/Application.h"
#include "platform/forms/DisplayCheck.h"
#include "platform/forms/FontSubstitutes.h"

#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QThreadPool>

namespace {

// The program's icon, compiled in at the sizes window systems ask for. Read
// as PNG and nothing else: a reader that may guess the format loads every
// image plugin on the system to ask it, even when told the format.
QIcon programIcon()
{
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128}) {
        QImageReader reader(QStringLiteral(":/icon/zelvo-%1.png").arg(size), "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

} // namespace

int main(int argc, char **argv)
{
    keepFreedMemory();
    installFontSubstitutions();
    DisplayCheck displayCheck("zelvo", argc, argv);
    TApplication app(argc, argv);
    displayCheck.done();
    // Qt's raster engine splits every fill taller than about a hundred lines
    // (the scroll bar's, on each tick) into tasks for the global thread pool
    // and waits for them. For fills this narrow the hand-offs cost far more
    // than the work; one helper thread gives the same pixels with about a
    // third fewer of them.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    app.Title = QStringLiteral("Zelvo - UDP Packet counter");
    QGuiApplication::setDesktopFileName(QStringLiteral("org.zelvo.Zelvo"));
    QApplication::setWindowIcon(programIcon());

    TForm1 Form1;
    app.MainForm = &Form1;
    Form1.show();
    return app.exec();
}
