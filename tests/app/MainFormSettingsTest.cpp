// The main window with a configuration file of the test's own: what a start
// restores, what closing stores, the recent files and the Select RFC command.
#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/MainForms.h"
#include "controls/ShellBrowse.h"
#include "controls/Splitpan.h"
#include "selection/RFCDirCatalogue.h"
#include "selection/SelectRFCForms.h"
#include "settings/MainFormConfigs.h"
#include "tests/settings/SettingsTestSupport.h"

namespace {

namespace fs = std::filesystem;
using TRows = std::vector<std::string>;

std::string RfcPath(const char* Name)
{
    return std::string(LEXTANT_SAMPLE_RFCS) + "/" + Name;
}

QString Q(const std::string& Text)
{
    return QString::fromStdString(Text);
}

// The File menu from top to bottom: "-" for a separator, else the caption.
TRows FileRows(const TMainForm& Form)
{
    return MenuRows(*Form.FileMenu());
}

// The File menu with the given recent-item captions between its own
// separator and Exit.
TRows FileRowsWith(const TRows& Recent)
{
    TRows Rows{"&Open", "&Select RFC", "&Get RFC Collection...", "&Print...", "Export as &PDF...", "&Close Tab", "-", "-"};
    Rows.insert(Rows.end(), Recent.begin(), Recent.end());
    // A third separator follows only when there are items: no recent file gives "-", "-", "E&xit",
    // and one gives "-", "-", the item, "-", "E&xit".
    if (!Recent.empty())
        Rows.push_back("-");
    Rows.push_back("E&xit");
    return Rows;
}

// The caption of recent item Number for Path.
std::string Caption(int Number, const std::string& Path)
{
    // The expected text is shortened by the same function and with the application's font, so it
    // holds on machines with different fonts. Number 1 belongs to the file opened last.
    return "&" + std::to_string(Number) + " " + ShortenPathToWidth(Path, QFontMetrics(QApplication::font()), CRecentPathWidth);
}

QAction* RecentItem(const TMainForm& Form, int Number)
{
    // The space after the number is part of the match: without it "&1" would also find an item
    // that starts with "&10". The result is null when there is no such item, and the menu keeps
    // ownership otherwise.
    const QString Prefix = QLatin1Char('&') + QString::number(Number) + QLatin1Char(' ');
    for (QAction* Item : Form.FileMenu()->actions())
        if (Item->text().startsWith(Prefix))
            return Item;
    return nullptr;
}

// Runs Action on the Select RFC dialog once it is shown modally; call it only
// before something that shows the dialog.
void WhenDialogShown(std::function<void(TSelectRFCForm*)> Action)
{
    // The call that shows the dialog does not return until the dialog closes, so the work on it
    // has to be arranged beforehand. The timer fires inside the dialog's own event loop and looks
    // for it every 10 milliseconds.
    auto* Poll = new QTimer(QCoreApplication::instance());
    Poll->setInterval(10);
    QObject::connect(Poll, &QTimer::timeout, Poll, [Poll, Action = std::move(Action)] {
        if (auto* Form = qobject_cast<TSelectRFCForm*>(QApplication::activeModalWidget())) {
            // Stopped before Action runs, because Action may process events, and another timeout
            // would then run it a second time on the same dialog.
            Poll->stop();
            // Deleted later and not at once: this code is running from the timer's own signal, and
            // the connection that holds the lambda and Action goes with the timer.
            Poll->deleteLater();
            // Action has to close the dialog, by a button or a key, or the call that opened it
            // would not return to the test.
            Action(Form);
        }
    });
    Poll->start();
}

// Changes the current directory for the guard's lifetime.
class TCurrentDirGuard final {
public:
    // FOld is initialised before the body changes the directory, so it holds the place to go back
    // to. The current directory belongs to the whole process, so guards must be undone in reverse
    // order.
    explicit TCurrentDirGuard(const fs::path& Directory) : FOld(fs::current_path()) { fs::current_path(Directory); }
    ~TCurrentDirGuard() { fs::current_path(FOld); }
    TCurrentDirGuard(const TCurrentDirGuard&) = delete;
    TCurrentDirGuard& operator=(const TCurrentDirGuard&) = delete;

private:
    fs::path FOld;
};

// Collects the Select RFC dialog's own error reports.
class TDialogReportGuard final {
public:
    // Setting a reporter hands back the one before it, which the destructor puts in place again.
    // Reports is declared before FOld and so already exists when the new reporter is installed.
    TDialogReportGuard()
        : FOld(SetSelectRFCErrorReporter([this](QWidget*, const QString& Message) { Reports.push_back(Message); }))
    {
    }
    ~TDialogReportGuard() { SetSelectRFCErrorReporter(std::move(FOld)); }
    // The installed reporter holds this object's address, so a copy would leave reports going to
    // the first object while both destructors restored a reporter.
    TDialogReportGuard(const TDialogReportGuard&) = delete;
    TDialogReportGuard& operator=(const TDialogReportGuard&) = delete;
    QStringList Reports;

private:
    TErrorReporter FOld;
};

// A test here usually starts a window in an inner scope, lets it go so that the settings are
// saved, then reads the file or starts a second window on the same ConfigPath. Messages collects
// across starts, so a test that counts them clears it or allows for earlier ones.
class MainFormSettings : public testing::Test {
protected:
    void SetUp() override
    {
        // The catalogue is reached through free functions and not through a window, so it could
        // carry over from one test to the next; it is reset before and after.
        ResetRFCDirCatalogue();
        ASSERT_TRUE(Folder.isValid());
        ConfigPath = Path("lextant.config");
        // Title caches that a directory cannot take go below the test's folder.
        ::setenv("XDG_CACHE_HOME", Path("cache").c_str(), 1);
    }
    void TearDown() override
    {
        // A report from the dialog fails whichever test caused it, without that test having to
        // look.
        EXPECT_TRUE(DialogReports.Reports.isEmpty()) << DialogReports.Reports.join(QLatin1Char('\n')).toStdString();
        ResetRFCDirCatalogue();
    }

