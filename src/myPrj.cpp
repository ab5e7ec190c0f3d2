// The program: the application object, the main window, and the event loop
// until the window is closed.

#include "Startup.h"
#include "myForm.h"

int main(int argc, char **argv)
{
    const auto app = startApplication(argc, argv);
    TForm1 Form1;
    app->MainForm = &Form1;
    Form1.show();
    return app->exec();
}
