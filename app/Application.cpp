#include "app/Application.h"

#include <QSocketNotifier>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/Exceptions.h"

namespace {

// The socket pair between the signal handler (it writes to the first) and
// the event loop (it reads the second).
int SignalSockets[2] = {-1, -1};

// Async-signal-safe: one write, errno kept.
void WriteSignal(int Signal)
{
    const int SavedErrno = errno;
    const unsigned char Byte = static_cast<unsigned char>(Signal);
    if (::write(SignalSockets[0], &Byte, 1) < 0) {
        // A full socket already holds a request to close: nothing is lost.
    }
    errno = SavedErrno;
}

} // namespace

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

void TApplication::CloseWindowsOnSignals()
{
    if (SignalSockets[0] >= 0)
        return;
    int Sockets[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, Sockets) != 0)
        throw Exception(std::string("Cannot watch for signals. ") + std::strerror(errno));
    SignalSockets[0] = Sockets[0];
    SignalSockets[1] = Sockets[1];
    auto* Notifier = new QSocketNotifier(Sockets[1], QSocketNotifier::Read, this);
    connect(Notifier, &QSocketNotifier::activated, this, [this] {
        Guarded(nullptr, [this] {
            unsigned char Bytes[64];
            while (::read(SignalSockets[1], Bytes, sizeof Bytes) > 0) {
            }
            CloseWindowsOnSignal();
        });
    });
    struct sigaction Action {};
    Action.sa_handler = WriteSignal;
    sigemptyset(&Action.sa_mask);
    Action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (const int Signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(Signal, &Action, nullptr);
}

void TApplication::CloseWindowsOnSignal()
{
    // A modal dialog's event loop runs inside the work of the window below
    // it: it ends first, as if the user had pressed Escape.
    QWidget* Last = nullptr;
    while (QWidget* Modal = activeModalWidget()) {
        if (Modal == Last || !Modal->close())
            break;
        Last = Modal;
    }
    closeAllWindows();
}