    std::string Path(const char* Name) const { return Folder.filePath(QString::fromUtf8(Name)).toStdString(); }

    // A program start on ConfigPath: the window made and shown, its messages
    // collected in Messages.
    std::unique_ptr<TMainForm> Start()
    {
        // The hook is given at construction because the configuration may be reported as bad
        // before Start returns.
        auto Form = std::make_unique<TMainForm>(ConfigPath, [this](QWidget*, const QString& Text) { Messages.push_back(Text); });
        // ChosenFile is read when File > Open asks, not when the hook is set, so a test can change
        // it while the window is open. No dialog appears.
        Form->GetOpenFileName = [this](QWidget*, const QStringList&) { return ChosenFile; };
        Form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        return Form;
    }

    // A directory of three small RFC files, one of them about TLS.
    std::string MakeRfcDirectory(const char* Name) const
    {
        const std::string Directory = Path(Name);
        fs::create_directory(Directory);
        // The filter "tls" matches just the title of rfc8446.txt among the three files. That is
        // why one Down key in the filter box is enough to select it in the tests below.
        WriteWholeFile(Directory + "/rfc791.txt", "Internet Protocol\n\n1.  Introduction\n\n   Datagrams.\n");
        WriteWholeFile(Directory + "/rfc8446.txt",
                       "The Transport Layer Security (TLS) Protocol Version 1.3\n\n1.  Introduction\n\n   Records.\n");
        WriteWholeFile(Directory + "/rfc1149.txt", "Standard for the transmission of IP datagrams on avian carriers\n");
        return Directory;
    }

    static std::string StoredDirectory(TMainForm& Form)
    {
        // The fallback "(none)" tells a setting that is missing from one stored as an empty text.
        return Form.Config().ConfigRoot()->GetAttribute("RFCDirectory", "(none)");
    }

