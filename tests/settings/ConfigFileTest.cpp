// The configuration file: what a first run writes, round trips, placement and
// the errors of files that cannot be read or written.
#include <QApplication>
#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>

#include "platform/CodePage.h"
#include "settings/MainFormConfigs.h"
#include "tests/settings/SettingsTestSupport.h"
#include "tests/support/FileSizeLimit.h"
#include "xml/XmlBase.h"

namespace {

using TRows = std::vector<std::string>;

// Has no line break of its own, so it serves both as file content and as the start of expected
// output, where "\r\n" is added after it.
const std::string CDeclaration = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>";

// The message of an exception thrown by Action, or "(none)".
template <class F>
std::string MessageOf(F&& Action)
{
    try {
        Action();
    } catch (const Exception& Error) {
        // Only Exception is turned into text. Anything else thrown passes through and fails the
        // calling test instead of being compared as a message.
        return Error.Message();
    }
    return "(none)";
}

// Dir must stay declared before Path, because Path is built from it. The directory and what a test
// wrote into it go away with the fixture.
struct TConfigFixture {
    QTemporaryDir Dir;
    std::string Path = TempPath(Dir, "lextant.config");
};

// Lists whatever lies in the directory, so a temporary file left behind by a failed save shows up
// as an extra name.
std::vector<std::string> DirectoryEntries(const QTemporaryDir& Dir)
{
    std::vector<std::string> Names;
    for (const auto& Entry : std::filesystem::directory_iterator(Dir.path().toStdString()))
        Names.push_back(Entry.path().filename().string());
    // The order of a directory iterator is unspecified; sorting lets tests compare with a fixed
    // list.
    std::sort(Names.begin(), Names.end());
    return Names;
}

} // namespace

TEST(ConfigFile, FirstRunWritesDeclarationRootAndPlacement)
{
    TConfigFixture F;
    TTestWindow W;
    // Declared after the window and the fixture, so that it is destroyed before the window and
    // menu item it was given. The other tests keep this order too.
    TMainFormConfig Config(W.Window, *W.ExitItem, F.Path);
    // No file exists yet, and loading must take that as an empty configuration and not as an
    // error.
    Config.LoadConfig();
    EXPECT_EQ(Config.ConfigRoot()->GetNodeName(), "config");
    Config.SaveConfig();
    // The numbers are the test window's own geometry. The text uses CR LF and tabs, and has no
    // line break after the closing tag.
    EXPECT_EQ(ReadWholeFile(F.Path), CDeclaration + "\r\n<config>\r\n"
                                                    "\t<placement State=\"0\" Left=\"100\" Top=\"120\" "
                                                    "Width=\"640\" Height=\"480\"/>\r\n</config>");
}

TEST(ConfigFile, SaveCreatesTheMissingDirectory)
{
    TConfigFixture F;
    const std::string Path = TempPath(F.Dir, "a/b/lextant.config");
    TTestWindow W;
    TMainFormConfig Config(W.Window, *W.ExitItem, Path);
    // Saving works without a LoadConfig before it. Neither "a" nor "a/b" exists, so both levels
    // have to be made.
    Config.SaveConfig();
    EXPECT_TRUE(std::filesystem::is_regular_file(Path));
}

