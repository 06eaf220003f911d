// Recent files and their menu items, path shortening and the destroy notifier.
#include <QApplication>
#include <QFontMetrics>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/QtErrors.h"
#include "settings/MainFormConfigs.h"
#include "tests/settings/SettingsTestSupport.h"

namespace {

using TRows = std::vector<std::string>;

// A configuration on a path that is never read or written here.
struct TMenuFixture : TTestWindow {
    QTemporaryDir Dir;
    // Built from the window and the exit item of the base and from Dir, so it must come after
    // them. It is also destroyed before them.
    TMainFormConfig Config{Window, *ExitItem, TempPath(Dir, "unused.config")};
};

} // namespace

TEST(DropFirstDirectory, DropsOneDirectoryPerStep)
{
    struct TRow {
        const char* Before;
        const char* After;
    };
    // The first three rows are steps of one path: the directory after the marker goes, and the
    // marker stays. A path that began with a slash keeps it before the marker. A lone marker or
    // slash leaves nothing, and the empty string stays empty, so repeated steps come to an end.
    const TRow Rows[] = {
        {"/home/u/rfc/", "/.../u/rfc/"},
        {"/.../u/rfc/", "/.../rfc/"},
        {"/.../rfc/", "/.../"},
        {".../", ""},
        {"/", ""},
        {"rfc/", ".../"},
        {"a/b/", ".../b/"},
        {"", ""},
        // A hidden directory is dropped like any other, not mistaken for the marker.
        {"/.ab/c/", "/.../c/"},
        {"/.../.ab/c/", "/.../c/"},
    };
    for (const TRow& Row : Rows) {
        SCOPED_TRACE(Row.Before);
        std::string Directory = Row.Before;
        DropFirstDirectory(Directory);
        EXPECT_EQ(Directory, Row.After);
    }
}

TEST(ShortenPathToWidth, StopsAtTheFirstFormThatFits)
{
    // Widths depend on the font of the machine, so the test measures its limits and does not fix
    // pixel numbers.
    const QFontMetrics Metrics(QApplication::font());
    const auto Width = [&](const char* S) { return Metrics.horizontalAdvance(QString::fromUtf8(S)); };
    // The steps in order, from the full path down to the bare name. The slash before the marker is
    // given up before the marker itself.
    const char* Forms[] = {
        "/home/u/rfc/rfc2616.txt", "/.../u/rfc/rfc2616.txt", "/.../rfc/rfc2616.txt",
        "/.../rfc2616.txt",        ".../rfc2616.txt",        "rfc2616.txt",
    };
    // This step swaps a name for the marker, while the later ones just remove characters. The swap
    // must really make the text narrower, or a limit one pixel below the full width could not lead
    // to the second form.
    ASSERT_GT(Width(Forms[0]), Width(Forms[1])) << "the font measures nothing";
    for (const char* Form : Forms) {
        SCOPED_TRACE(Form);
        // A width equal to the limit still fits.
        EXPECT_EQ(ShortenPathToWidth(Forms[0], Metrics, Width(Form)), Form);
    }
    // Each form one pixel too wide gives the next one.
    for (size_t I = 0; I + 1 < std::size(Forms); ++I) {
        SCOPED_TRACE(Forms[I]);
        EXPECT_EQ(ShortenPathToWidth(Forms[0], Metrics, Width(Forms[I]) - 1), Forms[I + 1]);
    }
    // The name is never cut, even when it does not fit.
    EXPECT_EQ(ShortenPathToWidth(Forms[0], Metrics, 0), "rfc2616.txt");
    EXPECT_EQ(ShortenPathToWidth("rfc2616.txt", Metrics, 0), "rfc2616.txt");
    EXPECT_EQ(ShortenPathToWidth(Forms[0], Metrics, 10000), Forms[0]);
}

TEST(ShortenPathToWidth, OddPathsEndAtTheirNames)
{
    const QFontMetrics Metrics(QApplication::font());
    struct TRow {
        const char* Path;
        const char* Shortest;
    };
    // Dot names other than the exact marker are ordinary directories, as in "..../f". A path that
    // ends in a slash has an empty name, so nothing is left of it.
    const TRow Rows[] = {
        {"", ""},
        {"/", ""},
        {"//f", "f"},
        {"/.../f", "f"},
        {"..../f", "f"},
        {".../.../f", "f"},
        {"a/b/c", "c"},
        {"/home//u/f", "f"},
        {"/.hidden/.x/f", "f"},
        {"/r/", ""},
        {"f", "f"},
    };
    for (const TRow& Row : Rows) {
        SCOPED_TRACE(Row.Path);
        // A width of 0 forces every step, so this also shows that shortening ends for such paths.
        EXPECT_EQ(ShortenPathToWidth(Row.Path, Metrics, 0), Row.Shortest);
        // A path that fits comes back untouched; even a doubled slash is not tidied.
        EXPECT_EQ(ShortenPathToWidth(Row.Path, Metrics, 10000), Row.Path);
    }
}