    QTemporaryDir Folder;
    std::string ConfigPath;
    QStringList Messages;
    QString ChosenFile;
    TDialogReportGuard DialogReports;
    // Named for the order in which the tests load them, so Second normally ends up as recent item
    // 1 and First as item 2.
    const std::string First = RfcPath("rfc791.txt");
    const std::string Second = RfcPath("rfc1149.txt");
};

TEST_F(MainFormSettings, ASecondStartRestoresPlacementSplitAndRecentFiles)
{
    const QRect Placed(40, 50, 720, 480);
    {
        auto Form = Start();
        // The layout gives the end of each pane in hundredths of a percent: 3000 is 30 percent for
        // the contents and 10000 the right edge of the text pane.
        EXPECT_EQ(Form->MainFrame()->GetLayout(), "3000 10000");
        EXPECT_EQ(FileRows(*Form), FileRowsWith({}));
        Form->LoadDocument(First);
        Form->LoadDocument(Second);
        Form->setGeometry(Placed);
        Form->MainFrame()->SetLayout("4250 10000");
        Form->FileExit()->trigger();
        // The window need not be hidden by the time trigger() returns, so its visibility is
        // polled. The scope then destroys it before the file is read.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Form->isVisible(); }, 5000));
    }
    ASSERT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
    const std::string File = ReadWholeFile(ConfigPath);
    EXPECT_NE(File.find("split=\"4250 10000\""), std::string::npos) << File;
    EXPECT_NE(File.find("<placement State=\"0\" Left=\"40\" Top=\"50\" Width=\"720\" Height=\"480\"/>"), std::string::npos)
        << File;
    // The file lists the oldest entry first, the reverse of the menu. If Second were missing, its
    // npos would satisfy this comparison, so the next check looks for Second itself.
    EXPECT_LT(File.find("<recent file=\"" + First + "\""), File.find("<recent file=\"" + Second + "\"")) << File;
    EXPECT_NE(File.find("<recent file=\"" + Second + "\" opened=\""), std::string::npos) << File;

    auto Form = Start();
    EXPECT_TRUE(Messages.isEmpty());
    EXPECT_EQ(Form->geometry(), Placed);
    EXPECT_EQ(Form->MainFrame()->GetLayout(), "4250 10000");
    // Second was opened last and so becomes number 1, although the file names it after First.
    EXPECT_EQ(FileRows(*Form), FileRowsWith({Caption(1, Second), Caption(2, First)}));
    // Nothing is opened at start.
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Lextant"));
}

TEST_F(MainFormSettings, ChoosingARecentItemOpensItAndMakesItNumberOne)
{
    {
        // This window is not closed but simply destroyed, and the next start still finds both
        // files: the settings must be saved on that way out too.
        auto Form = Start();
        Form->LoadDocument(First);
        Form->LoadDocument(Second);
    }
    auto Form = Start();
    // First was opened before Second, so it is item 2 here; triggering it must swap the two.
    QAction* Item = RecentItem(*Form, 2);
    ASSERT_NE(Item, nullptr);
    Item->trigger();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("rfc791.txt"));
    EXPECT_EQ(Form->Lines().GetCount(), 1894u);
    // The rows are waited for and not compared at once, since the item just triggered is itself
    // one of the rows to be replaced.
    ASSERT_TRUE(QTest::qWaitFor([&] { return FileRows(*Form) == FileRowsWith({Caption(1, First), Caption(2, Second)}); }, 5000));
}