TEST(ConfigFile, RoundTripKeepsNamedValuesAndUnknownContent)
{
    TConfigFixture F;
    // The content mixes what the program reads with things it does not know: an extra root
    // attribute, the elements "other" and "more", a Custom attribute, and "recent" elements with a
    // stranger between them.
    WriteWholeFile(F.Path, CDeclaration + "\r\n"
                                          "<config split=\"2500 10000\" RFCDirectory=\"/srv/rfc\" extra=\"1\">\r\n"
                                          "\t<other a=\"b\"><child/></other>\r\n"
                                          "\t<placement State=\"0\" Left=\"10\" Top=\"20\" Width=\"300\" "
                                          "Height=\"200\" Custom=\"x\"/>\r\n"
                                          "\t<recent file=\"/r/a.txt\"/>\r\n"
                                          "\t<more/>\r\n"
                                          "\t<recent file=\"/r/b&amp;c.txt\"/>\r\n"
                                          "</config>");
    {
        // The block ends the first window and configuration before the file is examined, so the
        // second load below can take its values only from the file.
        TTestWindow W;
        TMainFormConfig Config(W.Window, *W.ExitItem, F.Path);
        Config.LoadConfig();
        EXPECT_EQ(W.Window.geometry(), QRect(10, 20, 300, 200));
        // The entity is decoded on loading, so the list holds a plain "&"; saving has to encode it
        // again.
        EXPECT_EQ(Config.RecentFiles(), (TRows{"/r/a.txt", "/r/b&c.txt"}));
        EXPECT_EQ(Config.ConfigRoot()->GetAttribute("split", ""), "2500 10000");
        Config.ConfigRoot()->SetAttribute("split", "4000 10000");
        Config.AddRecentFile("/r/d.txt");
        W.Window.setGeometry(30, 40, 500, 400);
        Config.SaveConfig();
    }
    // Changed values stay at their attribute's old position, and Custom survives beside them. The
    // nested child gets its own indented line, and "more" now stands before the "recent" elements,
    // which were taken out and written again at the end. The text goes through WithoutOpenedTimes
    // because AddRecentFile was called in this run; tests that just load and save compare the raw
    // text.
    EXPECT_EQ(WithoutOpenedTimes(ReadWholeFile(F.Path)), CDeclaration + "\r\n"
                                                    "<config split=\"4000 10000\" RFCDirectory=\"/srv/rfc\" extra=\"1\">\r\n"
                                                    "\t<other a=\"b\">\r\n\t\t<child/>\r\n\t</other>\r\n"
                                                    "\t<placement State=\"0\" Left=\"30\" Top=\"40\" Width=\"500\" "
                                                    "Height=\"400\" Custom=\"x\"/>\r\n"
                                                    "\t<more/>\r\n"
                                                    "\t<recent file=\"/r/a.txt\"/>\r\n"
                                                    "\t<recent file=\"/r/b&amp;c.txt\"/>\r\n"
                                                    "\t<recent file=\"/r/d.txt\"/>\r\n"
                                                    "</config>");

    TTestWindow W;
    TMainFormConfig Config(W.Window, *W.ExitItem, F.Path);
    Config.LoadConfig();
    EXPECT_EQ(W.Window.geometry(), QRect(30, 40, 500, 400));
    EXPECT_EQ(Config.RecentFiles(), (TRows{"/r/a.txt", "/r/b&c.txt", "/r/d.txt"}));
    EXPECT_EQ(Config.ConfigRoot()->GetAttribute("RFCDirectory", ""), "/srv/rfc");
    // Four fixed rows come first, so index 4 is the first recent item. The menu shows the newest
    // entry there, although the list and the file hold it last.
    EXPECT_EQ(MenuRows(*W.FileMenu)[4], "&1 /r/d.txt");
}

// What a save writes back, for files as they may be found: the root's
// children keep their order, a missing "placement" comes after them, the
// "recent" elements come last (a comment stays where it stands, unindented).
TEST(ConfigFile, SaveWritesBackTheLoadedContent)
{
    // What a save writes when the file has no placement: the geometry the test window starts with.
    const std::string Placement = "<placement State=\"0\" Left=\"100\" Top=\"120\" Width=\"640\" Height=\"480\"/>";
    struct TRow {
        const char* Name;
        std::string File;
        std::string Saved;
    };
    // A file without a declaration gets none, but its saved text still begins with a line break.
    // In the second row the attributes already present keep their places and the absent State,
    // Width and Height are appended in that order; only the first "placement" is completed.
    const TRow Rows[] = {
        {"no placement, recent first",
         "<config><recent file=\"/r/a.txt\"/><other x=\"1\"/><recent file=\"/r/b.txt\"/></config>",
         "\r\n<config>\r\n\t<other x=\"1\"/>\r\n\t" + Placement +
             "\r\n\t<recent file=\"/r/a.txt\"/>\r\n\t<recent file=\"/r/b.txt\"/>\r\n</config>"},
        {"second placement left alone",
         "<config><placement Left=\"100\" Top=\"120\"/><placement Left=\"7\"/></config>",
         "\r\n<config>\r\n\t<placement Left=\"100\" Top=\"120\" State=\"0\" Width=\"640\" "
         "Height=\"480\"/>\r\n\t<placement Left=\"7\"/>\r\n</config>"},
        {"paths with markup characters and UTF-8 names",
         "<config><recent file=\"/r/&lt;a&gt; &quot;b&quot; &amp; c.txt\"/>"
         "<recent file=\"/home/u/Документы/rfc2616.txt\"/></config>",
         "\r\n<config>\r\n\t" + Placement +
             "\r\n\t<recent file=\"/r/&lt;a&gt; &quot;b&quot; &amp; c.txt\"/>"
             "\r\n\t<recent file=\"/home/u/Документы/rfc2616.txt\"/>\r\n</config>"},
        {"named values and declaration kept",
         CDeclaration + "<config RFCDirectory=\"/srv/rfc\" split=\"1 2\"><!--note--><x/></config>",
         CDeclaration + "\r\n<config RFCDirectory=\"/srv/rfc\" split=\"1 2\"><!--note-->\r\n\t<x/>\r\n\t" +
             Placement + "\r\n</config>"},
    };
    for (const TRow& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        // A new fixture for each row keeps the file of one row from being read by the next.
        TConfigFixture F;
        WriteWholeFile(F.Path, Row.File);
        {
            TTestWindow W;
            TMainFormConfig Config(W.Window, *W.ExitItem, F.Path);
            Config.LoadConfig();
            Config.SaveConfig();
            EXPECT_EQ(ReadWholeFile(F.Path), Row.Saved);
        }
        // What was saved loads again to the same recent files and file.
        TTestWindow W;
        TMainFormConfig Config(W.Window, *W.ExitItem, F.Path);
        Config.LoadConfig();
        const std::vector<std::string> Recent = Config.RecentFiles();
        // Saving the saved form must change nothing. If the line breaks and tabs read from the
        // file were kept beside the ones written, the text would grow at each run.
        Config.SaveConfig();
        EXPECT_EQ(ReadWholeFile(F.Path), Row.Saved);
        EXPECT_EQ(Config.RecentFiles(), Recent);
    }
}