TEST(DestroyNotifier, ReportsEachWatchedObjectOnce)
{
    std::vector<QObject*> Reported;
    auto* A = new QObject;
    auto* B = new QObject;
    auto* C = new QObject;
    // The first object is watched from construction and the second through Watch, and both ways
    // must report alike.
    TDestroyNotifier Notifier({A}, [&](QObject* Object) { Reported.push_back(Object); });
    Notifier.Watch(B);
    delete B;
    delete C; // not watched
    delete A;
    // The order is that of the deletions, not of the watching. Just the addresses are compared,
    // since the objects are gone.
    EXPECT_EQ(Reported, (std::vector<QObject*>{B, A}));
}

TEST(DestroyNotifier, GoneNotifierReportsNothing)
{
    int Calls = 0;
    auto Watched = std::make_unique<QObject>();
    {
        // The callback refers to a local variable and must not be called once its notifier is
        // gone.
        TDestroyNotifier Notifier({Watched.get()}, [&](QObject*) { ++Calls; });
    }
    Watched.reset();
    EXPECT_EQ(Calls, 0);
}

TEST(RecentMenu, NewConfigurationAddsOneSeparatorAboveExit)
{
    TMenuFixture F;
    EXPECT_EQ(MenuRows(*F.FileMenu), (TRows{"&Open", "&Select RFC", "-", "-", "E&xit"}));
}

TEST(RecentMenu, OneFileGivesItemOneBetweenTwoSeparators)
{
    TMenuFixture F;
    F.Config.AddRecentFile("/r/rfc791.txt");
    // The first file brings its item and a second separator; with an empty list there is just the
    // one.
    EXPECT_EQ(MenuRows(*F.FileMenu), (TRows{"&Open", "&Select RFC", "-", "-", "&1 /r/rfc791.txt", "-", "E&xit"}));
}

TEST(RecentMenu, NewestIsNumberOne)
{
    TMenuFixture F;
    F.Config.AddRecentFile("/r/a.txt");
    F.Config.AddRecentFile("/r/b.txt");
    F.Config.AddRecentFile("/r/c.txt");
    EXPECT_EQ(MenuRows(*F.FileMenu),
              (TRows{"&Open", "&Select RFC", "-", "-", "&1 /r/c.txt", "&2 /r/b.txt", "&3 /r/a.txt", "-", "E&xit"}));
    EXPECT_EQ(F.Config.RecentFiles(), (TRows{"/r/a.txt", "/r/b.txt", "/r/c.txt"}));
    // Each item's tag is its entry's index in the list, oldest 0.
    const QList<QAction*> Items = F.FileMenu->actions();
    // With three entries, item 1 has tag 3 - 1 = 2. The menu runs opposite to the list, so the tag
    // and not the row leads from an item to its path.
    EXPECT_EQ(Items[4]->data().toInt(), 2);
    EXPECT_EQ(Items[5]->data().toInt(), 1);
    EXPECT_EQ(Items[6]->data().toInt(), 0);
}

TEST(RecentMenu, TenthPathDropsTheOldest)
{
    TMenuFixture F;
    for (int I = 1; I <= 10; ++I)
        F.Config.AddRecentFile("/r/" + std::to_string(I) + ".txt");
    TRows Expected;
    // Ten paths were added and nine fit, so the first one is gone.
    for (int I = 2; I <= 10; ++I)
        Expected.push_back("/r/" + std::to_string(I) + ".txt");
    EXPECT_EQ(F.Config.RecentFiles(), Expected);
    const TRows Rows = MenuRows(*F.FileMenu);
    ASSERT_EQ(Rows.size(), 4u + 9u + 2u);
    EXPECT_EQ(Rows[4], "&1 /r/10.txt");
    EXPECT_EQ(Rows[12], "&9 /r/2.txt");
}

