// Two instances of the program on one configuration file: what the one that
// saves last writes keeps what the other stored, and a load during saves
// always finds a whole file.
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <thread>

#include "settings/MainFormConfigs.h"
#include "tests/settings/SettingsTestSupport.h"

namespace {

using TRows = std::vector<std::string>;

// One instance: its window and its settings on Path, loaded.
struct TInstance : TTestWindow {
    TMainFormConfig Config;

    explicit TInstance(const std::string& Path) : Config(Window, *ExitItem, Path) { Config.LoadConfig(); }
};

// Lets the clock move on, so that what is opened next is newer.
void NextMoment()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
}

TEST(TwoInstances, TheLastSaveKeepsTheOthersRecentFilesAndValues)
{
    for (const bool FirstSavesFirst : {true, false}) {
        SCOPED_TRACE(FirstSavesFirst ? "the first opened saves first" : "the first opened saves last");
        QTemporaryDir Dir;
        const std::string Path = TempPath(Dir, "lextant.config");
        WriteWholeFile(Path, "<config split=\"1 2\" RFCDirectory=\"/srv/rfc\" other=\"kept\">"
                             "<placement State=\"0\" Left=\"10\" Top=\"20\" Width=\"300\" Height=\"200\"/>"
                             "<recent file=\"/r/old.txt\"/></config>");
        TInstance A(Path);
        TInstance B(Path);
        A.Config.AddRecentFile("/r/a.txt");
        A.Config.ConfigRoot()->SetAttribute("RFCDirectory", "/home/u/rfc");
        A.Config.ConfigRoot()->SetAttribute("added", "1");
        NextMoment();
        B.Config.AddRecentFile("/r/b.txt");
        B.Config.ConfigRoot()->SetAttribute("split", "3 4");
        B.Config.ConfigRoot()->RemoveAttribute("other");
        B.Window.setGeometry(50, 60, 700, 500);
        if (FirstSavesFirst) {
            A.Config.SaveConfig();
            B.Config.SaveConfig();
        } else {
            B.Config.SaveConfig();
            A.Config.SaveConfig();
        }
        EXPECT_EQ(WithoutOpenedTimes(ReadWholeFile(Path)),
                  "\r\n<config split=\"3 4\" RFCDirectory=\"/home/u/rfc\" added=\"1\">\r\n"
                  "\t<placement State=\"0\" Left=\"50\" Top=\"60\" Width=\"700\" Height=\"500\"/>\r\n"
                  "\t<recent file=\"/r/old.txt\"/>\r\n\t<recent file=\"/r/a.txt\"/>\r\n"
                  "\t<recent file=\"/r/b.txt\"/>\r\n</config>");
        // The instance that saved last shows what it wrote.
        const TInstance& Last = FirstSavesFirst ? B : A;
        EXPECT_EQ(Last.Config.RecentFiles(), (TRows{"/r/old.txt", "/r/a.txt", "/r/b.txt"}));
        EXPECT_EQ(MenuRows(*Last.FileMenu)[4], "&1 /r/b.txt");
        TInstance Next(Path);
        EXPECT_EQ(Next.Config.RecentFiles(), (TRows{"/r/old.txt", "/r/a.txt", "/r/b.txt"}));
        EXPECT_EQ(Next.Window.geometry(), QRect(50, 60, 700, 500));
    }
}

TEST(TwoInstances, RecentFilesAreMergedByRecencyUpToNine)
{
    QTemporaryDir Dir;
    const std::string Path = TempPath(Dir, "lextant.config");
    TInstance A(Path);
    TInstance B(Path);
    // Opened in turns: a0 b0 a1 b1 ...; b2 is opened again by A last.
    for (int I = 0; I < 6; ++I) {
        A.Config.AddRecentFile("/r/a" + std::to_string(I) + ".txt");
        NextMoment();
        B.Config.AddRecentFile("/r/b" + std::to_string(I) + ".txt");
        NextMoment();
    }
    A.Config.AddRecentFile("/R/B2.TXT");
    B.Config.SaveConfig();
    A.Config.SaveConfig();
    EXPECT_EQ(A.Config.RecentFiles(), (TRows{"/r/b1.txt", "/r/a2.txt", "/r/a3.txt", "/r/b3.txt", "/r/a4.txt",
                                             "/r/b4.txt", "/r/a5.txt", "/r/b5.txt", "/R/B2.TXT"}));
}

TEST(TwoInstances, AnEntryOneInstanceTookOutStaysOut)
{
    QTemporaryDir Dir;
    const std::string Path = TempPath(Dir, "lextant.config");
    const std::string Gone = TempPath(Dir, "gone.txt");
    WriteWholeFile(Path, "<config><recent file=\"/r/kept.txt\"/><recent file=\"" + Gone + "\"/></config>");
    TInstance A(Path);
    TInstance B(Path);
    // A's click on the entry of a file that is gone takes it out.
    A.Config.OnOpenFile = [](const std::string&) { throw std::runtime_error("Cannot open file"); };
    A.Config.OnError = [](const std::exception&) {};
    A.FileMenu->actions()[4]->trigger();
    ASSERT_EQ(A.Config.RecentFiles(), (TRows{"/r/kept.txt"}));
    for (TInstance* Saving : {&A, &B}) {
        Saving->Config.SaveConfig();
        EXPECT_EQ(WithoutOpenedTimes(ReadWholeFile(Path)), "\r\n<config>\r\n"
                                                           "\t<placement State=\"0\" Left=\"100\" Top=\"120\" "
                                                           "Width=\"640\" Height=\"480\"/>\r\n"
                                                           "\t<recent file=\"/r/kept.txt\"/>\r\n</config>");
    }
    EXPECT_EQ(B.Config.RecentFiles(), (TRows{"/r/kept.txt"}));
}