TEST(ConfigFile, RootOfAnotherNameIsKept)
{
    TConfigFixture F;
    // The name of the root is not checked on loading. The placement is added under the root that
    // is there, and no "config" element appears beside it.
    WriteWholeFile(F.Path, "<settings/>");
    TTestWindow W;
    TMainFormConfig Config(W.Window, *W.ExitItem, F.Path);
    Config.LoadConfig();
    Config.SaveConfig();
    EXPECT_EQ(ReadWholeFile(F.Path), "\r\n<settings>\r\n\t<placement State=\"0\" Left=\"100\" Top=\"120\" "
                                     "Width=\"640\" Height=\"480\"/>\r\n</settings>");
}

TEST(ConfigFile, FileWithoutRootBecomesNewConfigDocument)
{
    // Four ways to have no root element: a lone comment, no bytes at all, white space, and a
    // declaration with nothing after it. None of them counts as a broken file.
    const std::string Files[] = {"<!-- nothing -->", "", " \r\n\t", CDeclaration};
    for (const std::string& File : Files) {
        SCOPED_TRACE(File);
        TConfigFixture F;
        WriteWholeFile(F.Path, File);
        TTestWindow W;
        TMainFormConfig Config(W.Window, *W.ExitItem, F.Path);
        // Asked for without a LoadConfig call, so the root must be available on first use.
        EXPECT_EQ(Config.ConfigRoot()->GetNodeName(), "config");
        // The former content goes at the next save.
        Config.SaveConfig();
        // The root follows the declaration directly, which shows that the lone comment of the
        // first case is gone. The placement's numbers are left to other tests.
        EXPECT_TRUE(ReadWholeFile(F.Path).starts_with(CDeclaration + "\r\n<config>\r\n\t<placement "));
    }
}

TEST(ConfigFile, TwelveRecentElementsGiveTheLastNine)
{
    TConfigFixture F;
    std::string Text = "<config>";
    for (int I = 1; I <= 12; ++I)
        Text += "<recent file=\"/r/" + std::to_string(I) + ".txt\"/>";
    WriteWholeFile(F.Path, Text + "</config>");
    TTestWindow W;
    TMainFormConfig Config(W.Window, *W.ExitItem, F.Path);
    Config.LoadConfig();
    TRows Expected;
    // Twelve less the nine that fit leaves out entries 1 to 3, the oldest.
    for (int I = 4; I <= 12; ++I)
        Expected.push_back("/r/" + std::to_string(I) + ".txt");
    EXPECT_EQ(Config.RecentFiles(), Expected);
    const TRows Rows = MenuRows(*W.FileMenu);
    // Four rows above, nine items, a separator and the exit item. The count is asserted because
    // the indexes below would otherwise run past the end.
    ASSERT_EQ(Rows.size(), 15u);
    EXPECT_EQ(Rows[4], "&1 /r/12.txt");
    EXPECT_EQ(Rows[12], "&9 /r/4.txt");
}

