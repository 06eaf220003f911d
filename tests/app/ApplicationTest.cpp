// The application object's general error handler: an exception that leaves an
// event handler is reported with its text and the program goes on. The
// program makes its own application object, so it has a main() of the usual
// kind and builds TApplication inside the test.
#include <QEvent>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "app/Application.h"
#include "platform/Exceptions.h"

namespace {

// An object whose handler of user events throws, and which counts the events it handled.
class TThrowingObject final : public QObject {
public:
    int Handled = 0;

    bool event(QEvent* Event) override
    {
        if (Event->type() == QEvent::User)
            throw Exception("handler failed");
        if (Event->type() == QEvent::Type(QEvent::User + 1)) {
            ++Handled;
            return true;
        }
        return QObject::event(Event);
    }
};

TEST(ApplicationTest, AnExceptionLeavingAnEventIsReportedAndTheProgramGoesOn)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int Argc = 1;
    char Name[] = "application_tests";
    char* Argv[] = {Name, nullptr};
    TApplication App(Argc, Argv);
    EXPECT_EQ(QApplication::applicationName(), QStringLiteral("Lextant"));
    std::vector<QString> Shown;
    App.OnException = [&](QWidget*, const QString& Text) { Shown.push_back(Text); };

    TThrowingObject Object;
    QEvent Failing(QEvent::User);
    EXPECT_FALSE(QCoreApplication::sendEvent(&Object, &Failing));
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Shown[0], QStringLiteral("handler failed"));

    // Through the event loop: a posted event that fails, then one that does not.
    QCoreApplication::postEvent(&Object, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&Object, new QEvent(QEvent::Type(QEvent::User + 1)));
    QTimer::singleShot(0, &App, [] { throw std::runtime_error("timer failed"); });
    QTimer::singleShot(20, &App, &QCoreApplication::quit);
    EXPECT_EQ(App.exec(), 0);
    ASSERT_EQ(Shown.size(), 3u);
    EXPECT_EQ(Shown[1], QStringLiteral("handler failed"));
    EXPECT_EQ(Shown[2], QStringLiteral("timer failed"));
    EXPECT_EQ(Object.Handled, 1);
}

} // namespace