TEST_F(MainFormSettings, EveryRoadOfOpeningEntersTheFullPath)
{
    auto Form = Start();
    // The first road is the Open dialog, answered by the hook; the second is a direct call with a
    // relative name.
    ChosenFile = Q(First);
    Form->FileOpen()->trigger();
    EXPECT_EQ(Form->Config().RecentFiles(), (TRows{First}));
    std::string Relative;
    {
        // A path relative to the current directory enters as a full one.
        const TCurrentDirGuard Here(LEXTANT_SAMPLE_RFCS);
        // The expected path is built from current_path() and not from the sample folder's name,
        // because the system may spell the directory differently, for instance with symbolic links
        // resolved.
        Relative = (fs::current_path() / "rfc1149.txt").string();
        Form->LoadDocument("rfc1149.txt");
    }
    // Checked after the guard has restored the old directory: a name kept as relative would now
    // point somewhere else.
    EXPECT_EQ(Form->Config().RecentFiles(), (TRows{First, Relative}));
    // The same file again leaves one entry, number 1.
    Form->LoadDocument(First);
    // The list runs from oldest to newest. Opening First again takes it from the front of {First,
    // Relative} and puts it at the end.
    EXPECT_EQ(Form->Config().RecentFiles(), (TRows{Relative, First}));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(MainFormSettings, AFailedLoadAddsNoRecentFile)
{
    const std::string Gone = Path("gone.txt");
    WriteWholeFile(Gone, "Soon Gone\n");
    auto Form = Start();
    Form->LoadDocument(Gone);
    Form->LoadDocument(First);
    fs::remove(Gone);
    const TRows Recent{Gone, First};
    // The menu as it stands before the failures; after each road it has to read exactly the same.
    const TRows Rows = FileRows(*Form);
    ASSERT_EQ(Form->Config().RecentFiles(), Recent);

    // The direct call throws and leaves the reporting to its caller, so no message is expected.
    // The Open command has nobody above it to catch the error and must show it, once.
    const struct {
        const char* Name;
        std::function<void()> Open;
        int Messages;
    } Roads[] = {
        {"the call itself", [&] { EXPECT_THROW(Form->LoadDocument(Path("missing.txt")), EFOpenError); }, 0},
        {"the Open dialog", [&] { ChosenFile = Q(Path("missing.txt")); Form->FileOpen()->trigger(); }, 1},
    };
    for (const auto& Road : Roads) {
        SCOPED_TRACE(Road.Name);
        Messages.clear();
        Road.Open();
        EXPECT_EQ(Messages.size(), Road.Messages);
        EXPECT_EQ(Form->Config().RecentFiles(), Recent);
        // Lets events that are already waiting run, so that a menu rebuild put off to the event
        // loop would show up in the next comparison.
        QTest::qWait(0);
        EXPECT_EQ(FileRows(*Form), Rows);
        EXPECT_EQ(Form->windowTitle(), QStringLiteral("rfc791.txt"));
    }
}

TEST_F(MainFormSettings, ARecentItemWhoseFileHasGoneIsReportedAndLeavesTheList)
{
    const std::string Gone = Path("gone.txt");
    WriteWholeFile(Gone, "Soon Gone\n");
    {
        auto Form = Start();
        // Loaded first of three, so Gone is the oldest entry and stands at number 3 in the menu of
        // the next start.
        Form->LoadDocument(Gone);
        Form->LoadDocument(First);
        Form->LoadDocument(Second);
    }
    // Removed after the first window has saved, so the stored list still names a file that no
    // longer exists.
    fs::remove(Gone);
    {
        auto Form = Start();
        ASSERT_EQ(Form->Config().RecentFiles(), (TRows{Gone, First, Second}));
        RecentItem(*Form, 3)->trigger();
        // One message is expected, with the system's reason after the path; the entry is dropped
        // from the list in the same step, which the next check shows.
        EXPECT_EQ(Messages, QStringList{QStringLiteral("Cannot open file \"%1\". No such file or directory").arg(Q(Gone))});
        EXPECT_EQ(Form->Config().RecentFiles(), (TRows{First, Second}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return FileRows(*Form) == FileRowsWith({Caption(1, Second), Caption(2, First)}); }));
        EXPECT_EQ(Form->windowTitle(), QStringLiteral("Lextant"));
    }
    // It stays gone after the save, although the file on disk still held it when the window went.
    EXPECT_EQ(ReadWholeFile(ConfigPath).find("gone.txt"), std::string::npos);
    // A third start reads the list back from disk, so the removal is tested as stored and not
    // merely as held in memory.
    auto Form = Start();
    EXPECT_EQ(Form->Config().RecentFiles(), (TRows{First, Second}));
}