// A crafted file with half a million "recent" elements: loading reads the newest
// nine, saving removes the rest in one pass (removing them one by one took
// most of a minute at this size) and keeps the other content in its order.
TEST(ConfigFile, HalfAMillionRecentElementsLoadAndSaveInOnePass)
{
    constexpr int CCount = 500000;
    TConfigFixture F;
    std::string Text = "<config split=\"1 2\"><placement Left=\"5\" Top=\"6\" Width=\"300\" Height=\"200\"/>";
    // An element takes at most 30 bytes with a six-digit number, so 32 for each avoids growing the
    // string again and again.
    Text.reserve(static_cast<size_t>(CCount) * 32);
    for (int I = 0; I < CCount; ++I) {
        Text += "<recent file=\"/r/" + std::to_string(I) + ".txt\"/>";
        // Puts an element to be kept in the middle of the ones to be removed, so the removal has
        // to step over it and not cut out one solid run.
        if (I == CCount / 2)
            Text += "<other/>";
    }
    // The newest entry names an older one in other letter case.
    WriteWholeFile(F.Path, Text + "<recent file=\"/R/499995.TXT\"/></config>");
    TTestWindow W;
    TMainFormConfig Config(W.Window, *W.ExitItem, F.Path);
    Config.LoadConfig();
    // The loop covers 499991 to 499999 without 499995, which gives eight entries; the newest
    // spelling makes nine. Entry 499991 is thus still read: the limit counts different paths, and
    // the double does not use up a place.
    TRows Expected;
    for (int I = CCount - 9; I < CCount; ++I)
        if (I != CCount - 5)
            Expected.push_back("/r/" + std::to_string(I) + ".txt");
    Expected.push_back("/R/499995.TXT");
    EXPECT_EQ(Config.RecentFiles(), Expected);
    Config.SaveConfig();
    // State was absent from the file and is therefore appended after the four attributes that were
    // there.
    std::string Saved = "\r\n<config split=\"1 2\">\r\n\t<placement Left=\"5\" Top=\"6\" Width=\"300\" "
                        "Height=\"200\" State=\"0\"/>\r\n\t<other/>\r\n";
    for (const std::string& File : Expected)
        Saved += "\t<recent file=\"" + File + "\"/>\r\n";
    EXPECT_EQ(ReadWholeFile(F.Path), Saved + "</config>");
}

TEST(ConfigFile, RecentWithoutFileKeepsTheEntriesBeforeIt)
{
    TConfigFixture F;
    WriteWholeFile(F.Path, "<config><placement Left=\"5\" Top=\"6\" Width=\"300\" Height=\"200\"/>"
                           "<recent file=\"/r/a.txt\"/><recent name=\"x\"/><recent file=\"/r/c.txt\"/></config>");
    TTestWindow W;
    TMainFormConfig Config(W.Window, *W.ExitItem, F.Path);
    // The middle element has no "file" attribute, and loading ends with an exception there.
    // Messages are in the Windows-1251 code page, so the expected UTF-8 text is converted first.
    EXPECT_EQ(MessageOf([&] { Config.LoadConfig(); }), Utf8ToAnsi("Не задан атрибут \"file\""));
    // The placement is applied before the recent files are read, so the error does not cost the
    // window its position.
    EXPECT_EQ(W.Window.geometry(), QRect(5, 6, 300, 200));
    EXPECT_EQ(Config.RecentFiles(), (TRows{"/r/a.txt"}));
    // The menu is built from the entries read so far even though the load failed, so menu and list
    // agree.
    EXPECT_EQ(MenuRows(*W.FileMenu), (TRows{"&Open", "&Select RFC", "-", "-", "&1 /r/a.txt", "-", "E&xit"}));
    // The next save writes only the entries read.
    Config.SaveConfig();
    const std::string Saved = ReadWholeFile(F.Path);
    // The closing tag must follow the first entry at once, which also rules out the element
    // without a file.
    EXPECT_NE(Saved.find("<recent file=\"/r/a.txt\"/>\r\n</config>"), std::string::npos) << Saved;
    EXPECT_EQ(Saved.find("c.txt"), std::string::npos);
}

TEST(ConfigFile, PlacementWithOnlyLeftAndTopKeepsRightAndBottomEdges)
{
    TConfigFixture F;
    WriteWholeFile(F.Path, "<config><placement Left=\"150\" Top=\"170\"/></config>");
    TTestWindow W; // 100, 120, 640 x 480: right edge 740, bottom edge 600
    TMainFormConfig Config(W.Window, *W.ExitItem, F.Path);
    Config.LoadConfig();
    // Width is 740 - 150 = 590 and height is 600 - 170 = 430.
    EXPECT_EQ(W.Window.geometry(), QRect(150, 170, 590, 430));
}