TEST(TwoInstances, AFileRemovedMeanwhileGetsTheWholeConfiguration)
{
    QTemporaryDir Dir;
    const std::string Path = TempPath(Dir, "lextant.config");
    WriteWholeFile(Path, "<config split=\"1 2\"><x/><recent file=\"/r/a.txt\"/></config>");
    TInstance A(Path);
    std::filesystem::remove(Path);
    A.Config.SaveConfig();
    EXPECT_EQ(ReadWholeFile(Path), "\r\n<config split=\"1 2\">\r\n\t<x/>\r\n"
                                   "\t<placement State=\"0\" Left=\"100\" Top=\"120\" Width=\"640\" Height=\"480\"/>\r\n"
                                   "\t<recent file=\"/r/a.txt\"/>\r\n</config>");
}

TEST(TwoInstances, AFileDamagedMeanwhileIsNotOverwritten)
{
    QTemporaryDir Dir;
    const std::string Path = TempPath(Dir, "lextant.config");
    WriteWholeFile(Path, "<config/>");
    TInstance A(Path);
    WriteWholeFile(Path, "<config>");
    A.Config.AddRecentFile("/r/a.txt");
    EXPECT_THROW(A.Config.SaveConfig(), EConfigError);
    EXPECT_EQ(ReadWholeFile(Path), "<config>");
}

TEST(TwoInstances, LoadsDuringSavesAlwaysFindAWholeFile)
{
    QTemporaryDir Dir;
    const std::string Path = TempPath(Dir, "lextant.config");
    TInstance A(Path);
    for (int I = 0; I < 9; ++I)
        A.Config.AddRecentFile("/r/a-long-enough-name-" + std::to_string(I) + ".txt");
    A.Config.SaveConfig();
    std::atomic<bool> Done{false};
    std::atomic<int> Loads{0};
    std::atomic<int> Failures{0};
    std::thread Reader([&] {
        while (!Done) {
            try {
                const IXmlDocument Document = LoadConfigDocument(Path);
                if (Document->GetDocumentElement()->SelectNodes("recent")->GetCount() != 9)
                    ++Failures;
            } catch (const std::exception&) {
                ++Failures;
            }
            ++Loads;
        }
    });
    for (int I = 0; I < 200; ++I)
        A.Config.SaveConfig();
    // At least a few loads overlap the saves.
    while (Loads < 20)
        std::this_thread::yield();
    Done = true;
    Reader.join();
    EXPECT_EQ(Failures, 0);
}

} // namespace

namespace {

// A configuration switched off by a link to /dev/null: the save reads the
// device again and writes through to it; the device stays what it is.
TEST(TwoInstances, AConfigurationLinkedToDevNullStaysSwitchedOff)
{
    QTemporaryDir Dir;
    const std::string Path = TempPath(Dir, "lextant.config");
    std::filesystem::create_symlink("/dev/null", Path);
    TInstance A(Path);
    A.Config.AddRecentFile("/r/a.txt");
    A.Config.ConfigRoot()->SetAttribute("split", "1 2");
    A.Config.SaveConfig();
    A.Config.SaveConfig();
    EXPECT_TRUE(std::filesystem::is_symlink(Path));
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
    EXPECT_EQ(ReadWholeFile(Path), "");
    TInstance B(Path);
    EXPECT_TRUE(B.Config.RecentFiles().empty());
}

} // namespace

namespace {

// The lock that keeps two saves from interleaving: a second holder waits for
// the first, and goes on without the lock when the first does not let go.
TEST(TwoInstances, ASecondLockWaitsForTheFirstAndGivesUpInTheEnd)
{
    QTemporaryDir Dir;
    const std::string Path = TempPath(Dir, "new/lextant.config");
    enum { CWaiting, CLocked, CGaveUp };
    for (const bool LetGo : {true, false}) {
        SCOPED_TRACE(LetGo ? "the first lets go" : "the first holds on");
        auto First = std::make_unique<TConfigFileLock>(Path);
        ASSERT_TRUE(First->Locked());
        EXPECT_TRUE(std::filesystem::is_directory(TempPath(Dir, "new")));
        std::atomic<int> State{CWaiting};
        std::thread Second([&] {
            const TConfigFileLock Lock(Path);
            State = Lock.Locked() ? CLocked : CGaveUp;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(State, CWaiting);
        if (LetGo)
            First.reset();
        Second.join();
        EXPECT_EQ(State, LetGo ? CLocked : CGaveUp);
    }
    // Saves go on while another holds the lock for too long.
    const TConfigFileLock Holder(Path);
    TInstance A(Path);
    A.Config.AddRecentFile("/r/a.txt");
    A.Config.SaveConfig();
    EXPECT_NE(ReadWholeFile(Path).find("/r/a.txt"), std::string::npos);
}

} // namespace