TEST(RecentMenu, TheNineItemsHaveTheAccessKeysOneToNine)
{
    TMenuFixture F;
    // Each path holds an "&" before a digit, which would become an access key of its own if it
    // were not doubled.
    for (int I = 1; I <= 9; ++I)
        F.Config.AddRecentFile("/r/&" + std::to_string(I) + ".txt");
    const QList<QAction*> Items = F.FileMenu->actions();
    for (int Number = 1; Number <= 9; ++Number) {
        SCOPED_TRACE(Number);
        // Item 1 stands in row 4, after the four fixed rows.
        const QAction* Item = Items[3 + Number];
        // The path's own "&" is no access key; the number is.
        EXPECT_EQ(QKeySequence::mnemonic(Item->text()), QKeySequence(Qt::ALT | Qt::Key(Qt::Key_0 + Number)));
        // The newest path is number 1, so item 1 shows file 9, and 10 - Number gives the file.
        EXPECT_EQ(Item->text(), QStringLiteral("&%1 /r/&&%2.txt").arg(Number).arg(10 - Number));
    }
}

TEST(RecentMenu, PathInOtherLetterCaseMovesToTopWithNewSpelling)
{
    TMenuFixture F;
    for (int I = 1; I <= 9; ++I)
        F.Config.AddRecentFile("/r/rfc" + std::to_string(I) + ".txt");
    // The list is full with nine entries at this point.
    F.Config.AddRecentFile("/R/RFC3.TXT");
    ASSERT_EQ(F.Config.RecentFiles().size(), 9u);
    // The oldest entry is still there: the old spelling was taken out before the limit was
    // applied, so nothing else had to go.
    EXPECT_EQ(F.Config.RecentFiles().front(), "/r/rfc1.txt");
    EXPECT_EQ(F.Config.RecentFiles().back(), "/R/RFC3.TXT");
    EXPECT_EQ(std::count(F.Config.RecentFiles().begin(), F.Config.RecentFiles().end(), "/r/rfc3.txt"), 0);
    EXPECT_EQ(MenuRows(*F.FileMenu)[4], "&1 /R/RFC3.TXT");
}

// File names are UTF-8 bytes here; their letter case is that of Unicode.
TEST(RecentMenu, SamePathIgnoringLetterCase)
{
    struct TRow {
        const char* Listed;
        const char* Added;
        TRows Expected;
    };
    // For example, the second letters of one pair end in bytes B2 and B3, which are two cases of
    // one letter in Windows-1251. Comparing bytes in that code page would merge two different
    // files.
    const TRow Rows[] = {
        {"/r/rfc3.txt", "/R/RFC3.TXT", {"/R/RFC3.TXT"}},
        {"/r/rfc3.txt", "/r/rfc3.txt", {"/r/rfc3.txt"}},
        {"/r/rfc3.txt", "/r/rfc33.txt", {"/r/rfc3.txt", "/r/rfc33.txt"}},
        {"/r/Вол.txt", "/r/вОЛ.txt", {"/r/вОЛ.txt"}},
        {"/r/Ёж/ß.txt", "/r/ёЖ/ß.txt", {"/r/ёЖ/ß.txt"}},
        // Different letters whose UTF-8 bytes differ only in a byte that a
        // single-byte code page would take for two cases of one letter.
        {"/r/вол.txt", "/r/гол.txt", {"/r/вол.txt", "/r/гол.txt"}},
        {"/r/класс.txt", "/r/клаус.txt", {"/r/класс.txt", "/r/клаус.txt"}},
        {"/r/он.txt", "/r/нн.txt", {"/r/он.txt", "/r/нн.txt"}},
    };
    for (const TRow& Row : Rows) {
        SCOPED_TRACE(std::string(Row.Listed) + " + " + Row.Added);
        TMenuFixture F;
        F.Config.AddRecentFile(Row.Listed);
        F.Config.AddRecentFile(Row.Added);
        EXPECT_EQ(F.Config.RecentFiles(), Row.Expected);
    }
}

TEST(RecentMenu, LongPathIsShortenedAndAmpersandShownAsItIs)
{
    TMenuFixture F;
    std::string Long = "/home";
    // Grows the path until its directories alone are too wide for the menu, whatever the font, so
    // it is sure to be shortened.
    while (QFontMetrics(QApplication::font()).horizontalAdvance(QString::fromStdString(Long)) <= CRecentPathWidth)
        Long += "/a-rather-long-directory-name";
    Long += "/rfc2616.txt";
    F.Config.AddRecentFile(Long);
    F.Config.AddRecentFile("/r/a&b.txt");
    const TRows Rows = MenuRows(*F.FileMenu);
    const std::string Shortened = ShortenPathToWidth(Long, QFontMetrics(QApplication::font()), CRecentPathWidth);
    // Checks that directories really were dropped and the marker is shown; the comparison below
    // would also pass for a path left whole.
    EXPECT_TRUE(Shortened.starts_with("/.../")) << Shortened;
    EXPECT_LE(QFontMetrics(QApplication::font()).horizontalAdvance(QString::fromStdString(Shortened)),
              CRecentPathWidth);
    // The long path was added first and is therefore number 2, in row 5.
    EXPECT_EQ(Rows[5], "&2 " + Shortened);
    EXPECT_EQ(Rows[4], "&1 /r/a&&b.txt");
}