// An absent attribute keeps the window's edge: Left and Top move the left and
// top edges, Width and Height place the right and bottom edges from them.
TEST(ConfigFile, PlacementAttributesDefaultToTheCurrentEdges)
{
    struct TRow {
        const char* Placement;
        QRect Geometry;
    };
    // The window starts at 100, 120, 640 x 480: right edge 740, bottom edge 600.
    const TRow Rows[] = {
        {"<placement Left=\"10\" Top=\"20\" Width=\"300\" Height=\"200\"/>", QRect(10, 20, 300, 200)},
        {"<placement/>", QRect(100, 120, 640, 480)},
        {"<placement Width=\"300\"/>", QRect(100, 120, 300, 480)},
        {"<placement Top=\"50\" Height=\"250\"/>", QRect(100, 50, 640, 250)},
        {"<placement Left=\"20\" Top=\"30\"/>", QRect(20, 30, 720, 570)},
    };
    for (const TRow& Row : Rows) {
        SCOPED_TRACE(Row.Placement);
        TConfigFixture F;
        WriteWholeFile(F.Path, std::string("<config>") + Row.Placement + "</config>");
        TTestWindow W;
        TMainFormConfig Config(W.Window, *W.ExitItem, F.Path);
        Config.LoadConfig();
        EXPECT_EQ(W.Window.geometry(), Row.Geometry);
        // Saved as it now is, and read back to the same rectangle.
        Config.SaveConfig();
        // A second window starts from the default geometry again, so equal rectangles prove that
        // the saved file holds complete values.
        TTestWindow Again;
        TMainFormConfig Reloaded(Again.Window, *Again.ExitItem, F.Path);
        Reloaded.LoadConfig();
        EXPECT_EQ(Again.Window.geometry(), Row.Geometry);
    }
}

TEST(ConfigFile, PlacementValueThatIsNoIntegerKeepsItsDefaultAlone)
{
    TConfigFixture F;
    // 2147483648 is one more than a signed 32-bit integer can hold, and "big" is no number at all.
    // Left and Top beside them are good and must still be applied.
    WriteWholeFile(F.Path, "<config><placement Left=\"1\" Top=\"2\" Width=\"2147483648\" State=\"big\"/>"
                           "<recent file=\"/r/a.txt\"/></config>");
    TTestWindow W;
    TMainFormConfig Config(W.Window, *W.ExitItem, F.Path);
    std::vector<std::string> Warnings;
    // The warnings are assigned inside the action, so they are filled only if loading returns;
    // "(none)" confirms that it did.
    EXPECT_EQ(MessageOf([&] { Warnings = Config.LoadConfig(); }), "(none)");
    // Width and Height keep the right and bottom edges where they were (740,
    // 600); the state stays normal.
    EXPECT_EQ(W.Window.geometry(), QRect(1, 2, 739, 598));
    EXPECT_EQ(Config.RecentFiles(), std::vector<std::string>{"/r/a.txt"});
    const std::string Prefix = "Configuration file \"" + F.Path + "\": the setting ";
    // One warning for each bad value, naming element and attribute. Height is simply absent and
    // gives none.
    EXPECT_EQ(Warnings, (std::vector<std::string>{
                            Prefix + "\"placement Width\" has the value \"2147483648\", which is not valid; its default is used.",
                            Prefix + "\"placement State\" has the value \"big\", which is not valid; its default is used.",
                        }));
}

TEST(ConfigFile, FileThatCannotBeLoadedIsLeftUntouched)
{
    TConfigFixture F;
    const std::string Broken = "<config><placement Left=\"1\"";
    WriteWholeFile(F.Path, Broken);
    // Parsing the same text with a bare document supplies the parser's own reason, so the test
    // does not depend on its wording.
    const IXmlDocument Probe = CreateXmlDocument();
    const std::string Reason = MessageOf([&] { Probe->LoadXml(Broken); });
    // If the parser took the broken text, the expected message below would be built from "(none)"
    // and mean nothing.
    ASSERT_NE(Reason, "(none)");
    const std::string Expected = "Cannot load configuration file \"" + F.Path + "\". " + Reason;

    TTestWindow W;
    TMainFormConfig Config(W.Window, *W.ExitItem, F.Path);
    EXPECT_EQ(MessageOf([&] { Config.LoadConfig(); }), Expected);
    // A save after a failed load repeats the load error. Writing a fresh configuration here would
    // destroy a file the user might still repair.
    EXPECT_EQ(MessageOf([&] { Config.SaveConfig(); }), Expected);
    EXPECT_EQ(MessageOf([&] { Config.ConfigRoot(); }), Expected);
    EXPECT_EQ(ReadWholeFile(F.Path), Broken);
    // The Left value stands in the readable part of the text, yet nothing of a file that fails to
    // parse reaches the window.
    EXPECT_EQ(W.Window.geometry(), QRect(100, 120, 640, 480));
}

