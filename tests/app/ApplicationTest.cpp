// The application object: its name, normal event delivery, and its
// last-resort handler, which reports the exception being handled through
// OnException or the program's reporter. The handler is tested from a catch
// block of the test's own, not by throwing through Qt's frames. The program
// makes its own application object, so it has a main() of the usual kind and
// builds TApplication inside the test.
#include <QEvent>
#include <QTimer>
#include <gtest/gtest.h>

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
}

} // namespace
