// The application object and its last-resort error handler: an exception
// that leaves an event handler or a slot is shown with its text, and the
// program goes on. The program's code does not rely on it: slots and
// handlers run their work through Guarded (platform/QtErrors.h), so no
// exception passes through Qt's own code.
#pragma once

#include <QApplication>

#include "platform/QtErrors.h"

// The application object: delivers events like QApplication, and hands any
// exception that leaves a receiver to ReportCurrentException.
class TApplication final : public QApplication {
public:
    TApplication(int& Argc, char** Argv);

    bool notify(QObject* Receiver, QEvent* Event) override;

    // Reports the exception being handled through OnException (the program's
    // reporter when empty), modal to the active window; call only inside a
    // catch block. Never throws.
    void ReportCurrentException() noexcept;

    // From now on SIGTERM, SIGINT and SIGHUP close the program's windows the
    // normal way, from the event loop (modal dialogs first, then every
    // window), so that the main window goes as on Exit and its settings are
    // saved. The signal handler only writes the signal's number to a socket
    // that the event loop watches; it is installed for one signal each, so a
    // second signal of a kind ends the process as usual. Later calls do
    // nothing; throws when the socket cannot be made.
    void CloseWindowsOnSignals();

    // How caught exceptions are shown (the program's reporter unless set).
    TMessageBoxFunc OnException;

private:
    // Closes the modal dialogs, then every window.
    void CloseWindowsOnSignal();
};
