/*
 * Checks the text side of an rsync run without starting rsync: which sources pass, which argument
 * list is built, how output lines are read and how a failed exit is put into words. A
 * TRsyncOptions goes through RsyncArguments, which also turns down bad options by throwing
 * ESyncError. The two line parsers are tried on single lines first, then TRsyncOutputReader gets
 * similar lines in chunks and passes the results to its callbacks. The tables name the current row
 * through SCOPED_TRACE, so a failure shows which input caused it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sync/RsyncCommands.h"
#include "sync/SyncErrors.h"

TEST(RsyncCommands, DaemonSourcesOnly)
{
    const struct {
        const char* Source;
        bool Accepted;
    } Cases[] = {
        {"rsync.rfc-editor.org::rfcs-text-only", true},
        {"rsync://127.0.0.1:8873/rfcs", true},
        {"rsync://[::1]:8873/rfcs/text", true},
        {"mirror.example.org::rfc/in-notes", true},
        {"host:path", false},                 // a remote shell
        {"/home/user/rfc", false},            // a local folder
        {"-e sh::x", false},                  // an option
        {"--rsh=evil::x", false},
        {"host::", false},
        {"::module", false},
        {"rsync://host", false},
        {"rsync://host/", false},
        {"host::module/../etc", false},
        {"host::mod ule", false},
        {"host::module;rm -rf", false},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Source);
        EXPECT_EQ(IsRsyncDaemonSource(Case.Source), Case.Accepted);
    }
}

TEST(RsyncCommands, ArgumentsTakeTopLevelRfcFilesAndDeleteNothing)
{
    TRsyncOptions Options;
    Options.Source = "rsync://127.0.0.1:9/rfcs";
    Options.Directory = "/data/rfc";
    const std::vector<std::string> Arguments = RsyncArguments(Options);
    // Compares whole arguments, so an option with a different value or a longer name does not
    // count as found.
    const auto Has = [&](const std::string& Argument) {
        return std::find(Arguments.begin(), Arguments.end(), Argument) != Arguments.end();
    };
    EXPECT_TRUE(Has("--dirs"));
    EXPECT_TRUE(Has("--times"));
    // In rsync's filter rules the leading slash ties the pattern to the top of the transfer, so a
    // file of that name in a subfolder does not match it.
    EXPECT_TRUE(Has("--include=/rfc*.txt"));
    EXPECT_TRUE(Has("--exclude=*"));
    EXPECT_TRUE(Has("--partial-dir=.rfcsync-partial"));
    // The limit is in bytes: 20 * 1024 * 1024 = 20971520.
    EXPECT_TRUE(Has("--max-size=20971520"));
    EXPECT_TRUE(Has("--chmod=F644"));
    // The search for "--delete" looks inside the argument, so variants such as "--delete-after"
    // are caught too. "-a" is ruled out because it implies "-r", which would descend into
    // subfolders.
    for (const std::string& Argument : Arguments) {
        SCOPED_TRACE(Argument);
        EXPECT_EQ(Argument.find("--delete"), std::string::npos);
        EXPECT_NE(Argument, "-r");
        EXPECT_NE(Argument, "--recursive");
        EXPECT_NE(Argument, "-a");
    }
    // The include comes before the exclude (the first rule that matches wins);
    // source and folder come last, after "--", with a slash each.
    EXPECT_LT(std::find(Arguments.begin(), Arguments.end(), "--include=/rfc*.txt"),
              std::find(Arguments.begin(), Arguments.end(), "--exclude=*"));
    // Has to stop the test when it fails: with fewer than three arguments the unsigned subtraction
    // below would wrap and index far outside the vector.
    ASSERT_GE(Arguments.size(), 3u);
    EXPECT_EQ(Arguments[Arguments.size() - 3], "--");
    EXPECT_EQ(Arguments[Arguments.size() - 2], "rsync://127.0.0.1:9/rfcs/");
    EXPECT_EQ(Arguments.back(), "/data/rfc/");
}

TEST(RsyncCommands, FolderThatLooksLikeAnOptionBecomesAPath)
{
    TRsyncOptions Options;
    // Source keeps its default here, so the test also needs that default to be one RsyncArguments
    // accepts. The leading "./" names the same relative folder but no longer starts with a dash.
    Options.Directory = "-rfc";
    EXPECT_EQ(RsyncArguments(Options).back(), "./-rfc/");
}

TEST(RsyncCommands, RefusedSourceAndEmptyFolderThrow)
{
    TRsyncOptions Options;
    Options.Source = "host:rfc";
    Options.Directory = "/data/rfc";
    try {
        RsyncArguments(Options);
        // FAIL returns from the test, so the empty folder below is tried only after the refused
        // source has thrown.
        FAIL() << "no error";
    } catch (const ESyncError& Error) {
        EXPECT_EQ(Error.Message(), "\"host:rfc\" is no rsync module: give HOST::MODULE or rsync://HOST/MODULE");
    }
    // The source is made valid first; otherwise it could cause the throw expected for the empty
    // folder.
    Options.Source = "h::m";
    Options.Directory.clear();
    EXPECT_THROW(RsyncArguments(Options), ESyncError);
}

// A file line has three fields split by "|": rsync's item codes, the size and the name. A leading
// ">" with "f" is a file being received, new when pluses follow and changed otherwise; a leading
// "." means that only attributes differ. Commas in the size are dropped, so "1,234" gives 1234.
// Folders, a size that is no number and an empty name give no value.
TEST(RsyncCommands, FileLines)
{
    using TChange = TRsyncFileLine::TChange;
    const struct {
        const char* Line;
        bool IsFile;
        TChange Change;
        const char* Name;
        uint64_t Size;
    } Cases[] = {
        {">f+++++++++|8766|rfc1.txt", true, TChange::fcNew, "rfc1.txt", 8766},
        {">f.st......|123456|rfc9110.txt", true, TChange::fcChanged, "rfc9110.txt", 123456},
        {">f..t......|1,234|rfc2.txt", true, TChange::fcChanged, "rfc2.txt", 1234},
        {".f..t......|50|rfc3.txt", true, TChange::fcAttributes, "rfc3.txt", 50},
        {".d..t......|4096|./", false, TChange::fcNew, "", 0},
        {"cd+++++++++|4096|sub/", false, TChange::fcNew, "", 0},
        {"receiving incremental file list", false, TChange::fcNew, "", 0},
        {">f+++++++++|x|rfc1.txt", false, TChange::fcNew, "", 0},
        {">f+++++++++|12|", false, TChange::fcNew, "", 0},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Line);
        const std::optional<TRsyncFileLine> File = ParseRsyncFileLine(Case.Line);
        // Stops the test on a mismatch, so the fields below are read only from a value that
        // exists. In rows with IsFile false the remaining columns are fillers and are not
        // compared.
        ASSERT_EQ(File.has_value(), Case.IsFile);
        if (!File)
            continue;
        EXPECT_EQ(File->Change, Case.Change);
        EXPECT_EQ(File->Name, Case.Name);
        EXPECT_EQ(File->Size, Case.Size);
    }
}

// FilesDone is the total less the files still to check: to-chk=95/100 gives 100 - 95 = 5, and
// ir-chk=1000/1062 gives 62. The second row tells this apart from the transfer count, which is 1
// there. Without the bracket both counts are 0, and a percentage above 100 makes the line no
// progress line.
TEST(RsyncCommands, ProgressLines)
{
    const struct {
        const char* Line;
        bool IsProgress;
        uint64_t Bytes;
        int Percent;
        const char* Rate;
        uint64_t Done;
        uint64_t Total;
    } Cases[] = {
        {"      1,234,567  45%    1.23MB/s    0:00:01 (xfr#5, to-chk=95/100)", true, 1234567, 45, "1.23MB/s", 5, 100},
        {"        8766 100%    0.00kB/s    0:00:00 (xfr#1, ir-chk=1000/1062)", true, 8766, 100, "0.00kB/s", 62, 1062},
        {"          0   0%    0.00kB/s    0:00:00", true, 0, 0, "0.00kB/s", 0, 0},
        {"Number of files: 12 (reg: 11, dir: 1)", false, 0, 0, "", 0, 0},
        {"sent 1,234 bytes  received 5 bytes", false, 0, 0, "", 0, 0},
        {"  12 150%  x", false, 0, 0, "", 0, 0},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Line);
        const std::optional<TRsyncProgress> Progress = ParseRsyncProgressLine(Case.Line);
        ASSERT_EQ(Progress.has_value(), Case.IsProgress);
        if (!Progress)
            continue;
        EXPECT_EQ(Progress->Bytes, Case.Bytes);
        EXPECT_EQ(Progress->Percent, Case.Percent);
        EXPECT_EQ(Progress->Rate, Case.Rate);
        EXPECT_EQ(Progress->FilesDone, Case.Done);
        EXPECT_EQ(Progress->FilesTotal, Case.Total);
    }
}

TEST(RsyncCommands, OutputReaderSplitsAtCarriageReturnsAcrossChunks)
{
    TRsyncOutputReader Reader;
    std::vector<std::string> Files;
    std::vector<uint64_t> Bytes;
    Reader.OnFile = [&](const TRsyncFileLine& File) { Files.push_back(File.Name); };
    Reader.OnProgress = [&](const TRsyncProgress& Progress) { Bytes.push_back(Progress.Bytes); };
    // The carriage return after the 50% line is its only line end, as rsync rewrites progress in
    // place. The empty line and the summary must reach neither callback.
    const std::string Output = ">f+++++++++|10|rfc1.txt\n   10  50%  1kB/s  0:00:00\r   20 100%  1kB/s  0:00:00 (xfr#1, to-chk=0/2)\n"
                               ">f.st......|5|rfc2.txt\n\nNumber of files: 3 (reg: 2, dir: 1)\n";
    // Fed in pieces of every size, the lines come out the same.
    for (size_t Piece : {size_t(1), size_t(7), Output.size()}) {
        SCOPED_TRACE(Piece);
        Files.clear();
        Bytes.clear();
        // A new reader drops text and counts kept from the previous piece size. The assignment
        // replaces the callbacks as well, so they are set again.
        Reader = TRsyncOutputReader();
        Reader.OnFile = [&](const TRsyncFileLine& File) { Files.push_back(File.Name); };
        Reader.OnProgress = [&](const TRsyncProgress& Progress) { Bytes.push_back(Progress.Bytes); };
        // Pieces of 1 and 7 bytes cut lines in the middle, so the reader has to keep an unfinished
        // line until the next Feed. substr shortens the last piece to what is left.
        for (size_t I = 0; I < Output.size(); I += Piece)
            Reader.Feed(std::string_view(Output).substr(I, Piece));
        Reader.Finish();
        EXPECT_EQ(Files, (std::vector<std::string>{"rfc1.txt", "rfc2.txt"}));
        EXPECT_EQ(Bytes, (std::vector<uint64_t>{10, 20}));
        // Taken from "reg: 2" of the summary, not from the 3 that also counts the folder.
        EXPECT_EQ(Reader.RegularFiles(), std::optional<uint64_t>(2));
    }
}

// The exit status alone does not decide the message: 10 and 23 each lead to three different ones,
// picked by the error text. When nothing known matches, the first error line is quoted without its
// "rsync: " prefix, and with no error text the status stands alone.
TEST(RsyncCommands, FailuresExplained)
{
    const std::string Source = "rsync://mirror.example.org/rfcs";
    const std::string Folder = "/data/rfc";
    const struct {
        int Status;
        const char* Error;
        const char* Message;
    } Cases[] = {
        {10, "rsync: getaddrinfo: mirror.example.org 873: Name or service not known\n",
         "The name mirror.example.org does not resolve (no network, or a mistyped server name)"},
        {10, "rsync: failed to connect to mirror.example.org (1.2.3.4): Network is unreachable (101)\n",
         "No network: mirror.example.org cannot be reached"},
        {10, "rsync: failed to connect to mirror.example.org (1.2.3.4): Connection refused (111)\n",
         "mirror.example.org refuses the connection (no rsync server there)"},
        {23, "rsync: [receiver] write failed on \"/data/rfc/rfc1.txt\": No space left on device (28)\n",
         "The disk is full: the files could not be written into \"/data/rfc\"; what is there is unchanged"},
        {23, "rsync: [Receiver] mkstemp \"/data/rfc/.rfc1.txt.AbCdEf\" failed: Read-only file system (30)\n",
         "The folder \"/data/rfc\" is on a read-only file system"},
        {23, "rsync: [Receiver] mkstemp \"/data/rfc/.rfc1.txt.AbCdEf\" failed: Permission denied (13)\n",
         "The folder \"/data/rfc\" cannot be written (no permission)"},
        {5, "@ERROR: Unknown module 'rfcs'\nrsync error: error starting client-server protocol (code 5)\n",
         "The server mirror.example.org has no module \"rsync://mirror.example.org/rfcs\""},
        {30, "rsync error: timeout in data send/receive (code 30)\n", "The server mirror.example.org did not answer in time"},
        {12, "rsync: connection unexpectedly closed (0 bytes received so far) [Receiver]\nrsync error: error in rsync protocol data stream (code 12)\n",
         "rsync failed (exit status 12): connection unexpectedly closed (0 bytes received so far) [Receiver]"},
        {1, "", "rsync failed (exit status 1)"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Error);
        EXPECT_EQ(ExplainRsyncFailure(Case.Status, Case.Error, Source, Folder), Case.Message);
    }
    // The host is also cut out of the HOST::MODULE form, and "getaddrinfo" is enough without the
    // system's wording after it.
    EXPECT_EQ(ExplainRsyncFailure(10, "getaddrinfo failed", "rsync.example.org::rfcs", Folder),
              "The name rsync.example.org does not resolve (no network, or a mistyped server name)");
}