// A configuration that is no ordinary file of a sane size: an endless device
// is read only up to the bound, a pipe not at all; the file and the device
// stay as they are, and nothing is stored.
TEST(ConfigFile, EndlessDevicesPipesAndHugeFilesAreRefused)
{
    TConfigFixture F;
    const std::string TooLarge = "The file is larger than " + std::to_string(CConfigFileMaxBytes) + " bytes.";
    struct TRow {
        const char* Name; // also the file's name
        // Creates the object at the given path. It returns nothing, which the ASSERT inside one of
        // the makers requires; such a failure leaves just the maker, not the test.
        std::function<void(const std::string&)> Make;
        std::string Reason;
    };
    // The pipe has no writer, so a blocking open for reading would hang the test; it has to be
    // recognized by its type. The zero device never ends, so its size can only be noticed while
    // reading.
    const TRow Rows[] = {
        {"link-to-dev-zero", [](const std::string& P) { std::filesystem::create_symlink("/dev/zero", P); },
         TooLarge},
        {"named-pipe", [](const std::string& P) { ASSERT_EQ(::mkfifo(P.c_str(), 0600), 0); },
         "It is no regular file."},
        {"sparse-file-past-the-bound",
         [](const std::string& P) {
             // Starts as a valid document and is then extended to one byte past the bound, so that
             // size is what rules it out. The added part is normally a hole that takes no disk
             // space.
             WriteWholeFile(P, "<config/>");
             std::filesystem::resize_file(P, CConfigFileMaxBytes + 1);
         },
         TooLarge},
    };
    for (const TRow& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        // The rows share one directory, so their names must differ, and the pipe is still there
        // for the check after the loop.
        const std::string Path = TempPath(F.Dir, Row.Name);
        Row.Make(Path);
        const std::string Expected = "Cannot load configuration file \"" + Path + "\". " + Row.Reason;
        TTestWindow W;
        TMainFormConfig Config(W.Window, *W.ExitItem, Path);
        EXPECT_EQ(MessageOf([&] { Config.LoadConfig(); }), Expected);
        // Saving must refuse as well, or it would put an ordinary file in place of the link or the
        // pipe.
        EXPECT_EQ(MessageOf([&] { Config.SaveConfig(); }), Expected);
        EXPECT_EQ(W.Window.geometry(), QRect(100, 120, 640, 480));
    }
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/zero"));
    EXPECT_TRUE(std::filesystem::is_fifo(TempPath(F.Dir, "named-pipe")));
    // A device that ends within the bound is read: /dev/null is empty.
    const std::string Null = TempPath(F.Dir, "null");
    std::filesystem::create_symlink("/dev/null", Null);
    // Empty content has no root and gives a new document, so a device as such is not refused.
    EXPECT_EQ(LoadConfigDocument(Null)->GetDocumentElement()->GetNodeName(), "config");
}

TEST(ConfigFile, UnwritableLocationGivesTheFileCreationError)
{
    TConfigFixture F;
    // A directory where the file must go stops the save even for root.
    std::filesystem::create_directory(F.Path);
    TTestWindow W;
    TMainFormConfig Config(W.Window, *W.ExitItem, F.Path);
    // A directory at the path does not stop loading; the error comes only when the file has to be
    // created.
    Config.LoadConfig();
    EXPECT_EQ(MessageOf([&] { Config.SaveConfig(); }),
              "Cannot create file \"" + F.Path + "\". " + std::strerror(EISDIR));
    EXPECT_TRUE(std::filesystem::is_directory(F.Path));
    // The failed save leaves no temporary file beside the directory.
    EXPECT_EQ(DirectoryEntries(F.Dir), (TRows{"lextant.config"}));
}