TEST_F(MainFormSettings, AnUnreadableConfigurationIsReportedAndLeftAlone)
{
    // The text breaks off inside a tag, so it cannot be parsed as XML at all. This differs from a
    // well-formed file with one bad value, which a later test covers.
    const std::string Damaged = "<config><placement Left=\"1\"";
    WriteWholeFile(ConfigPath, Damaged);
    const QString Expected = QStringLiteral("Cannot load configuration file \"%1\". ").arg(Q(ConfigPath));
    {
        auto Form = Start();
        ASSERT_EQ(Messages.size(), 1);
        EXPECT_TRUE(Messages[0].startsWith(Expected)) << Messages[0].toStdString();
        // Something must follow the fixed beginning, namely the reason, but its wording is left
        // open.
        EXPECT_GT(Messages[0].size(), Expected.size());
        // The window opens as designed and works.
        EXPECT_TRUE(Form->isVisible());
        // None of the damaged text is used, not even the Left value that could be read: the split
        // is the designed one.
        EXPECT_EQ(Form->MainFrame()->GetLayout(), "3000 10000");
        Form->LoadDocument(First);
        EXPECT_EQ(Form->windowTitle(), QStringLiteral("rfc791.txt"));
        Form->close();
    }
    // Closing tries to load it again, fails the same way and writes nothing.
    ASSERT_EQ(Messages.size(), 2);
    EXPECT_EQ(Messages[1], Messages[0]);
    // The file must be the same to the last byte. Saving the defaults over it would lose whatever
    // the user could still recover by hand.
    EXPECT_EQ(ReadWholeFile(ConfigPath), Damaged);
}

TEST_F(MainFormSettings, AValueThatDoesNotConvertFallsBackAloneAndTheOthersAreKept)
{
    // Every value but the bad one differs from its default.
    const std::vector<std::pair<std::string, std::string>> Good = {
        {"split", "4000 10000"}, {"zoom", "130"},         {"textFont", "DejaVu Sans Mono"}, {"textFontSize", "18"},
        {"darkColours", "1"},    {"AllHeadings", "0"},   {"RFCInformation", "0"},          {"RFCDirectory", "/r"},
    };
    // 2147483648 is one more than the largest signed 32-bit integer, 1e308 is a valid double far
    // outside it, and nan compares false with any limit. WrittenBack is the default that stands in
    // for the bad value.
    const struct {
        const char* Name;
        const char* Value;
        const char* WrittenBack;
    } Rows[] = {
        {"zoom", "1e308", "100"},
        {"zoom", "nan", "100"},
        {"zoom", "2147483648", "100"},
        {"textFontSize", "-", "15"},
        {"darkColours", "maybe", "0"},
        {"AllHeadings", "ja", "1"},
        {"RFCInformation", "yes please", "1"},
        {"split", "99999999999 10000", "3000 10000"},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(std::string(Row.Name) + "=" + Row.Value);
        // For the row zoom=nan this builds split="4000 10000" zoom="nan" textFont="DejaVu Sans
        // Mono" and so on: one bad value among seven good ones.
        std::string Root = "<config";
        for (const auto& [Name, Value] : Good)
            Root += " " + Name + "=\"" + (Name == Row.Name ? Row.Value : Value) + "\"";
        WriteWholeFile(ConfigPath, Root + "><placement Left=\"20\" Top=\"30\" Width=\"700\" Height=\"500\"/></config>");
        Messages.clear();
        {
            auto Form = Start();
            // Exactly one message: the other seven settings and the placement must convert without
            // complaint.
            ASSERT_EQ(Messages.size(), 1);
            EXPECT_EQ(Messages[0], QStringLiteral("Configuration file \"%1\": the setting \"%2\" has the value \"%3\", "
                                                  "which is not valid; its default is used.")
                                       .arg(Q(ConfigPath), Q(Row.Name), Q(Row.Value)));
            EXPECT_EQ(Form->geometry(), QRect(20, 30, 700, 500));
            // Closing saves the settings, with the default in place of the bad value, so the file
            // no longer holds the text that was rejected.
            Form->close();
        }
        const std::string File = ReadWholeFile(ConfigPath);
        for (const auto& [Name, Value] : Good) {
            // In the row zoom=nan, zoom="100" is expected and split stays "4000 10000". A reader
            // that gave up at the first bad value would write defaults for the others, and since
            // those differ from Good this would show.
            const std::string Expected = Name + "=\"" + (Name == Row.Name ? Row.WrittenBack : Value) + "\"";
            // The space in front makes the whole attribute name match, and not the end of a longer
            // name.
            EXPECT_NE(File.find(" " + Expected), std::string::npos) << Expected << "\n" << File;
        }
    }
}

