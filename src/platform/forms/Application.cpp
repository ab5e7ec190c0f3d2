/*
 * Turns exceptions that reach the event loop into an error box: notify() catches them around Qt's
 * own delivery and hands them to HandleException, and the loop goes on.
 */
#include "platform/forms/Application.h"

#include <QEvent>
#include <QMessageBox>
#include <QWidget>

#include <stdexcept>

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv) {}

TApplication *Application()
{
    // The cast is unchecked: the process's application object must be a TApplication. Null before
    // it exists.
    return static_cast<TApplication *>(QCoreApplication::instance());
}

void TApplication::HandleException(std::exception_ptr error)
{
    QString text = QStringLiteral("Unknown error");
    try {
        // Rethrown to find its type; bad_alloc is caught first because it is a std::exception too.
        std::rethrow_exception(error);
    } catch (const std::bad_alloc &) {
        text = QStringLiteral("Out of memory");
    } catch (const std::exception &e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
    }
    try {
        QMessageBox box(QMessageBox::Critical, Title, text, QMessageBox::Ok);
        box.exec();
    } catch (...) {
        // Nothing is left to show it with; the program goes on.
    }
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        const bool handled = QApplication::notify(receiver, event);
        // A close that the window ignores leaves the program running.
        if (event->type() == QEvent::Close && receiver == MainForm && event->isAccepted())
            QCoreApplication::quit();
        return handled;
    } catch (...) {
        HandleException(std::current_exception());
        return false;
    }
}
