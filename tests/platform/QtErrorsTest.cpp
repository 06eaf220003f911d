// The GUI's error seam: the program's reporter and its replacement, Guarded
// for every kind of exception, and the guards that put state back when an
// exception leaves their scope.
#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/QtErrors.h"

namespace {

struct TReport {
    // Kept only to compare which widget was passed; the report does not own it.
    QWidget* Parent;
    QString Text;
    bool operator==(const TReport&) const = default;
};

// Collects what reaches the program's reporter while it lives.
struct TCollector {
    std::vector<TReport> Reports;
    // Declared after Reports and so destroyed before it: the reporter is withdrawn while the
    // vector it fills still exists. The lambda holds this, so a collector must stay where it was
    // built.
    TMessageReporterGuard Guard{[this](QWidget* Parent, const QString& Text) { Reports.push_back({Parent, Text}); }};
};

QString Q(const char* Utf8)
{
    return QString::fromUtf8(Utf8);
}

TEST(QtErrors, GuardedReportsEveryKindOfExceptionThroughTheReporter)
{
    struct TRow {
        const char* Name;
        std::function<void()> Throw;
        QString Expected;
    };
    // The first row's word has six bytes in Windows-1251 and twelve in UTF-8, so the match shows
    // that the message was converted and not passed on as it came. The int stands for exceptions
    // that carry no text at all.
    const TRow Rows[] = {
        {"our error (Windows-1251 message)", [] { throw Exception("\xCE\xF8\xE8\xE1\xEA\xE0 x"); },
         Q("\xD0\x9E\xD1\x88\xD0\xB8\xD0\xB1\xD0\xBA\xD0\xB0 x")},
        {"a standard error", [] { throw std::runtime_error("broken"); }, Q("broken")},
        {"anything else", [] { throw 42; }, Q("Unknown error")},
    };
    QWidget Parent;
    for (const TRow& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        // A fresh collector for each row, so the whole list can be compared with exactly one
        // report.
        TCollector Collector;
        Guarded(&Parent, Row.Throw);
        EXPECT_EQ(Collector.Reports, (std::vector<TReport>{{&Parent, Row.Expected}}));
    }
}

TEST(QtErrors, GuardedWorkWithoutErrorReportsNothing)
{
    TCollector Collector;
    int Runs = 0;
    Guarded(nullptr, [&] { ++Runs; });
    EXPECT_EQ(Runs, 1);
    EXPECT_TRUE(Collector.Reports.empty());
}

TEST(QtErrors, AGivenShowWinsOverTheReporterAndAFailingReportIsDropped)
{
    TCollector Collector;
    std::vector<QString> Shown;
    RunGuarded(nullptr, [&](QWidget*, const QString& Text) { Shown.push_back(Text); }, [] { throw 1; });
    EXPECT_EQ(Shown, std::vector<QString>{Q("Unknown error")});
    EXPECT_TRUE(Collector.Reports.empty());
    // Neither a failing Show nor a failing reporter lets the error out.
    RunGuarded(nullptr, [](QWidget*, const QString&) { throw std::runtime_error("no box"); }, [] { throw 1; });
    // This guard replaces Collector's reporter until the test ends. Nothing is checked after the
    // call: an exception getting out would itself fail the test.
    const TMessageReporterGuard Failing([](QWidget*, const QString&) { throw std::bad_alloc(); });
    Guarded(nullptr, [] { throw Exception("x"); });
}

TEST(QtErrors, ReporterGuardPutsThePreviousReporterBack)
{
    TCollector Outer;
    {
        TCollector Inner;
        ReportMessage(nullptr, Q("inner"));
        EXPECT_EQ(Inner.Reports.size(), 1u);
    }
    ReportMessage(nullptr, Q("outer"));
    // Comparing the whole list also shows that "inner" never reached the outer collector.
    EXPECT_EQ(Outer.Reports, (std::vector<TReport>{{nullptr, Q("outer")}}));
}

// Once a message box is shown modally, Look is given it and the box is
// accepted.
void WhenAMessageBoxShows(std::function<void(QMessageBox*)> Look)
{
    // A modal box blocks its caller in an event loop of its own, so the look has to come from a
    // timer started beforehand, which ticks inside that loop. The application owns the timer in
    // case no box ever shows.
    auto* Poll = new QTimer(qApp);
    Poll->setInterval(10);
    QObject::connect(Poll, &QTimer::timeout, Poll, [Poll, Look = std::move(Look)] {
        if (auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            // Stopped before Look runs, so no later tick handles the same box again. The timer's
            // own slot is still running, so it may not be deleted on the spot; deleteLater waits
            // for the event loop.
            Poll->stop();
            Poll->deleteLater();
            Look(Box);
            // Accepting ends the box's loop; without it the code that showed the box would never
            // go on.
            Box->accept();
        }
    });
    Poll->start();
}

TEST(QtErrors, WithoutAReporterAMessageBoxShowsTheText)
{
    // An empty function takes the reporter away, which makes messages go to a box. No guard is
    // used here, so Old must be set again by hand.
    const TMessageBoxFunc Old = SetMessageReporter({});
    QApplication::setApplicationName(Q("Lextant"));
    QString Title, Text, Name;
    // The texts are copied out because the box is closed by the time they are checked. Capturing
    // locals by reference works as Guarded returns only after that.
    WhenAMessageBoxShows([&](QMessageBox* Box) {
        Title = Box->windowTitle();
        Text = Box->text();
        Name = Box->objectName();
    });
    Guarded(nullptr, [] { throw Exception("Cannot open file \"x\"."); });
    SetMessageReporter(Old);
    EXPECT_EQ(Title, Q("Lextant"));
    EXPECT_EQ(Text, Q("Cannot open file \"x\"."));
    EXPECT_EQ(Name, Q("MessageBox"));
}

TEST(QtErrors, AMessageBoxShowsItsTitleAndEveryLineWhole)
{
    const TMessageBoxFunc Old = SetMessageReporter({});
    QApplication::setApplicationName(Q("Lextant"));
    for (const QString& Text : {Q("Text Not Found"), Q("Lextant 0.1\nCopyright (C) 2026 The Lextant developers"),
                                Q("Configuration file \"/home/someone/.config/lextant.config\": the setting")}) {
        SCOPED_TRACE(Text.toStdString());
        int Shown = 0;
        int Needed = 0;
        bool WrappedWhole = false;
        WhenAMessageBoxShows([&](QMessageBox* Box) {
            const auto* Label = Box->findChild<QLabel*>(Q("qt_msgbox_label"));
            Shown = Label != nullptr ? Label->contentsRect().width() : 0;
            // Lines are measured one at a time, as an LF in the text starts a new row; the widest
            // one counts.
            for (const QString& Line : Text.split(QLatin1Char('\n')))
                Needed = std::max(Needed, Label->fontMetrics().horizontalAdvance(Line));
            // The title sets a lower limit as well: one 50 pixels wide asks for 2 * 50 + 120 = 220
            // pixels, even over a shorter text.
            Needed = std::max(Needed, 2 * Box->fontMetrics().horizontalAdvance(Box->windowTitle()) + 120);
            // A line too long for the box is wrapped at its blanks, every row shown.
            WrappedWhole = Label->wordWrap() && Label->heightForWidth(Shown) <= Label->contentsRect().height();
        });
        ReportMessage(nullptr, Text);
        EXPECT_TRUE(Shown >= Needed || WrappedWhole) << Shown << " of " << Needed;
    }
    SetMessageReporter(Old);
}

// An object with an edit bracket that counts its depth.
struct TBracketed {
    int Depth = 0;
    int Opened = 0;
    // Depth falls back to 0, so Opened keeps the proof that the brackets were opened at all.
    void BeginEdit() { ++Depth, ++Opened; }
    // Called while an exception unwinds the stack, where a second exception would end the program.
    void EndEdit() noexcept { --Depth; }
};

TEST(QtErrors, GuardsPutTheirStateBackWhenAnErrorLeaves)
{
    int Counter = 5;
    bool Flag = false;
    TBracketed Object;
    QWidget Widget;
    ASSERT_TRUE(Widget.updatesEnabled());
    TCollector Collector;
    // Unwinding destroys the guards in reverse order, so every state is back by the time Guarded
    // returns. The second guards on Flag and Object check that nesting does not spoil what the
    // first ones restore.
    Guarded(nullptr, [&] {
        const TCounterGuard Count(Counter);
        const TFlagGuard Raised(Flag);
        const TFlagGuard Again(Flag);
        const TEditBracketGuard<TBracketed> Edit(Object);
        const TEditBracketGuard<TBracketed> Nested(Object);
        const TUpdatesLock Updates(&Widget);
        const TBusyCursor Cursor;
        EXPECT_EQ(Counter, 6);
        EXPECT_TRUE(Flag);
        EXPECT_EQ(Object.Depth, 2);
        EXPECT_FALSE(Widget.updatesEnabled());
        // A failed ASSERT returns from the lambda only. The throw is then skipped, and the count
        // of reports below fails too.
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        throw Exception("failed");
    });
    EXPECT_EQ(Collector.Reports.size(), 1u);
    EXPECT_EQ(Counter, 5);
    EXPECT_FALSE(Flag);
    EXPECT_EQ(Object.Depth, 0);
    EXPECT_EQ(Object.Opened, 2);
    EXPECT_TRUE(Widget.updatesEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(QtErrors, UpdatesLockKeepsAWidgetThatWasLockedLocked)
{
    QWidget Widget;
    // A lock that simply enabled updates at its end would pass the test above but fail here.
    Widget.setUpdatesEnabled(false);
    {
        const TUpdatesLock Updates(&Widget);
    }
    EXPECT_FALSE(Widget.updatesEnabled());
}

} // namespace