TEST_F(MainFormSettings, TheSelectRfcDialogsSizeIsKeptWithTheSettings)
{
    // With a directory stored, the dialog has files to list as soon as it opens.
    WriteWholeFile(ConfigPath, "<config RFCDirectory=\"" + MakeRfcDirectory("rfc") + "\"/>");
    QSize Opened;
    {
        auto Form = Start();
        WhenDialogShown([&](TSelectRFCForm* Dialog) {
            // The size is read before it is changed, so Opened holds what the program chose for
            // the dialog.
            Opened = Dialog->size();
            Dialog->resize(640, 420);
            // The dialog is cancelled on purpose: its size has to be kept even when nothing was
            // chosen.
            Dialog->CancelButton->click();
        });
        Form->FileSelect()->trigger();
        EXPECT_EQ(Opened, QSize(435, 317));
        Form->close();
    }
    const std::string File = ReadWholeFile(ConfigPath);
    EXPECT_NE(File.find("SelectRFCWidth=\"640\" SelectRFCHeight=\"420\""), std::string::npos) << File;
    auto Form = Start();
    WhenDialogShown([&](TSelectRFCForm* Dialog) {
        Opened = Dialog->size();
        Dialog->CancelButton->click();
    });
    Form->FileSelect()->trigger();
    // The second window read the size from the file, so this covers saving and restoring together.
    EXPECT_EQ(Opened, QSize(640, 420));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(MainFormSettings, APlacementOffEveryScreenIsFittedToOne)
{
    const QRect Screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The rows cover a size below the minimum, which is raised to it; a size beyond the screen,
    // which is cut to it; and two positions far outside, where the size is kept and only the place
    // changes.
    const struct {
        const char* Placement;
        QSize Size;
    } Rows[] = {
        {"Left=\"10\" Top=\"10\" Width=\"-5\" Height=\"0\"", QSize(CMinPlacementWidth, CMinPlacementHeight)},
        {"Left=\"0\" Top=\"0\" Width=\"100000\" Height=\"100000\"", Screen.size()},
        {"Left=\"-100000\" Top=\"-100000\" Width=\"320\" Height=\"240\"", QSize(320, 240)},
        {"Left=\"100000\" Top=\"100000\" Width=\"320\" Height=\"240\"", QSize(320, 240)},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Placement);
        WriteWholeFile(ConfigPath, std::string("<config><placement ") + Row.Placement + "/></config>");
        auto Form = Start();
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
        // The frame is fitted once it is known, from the event loop.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Screen.contains(Form->frameGeometry()); }, 5000))
            << Form->frameGeometry().x() << "," << Form->frameGeometry().y() << " " << Form->frameGeometry().width()
            << "x" << Form->frameGeometry().height();
        // A window cut down to the screen fills it with its frame, so the frame is compared. The
        // other rows give a client size, which size() returns without the frame.
        if (Row.Size == Screen.size())
            EXPECT_EQ(Form->frameGeometry().size(), Row.Size);
        else
            EXPECT_EQ(Form->size(), Row.Size);
        Form->close();
    }
}

TEST_F(MainFormSettings, AnUnwritableConfigurationIsReportedOnCloseAndTheWindowGoes)
{
    // A directory where the file must go stops the save even for root.
    fs::create_directory(ConfigPath);
    bool Destroyed = false;
    {
        auto Form = Start();
        // A directory in place of the file passes without a message at the start; the trouble is
        // reported when the settings are saved.
        EXPECT_TRUE(Messages.isEmpty());
        Form->LoadDocument(First);
        // Tells whether the window object really goes after the failed save, and not merely that
        // it is hidden.
        QObject::connect(Form.get(), &QObject::destroyed, [&] { Destroyed = true; });
        Form->FileExit()->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Form->isVisible(); }, 5000));
    }
    EXPECT_TRUE(Destroyed);
    // The reason is taken from strerror, so the expected text follows the system's own wording.
    // Just one message may appear, although the window is both closed and destroyed.
    EXPECT_EQ(Messages, QStringList{QStringLiteral("Cannot create file \"%1\". %2").arg(Q(ConfigPath), QString::fromLocal8Bit(std::strerror(EISDIR)))});
    EXPECT_TRUE(fs::is_directory(ConfigPath));
}

