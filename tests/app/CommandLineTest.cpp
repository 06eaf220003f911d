// The program's command line: the parse of its arguments, and the real
// program's --version, --help and a wrong option (they print and exit before
// any window is made).
#include <QStringList>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "tests/support/RunProgram.h"

namespace {

using TAction = TCommandLine::TAction;

TEST(CommandLine, ArgumentsGiveTheActionAndTheFiles)
{
    struct TRow {
        std::vector<const char*> Arguments;
        TAction Action;
        QStringList Files;
    };
    const TRow Rows[] = {
        {{"lextant"}, TAction::Run, {}},
        {{"lextant", "rfc791.txt"}, TAction::Run, {QStringLiteral("rfc791.txt")}},
        {{"lextant", "a.txt", "b.txt", "c.txt"}, TAction::Run,
         {QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")}},
        {{"lextant", "--", "-odd.txt"}, TAction::Run, {QStringLiteral("-odd.txt")}},
        {{"lextant", "--version"}, TAction::Version, {}},
        {{"lextant", "-v"}, TAction::Version, {}},
        {{"lextant", "--help"}, TAction::Help, {}},
        {{"lextant", "-h", "rfc791.txt"}, TAction::Help, {}},
        {{"lextant", "--bogus"}, TAction::Error, {}},
    };
    for (const TRow& Row : Rows) {
        QStringList Arguments;
        for (const char* Argument : Row.Arguments)
            Arguments << QString::fromUtf8(Argument);
        SCOPED_TRACE(Arguments.join(QLatin1Char(' ')).toStdString());
        const TCommandLine Line = ParseCommandLine(Arguments);
        EXPECT_EQ(Line.Action, Row.Action);
        EXPECT_EQ(Line.Files, Row.Files);
    }
}

TEST(CommandLine, FilePathsAreTheBytesGiven)
{
    struct TRow {
        std::vector<const char*> Arguments;
        std::vector<std::string> FilePaths;
    };
    const TRow Rows[] = {
        {{"lextant"}, {}},
        // Latin-1 bytes, no UTF-8: decoded, each would come back as EF BF BD.
        {{"lextant", "\xE9t\xE9.txt"}, {"\xE9t\xE9.txt"}},
        {{"lextant", "\xD0\xBF.txt", "b\xFF.txt"}, {"\xD0\xBF.txt", "b\xFF.txt"}},
        {{"lextant", "--", "-odd\xE9.txt", "--"}, {"-odd\xE9.txt", "--"}},
        {{"lextant", "x.txt", "--", "x.txt"}, {"x.txt", "x.txt"}},
        {{"lextant", "--version", "a.txt"}, {}},
    };
    for (const TRow& Row : Rows) {
        SCOPED_TRACE(testing::PrintToString(Row.Arguments));
        const TCommandLine Line = ParseCommandLine(static_cast<int>(Row.Arguments.size()), Row.Arguments.data());
        EXPECT_EQ(Line.FilePaths, Row.FilePaths);
        EXPECT_EQ(Line.Files.size(), static_cast<qsizetype>(Row.FilePaths.size()));
    }
}

TEST(CommandLine, TheProgramPrintsItsVersionUsageAndErrors)
{
    const std::string Program = Quoted(LEXTANT_PROGRAM);
    const TRun Version = RunProgram(Program + " --version");
    EXPECT_EQ(Version.Status, 0) << Version.Err;
    EXPECT_EQ(Version.Out, "Lextant " LEXTANT_VERSION "\n");

    // Without any display to connect to, as in a terminal of a remote shell.
    const TRun Bare = RunProgram("env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY " + Program + " --version");
    EXPECT_EQ(Bare.Status, 0) << Bare.Err;
    EXPECT_EQ(Bare.Out, "Lextant " LEXTANT_VERSION "\n");
    // Qt's own options are taken out before the program's are read.
    const TRun WithQtOption = RunProgram(Program + " -platform offscreen --version");
    EXPECT_EQ(WithQtOption.Status, 0) << WithQtOption.Err;
    EXPECT_EQ(WithQtOption.Out, "Lextant " LEXTANT_VERSION "\n");

    const TRun Help = RunProgram(Program + " --help");
    EXPECT_EQ(Help.Status, 0) << Help.Err;
    EXPECT_NE(Help.Out.find("Usage: "), std::string::npos) << Help.Out;
    EXPECT_NE(Help.Out.find("[FILE...]"), std::string::npos) << Help.Out;
    EXPECT_NE(Help.Out.find("--version"), std::string::npos) << Help.Out;

    const TRun Wrong = RunProgram(Program + " --bogus");
    EXPECT_EQ(Wrong.Status, 1);
    EXPECT_EQ(Wrong.Out, "");
    // Qt may put a warning of its own before the message.
    EXPECT_TRUE(Wrong.Err.ends_with("lextant: Unknown option 'bogus'.\nTry '--help' for more information.\n")) << Wrong.Err;
}

TEST(CommandLine, TheNoteOnExtraFilesCountsThemAll)
{
    EXPECT_EQ(ExtraFilesMessage(3), QStringLiteral("Only the first of the 3 files given was opened."));
}

} // namespace