TEST(RecentMenu, CaptionShowsThePathAsItIs)
{
    struct TRow {
        const char* Path;
        const char* Caption;
    };
    // A tab in the text of a menu item would start the shortcut column, so tabs and line breaks
    // become one space each. Each "&" is doubled, so "&&" turns into four.
    const TRow Rows[] = {
        {"/r/rfc2616.txt", "&1 /r/rfc2616.txt"},
        {"/r/a&b.txt", "&1 /r/a&&b.txt"},
        {"/r/&&.txt", "&1 /r/&&&&.txt"},
        {"/r/a\tb.txt", "&1 /r/a b.txt"},
        {"/r/a\nb\r.txt", "&1 /r/a b .txt"},
        {"/home/u/Документы/rfc.txt", "&1 /home/u/Документы/rfc.txt"},
        {"rfc.txt", "&1 rfc.txt"},
    };
    for (const TRow& Row : Rows) {
        SCOPED_TRACE(Row.Path);
        TMenuFixture F;
        F.Config.AddRecentFile(Row.Path);
        const QAction* Item = F.FileMenu->actions()[4];
        EXPECT_EQ(Item->text().toStdString(), Row.Caption);
        EXPECT_TRUE(Item->isEnabled());
        EXPECT_FALSE(Item->isChecked());
        EXPECT_TRUE(Item->shortcut().isEmpty());
        EXPECT_TRUE(Item->objectName().isEmpty());
        EXPECT_EQ(Item->data().toInt(), 0);
    }
}

TEST(RecentMenu, ItemsLeaveWithTheirMenu)
{
    auto F = std::make_unique<TMenuFixture>();
    F->Config.AddRecentFile("/r/a.txt");
    // Turns null when the action is destroyed, so the test can ask about it without touching freed
    // memory.
    QPointer<QAction> Item = F->FileMenu->actions()[4];
    // Deleting the menu first is the order under test: it takes its items along while the
    // configuration still exists.
    delete F->FileMenu;
    EXPECT_TRUE(Item.isNull());
    // The configuration goes last and destroys none of the items a second time.
}

TEST(RecentMenu, ClickOpensTheFileAndRebuildsAfterTheClick)
{
    TMenuFixture F;
    F.Config.AddRecentFile("/r/a.txt");
    F.Config.AddRecentFile("/r/b.txt");
    std::vector<std::string> Opened;
    QPointer<QAction> Clicked = F.FileMenu->actions()[5];
    ASSERT_EQ(Clicked->text().toStdString(), "&2 /r/a.txt");
    // The callback adds the file again, as a program does after opening it. That changes the list
    // while the clicked item is still delivering its signal, so the item must not be destroyed
    // yet.
    F.Config.OnOpenFile = [&](const std::string& FileName) {
        Opened.push_back(FileName);
        F.Config.AddRecentFile(FileName);
    };
    Clicked->trigger();
    EXPECT_EQ(Opened, (TRows{"/r/a.txt"}));
    // The list changed at once; the clicked item lives until the click is over.
    EXPECT_EQ(F.Config.RecentFiles(), (TRows{"/r/b.txt", "/r/a.txt"}));
    EXPECT_FALSE(Clicked.isNull());
    EXPECT_TRUE(QTest::qWaitFor([&] { return Clicked.isNull(); }, 5000));
    // After the delayed rebuild the clicked file has moved from number 2 to number 1.
    EXPECT_EQ(MenuRows(*F.FileMenu),
              (TRows{"&Open", "&Select RFC", "-", "-", "&1 /r/a.txt", "&2 /r/b.txt", "-", "E&xit"}));
}

TEST(RecentMenu, ClickedItemOutlivesAnEventLoopRunInsideTheClick)
{
    TMenuFixture F;
    F.Config.AddRecentFile("/r/a.txt");
    F.Config.AddRecentFile("/r/b.txt");
    QPointer<QAction> Clicked = F.FileMenu->actions()[5];
    bool AliveAfterLoop = false;
    F.Config.OnOpenFile = [&](const std::string& FileName) {
        F.Config.AddRecentFile(FileName);
        // As a message box shown while loading would.
        QCoreApplication::processEvents();
        // A rebuild merely posted to the event loop would run in these calls and destroy the item
        // in the middle of its own click.
        QCoreApplication::processEvents();
        // Recorded inside the callback, because this is the moment when the item is still in use.
        AliveAfterLoop = !Clicked.isNull();
    };
    Clicked->trigger();
    EXPECT_TRUE(AliveAfterLoop);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Clicked.isNull(); }, 5000));
    EXPECT_EQ(MenuRows(*F.FileMenu),
              (TRows{"&Open", "&Select RFC", "-", "-", "&1 /r/a.txt", "&2 /r/b.txt", "-", "E&xit"}));
}

