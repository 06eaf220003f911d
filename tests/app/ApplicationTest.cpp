// The application object: its name, normal event delivery, closing its
// windows on a signal, and its last-resort handler, which reports the exception being handled through
// OnException or the program's reporter. The handler is tested from a catch
// block of the test's own, not by throwing through Qt's frames. The program
// makes its own application object, so it has a main() of the usual kind and
// builds TApplication inside the test.
#include <QEvent>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "app/Application.h"
#include "platform/Exceptions.h"

namespace {

// An object that counts the user events it handled.
class TCountingObject final : public QObject {
public:
    int Handled = 0;

    bool event(QEvent* Event) override
    {
        if (Event->type() == QEvent::User) {
            ++Handled;
            return true;
        }
        return QObject::event(Event);
    }
};

TEST(ApplicationTest, DeliversEventsAndReportsTheExceptionBeingHandled)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int Argc = 1;
    char Name[] = "application_tests";
    char* Argv[] = {Name, nullptr};
    TApplication App(Argc, Argv);
    EXPECT_EQ(QApplication::applicationName(), QStringLiteral("Lextant"));

    TCountingObject Object;
    QEvent Direct(QEvent::User);
    EXPECT_TRUE(QCoreApplication::sendEvent(&Object, &Direct));
    QCoreApplication::postEvent(&Object, new QEvent(QEvent::User));
    QTimer::singleShot(0, &App, &QCoreApplication::quit);
    EXPECT_EQ(App.exec(), 0);
    EXPECT_EQ(Object.Handled, 2);

    // Without OnException the report goes to the program's reporter.
    std::vector<QString> Reported;
    const TMessageReporterGuard Reporter([&](QWidget*, const QString& Text) { Reported.push_back(Text); });
    try {
        throw Exception("handler failed");
    } catch (...) {
        App.ReportCurrentException();
    }
    EXPECT_EQ(Reported, std::vector<QString>{QStringLiteral("handler failed")});

    std::vector<QString> Shown;
    App.OnException = [&](QWidget*, const QString& Text) { Shown.push_back(Text); };
    try {
        throw std::runtime_error("timer failed");
    } catch (...) {
        App.ReportCurrentException();
    }
    try {
        throw 42;
    } catch (...) {
        App.ReportCurrentException();
    }
    EXPECT_EQ(Shown, (std::vector<QString>{QStringLiteral("timer failed"), QStringLiteral("Unknown error")}));
    EXPECT_EQ(Reported.size(), 1u);

    // A failing report ends there.
    App.OnException = [](QWidget*, const QString&) { throw std::runtime_error("no box"); };
    try {
        throw 1;
    } catch (...) {
        App.ReportCurrentException();
    }

    // A signal that comes while a modal box is up closes the box, then the
    // window, from the event loop; the program's loop ends as on Exit.
    App.CloseWindowsOnSignals();
    QWidget Window;
    Window.show();
    bool BoxEnded = false;
    bool WindowShownUnderBox = false;
    QTimer::singleShot(0, &App, [&] {
        QMessageBox Box(QMessageBox::NoIcon, QStringLiteral("Lextant"), QStringLiteral("Busy"), QMessageBox::Ok, &Window);
        QTimer::singleShot(0, &Box, [&] {
            WindowShownUnderBox = Window.isVisible() && Box.isVisible();
            std::raise(SIGTERM);
        });
        Box.exec();
        BoxEnded = true;
    });
    EXPECT_EQ(App.exec(), 0);
    EXPECT_TRUE(WindowShownUnderBox);
    EXPECT_TRUE(BoxEnded);
    EXPECT_FALSE(Window.isVisible());
}

} // namespace
