#include "app/Application.h"

TApplication::TApplication(int& Argc, char** Argv) : QApplication(Argc, Argv)
{
    setApplicationName(QStringLiteral("Lextant"));
}

bool TApplication::notify(QObject* Receiver, QEvent* Event)
{
    try {
        return QApplication::notify(Receiver, Event);
    } catch (...) {
        ReportCurrentException();
        return false;
    }
}

void TApplication::ReportCurrentException() noexcept
{
    HandleException(activeWindow(), OnException);
}