TEST(RecentMenu, ClickWithoutCallbackDoesNothing)
{
    TMenuFixture F;
    F.Config.AddRecentFile("/r/a.txt");
    // OnOpenFile was not set, so the click has to check for that before calling it.
    F.FileMenu->actions()[4]->trigger();
    EXPECT_EQ(MenuRows(*F.FileMenu).size(), 7u);
}

TEST(RecentMenu, ClickErrorGoesToOnError)
{
    struct TRow {
        std::function<void()> Raise;
        const char* Reported;
    };
    // One of the program's own exceptions, a standard one, and a value that is no exception
    // object. The last has no text and is reported under a fixed one.
    const TRow Rows[] = {
        {[] { throw Exception("no such file"); }, "no such file"},
        {[] { throw std::runtime_error("bad"); }, "bad"},
        {[] { throw 42; }, "Unknown error"},
    };
    for (const TRow& Row : Rows) {
        SCOPED_TRACE(Row.Reported);
        TMenuFixture F;
        F.Config.AddRecentFile("/r/a.txt");
        std::string Reported;
        F.Config.OnOpenFile = [&](const std::string&) { Row.Raise(); };
        F.Config.OnError = [&](const std::exception& Error) { Reported = Error.what(); };
        // The call must return normally: exceptions may not pass through Qt's signal delivery.
        F.FileMenu->actions()[4]->trigger();
        EXPECT_EQ(Reported, Row.Reported);
    }
}

TEST(RecentMenu, ClickErrorWithoutOnErrorGoesToTheProgramsReporter)
{
    TMenuFixture F;
    F.Config.AddRecentFile("/r/a.txt");
    std::vector<std::pair<QWidget*, QString>> Reports;
    // Collects the reports, so no message box opens and waits for an answer.
    const TMessageReporterGuard Reporter(
        [&](QWidget* Parent, const QString& Text) { Reports.emplace_back(Parent, Text); });
    F.Config.OnOpenFile = [](const std::string&) { throw Exception("Cannot open file \"/r/a.txt\"."); };
    F.FileMenu->actions()[4]->trigger();
    // The report names the configuration's own window as its parent.
    EXPECT_EQ(Reports, (std::vector<std::pair<QWidget*, QString>>{
                           {&F.Window, QStringLiteral("Cannot open file \"/r/a.txt\".")}}));
}

TEST(RecentMenu, AFailedClickTakesOutOnlyAFileThatIsGone)
{
    TMenuFixture F;
    const std::string There = TempPath(F.Dir, "there.txt");
    const std::string Gone = TempPath(F.Dir, "gone.txt");
    WriteWholeFile(There, "x");
    // Added first, so the missing file is number 2 and the existing one number 1.
    F.Config.AddRecentFile(Gone);
    F.Config.AddRecentFile(There);
    std::vector<std::string> Reported;
    F.Config.OnOpenFile = [](const std::string& FileName) { throw Exception("Cannot open file \"" + FileName + "\"."); };
    F.Config.OnError = [&](const std::exception& Error) { Reported.push_back(Error.what()); };
    F.FileMenu->actions()[4]->trigger(); // 1: there.txt
    // The menu is rebuilt only later, so row 5 still belongs to the missing file after the first
    // click.
    F.FileMenu->actions()[5]->trigger(); // 2: gone.txt
    EXPECT_EQ(Reported, (TRows{"Cannot open file \"" + There + "\".", "Cannot open file \"" + Gone + "\"."}));
    // Both clicks failed in the same way; what decides is whether the file still exists, not the
    // error.
    EXPECT_EQ(F.Config.RecentFiles(), (TRows{There}));
    // The menu follows once the click is over.
    ASSERT_TRUE(QTest::qWaitFor([&] { return MenuRows(*F.FileMenu).size() == 7u; }));
    // A click that opens the file keeps it, whether or not the file is there.
    F.Config.OnOpenFile = [](const std::string&) {};
    F.FileMenu->actions()[4]->trigger();
    EXPECT_EQ(F.Config.RecentFiles(), (TRows{There}));
}