TEST(ConfigFile, FailedWriteKeepsThePreviousFile)
{
    TConfigFixture F;
    const std::string Previous = "<config split=\"1 2\"/>";
    WriteWholeFile(F.Path, Previous);
    TTestWindow W;
    TMainFormConfig Config(W.Window, *W.ExitItem, F.Path);
    Config.LoadConfig();
    // Nine long names make the new text far larger than the 64 bytes allowed below, so the write
    // is sure to fail.
    for (int I = 0; I < 9; ++I)
        Config.AddRecentFile("/r/a-file-name-long-enough-to-pass-the-limit-" + std::to_string(I) + ".txt");
    std::string Message;
    {
        // The limit has a scope of its own, so it is gone before the later save that must succeed.
        const TFileSizeLimit Limit(64);
        // Without a working limit the save would succeed, and the failure would point at the wrong
        // place.
        ASSERT_TRUE(Limit.Active());
        Message = MessageOf([&] { Config.SaveConfig(); });
    }
    EXPECT_EQ(Message, "Cannot write file \"" + F.Path + "\". " + std::strerror(EFBIG));
    // The old content must still be whole, which it could not be if the new text were written
    // straight over it.
    EXPECT_EQ(ReadWholeFile(F.Path), Previous);
    EXPECT_EQ(DirectoryEntries(F.Dir), (TRows{"lextant.config"}));
    // Nothing is lost: the next save that can write does.
    Config.SaveConfig();
    // The last entry, number 8, stands right before the closing tag, so the later save wrote the
    // list to its end.
    EXPECT_NE(WithoutOpenedTimes(ReadWholeFile(F.Path)).find("-8.txt\"/>\r\n</config>"), std::string::npos);
}

TEST(ConfigFile, FileWhereTheDirectoryMustBeIsKept)
{
    TConfigFixture F;
    const std::string Path = TempPath(F.Dir, "blocked/lextant.config");
    // A plain file where the directory must be.
    WriteWholeFile(TempPath(F.Dir, "blocked"), "x");
    TTestWindow W;
    TMainFormConfig Config(W.Window, *W.ExitItem, Path);
    // The path runs through a plain file, so the missing directory cannot be made. The message
    // still names the configuration file and not the obstacle.
    EXPECT_EQ(MessageOf([&] { Config.SaveConfig(); }),
              "Cannot create file \"" + Path + "\". " + std::strerror(ENOTDIR));
    EXPECT_EQ(ReadWholeFile(TempPath(F.Dir, "blocked")), "x");
}

TEST(ConfigFile, WindowClosedMaximizedComesBackMaximized)
{
    TConfigFixture F;
    {
        TTestWindow W;
        W.Window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&W.Window));
        // Taken after the window is exposed, because the window system may have moved it while
        // showing it.
        const QRect Normal = W.Window.geometry();
        W.Window.showMaximized();
        // Maximizing may take effect later than the call, so the test waits up to five seconds for
        // it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return W.Window.isMaximized(); }, 5000));
        TMainFormConfig Config(W.Window, *W.ExitItem, F.Path);
        Config.SaveConfig();
        const std::string Saved = ReadWholeFile(F.Path);
        // State 2 is saved with the geometry from before maximizing. Saving the maximized
        // rectangle would lose the size to return to.
        EXPECT_NE(Saved.find("<placement State=\"2\" Left=\"" + std::to_string(Normal.x()) + "\" Top=\"" +
                             std::to_string(Normal.y()) + "\" Width=\"640\" Height=\"480\"/>"),
                  std::string::npos)
            << Saved;
    }
    TTestWindow W;
    // Another size than the saved one, so that 640 by 480 can come only from the file.
    W.Window.setGeometry(0, 0, 300, 200);
    TMainFormConfig Config(W.Window, *W.ExitItem, F.Path);
    Config.LoadConfig();
    EXPECT_EQ(W.Window.geometry().size(), QSize(640, 480));
    // The state waits for the event loop and for the window to be shown.
    QCoreApplication::processEvents();
    EXPECT_FALSE(W.Window.isMaximized());
    W.Window.show();
    // Showing the window does not apply the state at once either; it follows when events are
    // processed.
    EXPECT_FALSE(W.Window.isMaximized());
    EXPECT_TRUE(QTest::qWaitFor([&] { return W.Window.isMaximized(); }, 5000));
    // Leaving the maximized state later must bring back the loaded size.
    EXPECT_EQ(W.Window.normalGeometry().size(), QSize(640, 480));
}

TEST(ConfigFile, WindowClosedMinimizedComesBackMinimized)
{
    TConfigFixture F;
    // No edges are given, so only the state is taken from this file.
    WriteWholeFile(F.Path, "<config><placement State=\"1\"/></config>");
    TTestWindow W;
    TMainFormConfig Config(W.Window, *W.ExitItem, F.Path);
    Config.LoadConfig();
    W.Window.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return W.Window.isMinimized(); }, 5000));
}

