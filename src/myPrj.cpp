// The program: the application object, its icon, the main window, and the
// event loop until the window is closed.

#include "app/Startup.h"
#include "myForm.h"

#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPixmap>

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
    const auto app = startApplication(argc, argv, true);
    QApplication::setWindowIcon(programIcon());

    TForm1 Form1;
    app->MainForm = &Form1;
    Form1.show();
    return app->exec();
}