TEST_F(MainFormSettings, SelectRfcOpensTheChosenFileStoresTheDirectoryAndMakesItRecent)
{
    const std::string Rfcs = MakeRfcDirectory("rfcs");
    const std::string Chosen = Rfcs + "/rfc8446.txt";
    {
        auto Form = Start();
        // The dialog is opened by Ctrl+S below, and a shortcut works only in the active window.
        Form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
        Form->LoadDocument(First);
        // A text the dialog would not show. If the action never ran, this would remain and differ
        // from the empty directory expected below.
        QString ShownDirectory = QStringLiteral("(not shown)");
        WhenDialogShown([&](TSelectRFCForm* Dialog) {
            ShownDirectory = Dialog->RFCDirEdit->text();
            Dialog->RFCDirEdit->setText(Q(Rfcs));
            // Typing narrows the list to rfc8446.txt, Down selects it and Return accepts the
            // dialog with that file.
            QTest::keyClicks(Dialog->RFCFilterEdit, QStringLiteral("tls"));
            QTest::keyClick(Dialog->RFCFilterEdit, Qt::Key_Down);
            QTest::keyClick(Dialog->RFCFilterEdit, Qt::Key_Return);
        });
        // Returns only after the dialog has closed, so the checks that follow see the finished
        // command.
        QTest::keyClick(Form.get(), Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(ShownDirectory, QString());
        EXPECT_EQ(Form->windowTitle(), QStringLiteral("rfc8446.txt"));
        // The directory is in the configuration as soon as the dialog is accepted; the check after
        // the scope shows that it also reaches the file.
        EXPECT_EQ(StoredDirectory(*Form), Rfcs);
        EXPECT_EQ(Form->Config().RecentFiles(), (TRows{First, Chosen}));
        EXPECT_EQ(FileRows(*Form), FileRowsWith({Caption(1, Chosen), Caption(2, First)}));
    }
    EXPECT_NE(ReadWholeFile(ConfigPath).find("RFCDirectory=\"" + Rfcs + "\""), std::string::npos);

    // The next start offers the stored directory.
    auto Form = Start();
    QString ShownDirectory;
    WhenDialogShown([&](TSelectRFCForm* Dialog) {
        ShownDirectory = Dialog->RFCDirEdit->text();
        Dialog->CancelButton->click();
    });
    Form->FileSelect()->trigger();
    EXPECT_EQ(ShownDirectory, Q(Rfcs));
}

TEST_F(MainFormSettings, CancelAfterBrowsingStoresNothing)
{
    const std::string Rfcs = MakeRfcDirectory("rfcs");
    const std::string Other = MakeRfcDirectory("other");
    // While Chooser lives, a request for a folder is answered with Other, so the browse button
    // opens no real chooser.
    const TFolderChooserGuard Chooser([&](const TFolderRequest&) { return std::optional<QString>(Q(Other)); });
    // Without a stored directory the attribute must still be missing afterwards, and not merely
    // empty; with one, the old value must survive.
    const struct {
        const char* Name;
        std::string File;
        std::string Stored;
    } Rows[] = {
        {"no directory stored", "<config/>", "(none)"},
        {"a directory stored", "<config RFCDirectory=\"" + Rfcs + "\"/>", Rfcs},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        WriteWholeFile(ConfigPath, Row.File);
        {
            auto Form = Start();
            WhenDialogShown([&](TSelectRFCForm* Dialog) {
                Dialog->RFCDirButton->click();
                // Shows that browsing did change the dialog. Otherwise the later checks would pass
                // simply because nothing had happened.
                EXPECT_EQ(Dialog->RFCDirEdit->text(), Q(Other));
                QTest::keyClicks(Dialog->RFCFilterEdit, QStringLiteral("tls"));
                QTest::keyClick(Dialog->RFCFilterEdit, Qt::Key_Down);
                // Escape is pressed with a new directory entered and a file selected, the state in
                // which Return would have opened the file.
                QTest::keyClick(Dialog->RFCFilterEdit, Qt::Key_Escape);
            });
            Form->FileSelect()->trigger();
            EXPECT_EQ(StoredDirectory(*Form), Row.Stored);
            EXPECT_EQ(Form->windowTitle(), QStringLiteral("Lextant"));
            EXPECT_TRUE(Form->Config().RecentFiles().empty());
        }
        // Other must not reach the file by the save at the end either, whatever setting it might
        // be stored under.
        EXPECT_EQ(ReadWholeFile(ConfigPath).find(Other), std::string::npos);
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(MainFormSettings, OpenWithoutASelectedFileStoresTheDirectoryAndLoadsNothing)
{
    const std::string Rfcs = MakeRfcDirectory("rfcs");
    auto Form = Start();
    Form->LoadDocument(First);
    WhenDialogShown([&](TSelectRFCForm* Dialog) {
        Dialog->RFCDirEdit->setText(Q(Rfcs));
        // The filter leaves one match, but no Down key follows, so no file is selected when Open
        // is clicked.
        QTest::keyClicks(Dialog->RFCFilterEdit, QStringLiteral("tls"));
        Dialog->OpenButton->click();
    });
    Form->FileSelect()->trigger();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
    // The dialog was accepted, so its directory is kept even though there is no file to load; the
    // open document and the recent list stay as they were.
    EXPECT_EQ(StoredDirectory(*Form), Rfcs);
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("rfc791.txt"));
    EXPECT_EQ(Form->Config().RecentFiles(), (TRows{First}));
}

// A cache that can be written nowhere costs only a scan: the dialog opens
// at once and the status bar says once that the titles could not be cached.
TEST_F(MainFormSettings, ADirectoryWhoseCacheCannotBeWrittenOpensAndSaysSoOnce)
{
    const std::string Rfcs = MakeRfcDirectory("rfcs");
    // A directory where the cache file must go stops its writing even for
    // root, and a file where the user's cache directory must go.
    fs::create_directory(Rfcs + "/" + CRFCDirCacheFileName);
    // SetUp made this path the user's cache directory, so an ordinary file here blocks the second
    // place for the cache as well.
    WriteWholeFile(Path("cache"), "");
    WriteWholeFile(ConfigPath, "<config RFCDirectory=\"" + Rfcs + "\"/>");
    auto Form = Start();
    bool Shown = false;
    // Used for both openings, so the two differ only in whether the failure has been told before.
    // Shown proves that the dialog really appeared.
    const auto OpenTls = [&](TSelectRFCForm* Dialog) {
        Shown = true;
        QTest::keyClicks(Dialog->RFCFilterEdit, QStringLiteral("tls"));
        QTest::keyClick(Dialog->RFCFilterEdit, Qt::Key_Down);
        QTest::keyClick(Dialog->RFCFilterEdit, Qt::Key_Return);
    };
    WhenDialogShown(OpenTls);
    Form->FileSelect()->trigger();
    EXPECT_TRUE(Shown);
    // A cache that cannot be written is no reason for a message box; the notice belongs in the
    // status bar.
    EXPECT_TRUE(Messages.empty()) << Messages.front().toStdString();
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("rfc8446.txt"));
    EXPECT_EQ(Form->Config().RecentFiles(), (TRows{Rfcs + "/rfc8446.txt"}));
    const QString Said = Form->StatusMessage();
    EXPECT_TRUE(Said.startsWith(QStringLiteral("The titles could not be cached: Cannot create file"))) << Said.toStdString();
    EXPECT_TRUE(Said.contains(QLatin1String(CRFCDirCacheFileName))) << Said.toStdString();

    // The first notice is cleared, so that one found after the second opening could only be a new
    // one.
    Form->ShowStatusMessage({});
    Shown = false;
    WhenDialogShown(OpenTls);
    Form->FileSelect()->trigger();
    EXPECT_TRUE(Shown);
    // The directory still cannot take a cache, so silence here means that the program remembers
    // having said so.
    EXPECT_FALSE(Form->StatusMessage().contains(QStringLiteral("could not be cached"))) << Form->StatusMessage().toStdString();
    EXPECT_TRUE(Messages.empty());
}

} // namespace