TEST(ConfigFile, EmptyPathKeepsSettingsInMemory)
{
    QTemporaryDir Dir;
    const QString Saved = QDir::currentPath();
    // If an empty path led to a file with a relative name, it would land in this empty directory
    // and be found at the end.
    QDir::setCurrent(Dir.path());
    {
        TTestWindow W;
        TMainFormConfig Config(W.Window, *W.ExitItem, "");
        Config.LoadConfig();
        Config.ConfigRoot()->SetAttribute("split", "1 2");
        Config.AddRecentFile("/r/a.txt");
        Config.SaveConfig();
        // The value is still there after a save that wrote no file.
        EXPECT_EQ(Config.ConfigRoot()->GetAttribute("split", ""), "1 2");
    }
    // Restored before the temporary directory is removed; otherwise later tests would run in a
    // directory that no longer exists.
    QDir::setCurrent(Saved);
    EXPECT_TRUE(DirectoryEntries(Dir).empty());
}

TEST(ConfigLocation, FileBesideTheProgramWinsWhenItExists)
{
    QTemporaryDir Dir;
    const std::string Program = TempPath(Dir, "bin/lextant");
    const std::string Home = TempPath(Dir, "home/.config");
    std::filesystem::create_directories(TempPath(Dir, "bin"));
    // Just the directory "bin" exists, with no configuration beside the program, so the home
    // location is chosen although it does not exist either.
    EXPECT_EQ(ChooseConfigPath(Program, Home), Home + "/lextant.config");
    // A slash at the end of the home path is not doubled.
    EXPECT_EQ(ChooseConfigPath(Program, Home + "/"), Home + "/lextant.config");
    // A directory of that name is no configuration file.
    std::filesystem::create_directory(Program + ".config");
    EXPECT_EQ(ChooseConfigPath(Program, Home), Home + "/lextant.config");
    std::filesystem::remove(Program + ".config");
    WriteWholeFile(Program + ".config", "<config/>");
    EXPECT_EQ(ChooseConfigPath(Program, Home), Program + ".config");
    // The extension of the program file is replaced.
    WriteWholeFile(TempPath(Dir, "bin/lextant.config"), "<config/>");
    // The result is "lextant.config" and not "lextant.exe.config".
    EXPECT_EQ(ChooseConfigPath(TempPath(Dir, "bin/lextant.exe"), Home), TempPath(Dir, "bin/lextant.config"));
}

namespace {

// Sets or unsets an environment variable for the guard's lifetime.
class TEnvironmentGuard final {
public:
    // A null Value unsets the variable. The old state is recorded in the initializers, before the
    // body changes it. Name is kept as a pointer and must outlive the guard, as string literals
    // do.
    TEnvironmentGuard(const char* Name, const QByteArray* Value)
        : FName(Name), FHad(qEnvironmentVariableIsSet(Name)), FSaved(qgetenv(Name))
    {
        if (Value != nullptr)
            qputenv(FName, *Value);
        else
            qunsetenv(FName);
    }
    // A copy would restore the variable a second time, possibly over a value set in between.
    TEnvironmentGuard(const TEnvironmentGuard&) = delete;
    TEnvironmentGuard& operator=(const TEnvironmentGuard&) = delete;
    ~TEnvironmentGuard()
    {
        if (FHad)
            qputenv(FName, FSaved);
        else
            qunsetenv(FName);
    }

private:
    const char* FName;
    // Tells an unset variable from one set to an empty value; the saved bytes are empty in both
    // cases.
    bool FHad;
    QByteArray FSaved;
};

} // namespace

TEST(ConfigLocation, DefaultIsInTheUserConfigurationDirectory)
{
    QTemporaryDir Dir;
    // Only the names are made up here. Neither directory is created, which the last two checks
    // rely on.
    const QByteArray Home = Dir.filePath(QStringLiteral("home")).toUtf8();
    const QByteArray Xdg = Dir.filePath(QStringLiteral("xdg")).toUtf8();
    struct TRow {
        const char* Name;
        // Null stands for an unset variable, as TEnvironmentGuard takes it.
        const QByteArray* XdgConfigHome;
        std::string Expected;
    };
    const TRow Rows[] = {
        {"XDG_CONFIG_HOME set", &Xdg, Xdg.toStdString() + "/lextant.config"},
        {"XDG_CONFIG_HOME unset", nullptr, Home.toStdString() + "/.config/lextant.config"},
    };
    const TEnvironmentGuard HomeGuard("HOME", &Home);
    for (const TRow& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        // Lives for one row, so each row starts from the surrounding environment, while HOME stays
        // replaced for both.
        const TEnvironmentGuard XdgGuard("XDG_CONFIG_HOME", Row.XdgConfigHome);
        EXPECT_EQ(DefaultConfigPath(), Row.Expected);
    }
    // Nothing is created before the first save.
    EXPECT_FALSE(std::filesystem::exists(Home.toStdString()));
    EXPECT_FALSE(std::filesystem::exists(Xdg.toStdString()));
}
