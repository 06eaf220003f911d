/*
 * Exercises the sync code that needs no server: the content checks for downloads, the atomic
 * replacement of a file, and the rules for the collection folder. The content checks run from
 * tables in which an empty optional means the text is accepted and a string is the exact fault
 * wording; HttpDownloadTest.cpp meets several of these wordings again inside its longer error
 * messages. Tests that touch the disk work in their own TSyncTempDir, and several compare the
 * folder's whole listing, so a stray file fails them. Environment variables belong to the whole
 * process, so tests change them through TEnvironmentGuard.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "sync/AtomicFiles.h"
#include "sync/CollectionFolders.h"
#include "sync/DownloadChecks.h"
#include "sync/RsyncRuns.h"
#include "sync/SyncErrors.h"
#include "tests/sync/SyncTestSupport.h"

namespace {

std::string Fixture(const std::string& Name)
{
    return ReadFile(std::string(LEXTANT_TEST_DATA) + "/" + Name);
}

// Sets an environment variable for a scope and puts the old value back.
class TEnvironmentGuard final {
public:
    // A null Value unsets the variable for the scope, which is not the same as setting it to an
    // empty string.
    TEnvironmentGuard(const char* Name, const char* Value) : FName(Name)
    {
        // The old value is copied into a std::string before setenv runs, because the pointer from
        // getenv may no longer be valid after the environment changes.
        if (const char* Old = std::getenv(Name))
            FOld = Old;
        // FHad tells a variable that was unset from one that was set but empty; FOld is empty in
        // both cases. It has to be read before the change below.
        FHad = std::getenv(Name) != nullptr;
        if (Value)
            ::setenv(Name, Value, 1);
        else
            ::unsetenv(Name);
    }
    ~TEnvironmentGuard()
    {
        if (FHad)
            ::setenv(FName, FOld.c_str(), 1);
        else
            ::unsetenv(FName);
    }
    // A copy would restore the variable a second time, possibly after another guard had changed
    // it.
    TEnvironmentGuard(const TEnvironmentGuard&) = delete;
    TEnvironmentGuard& operator=(const TEnvironmentGuard&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the guard; the tests pass string
    // literals.
    const char* FName;
    std::string FOld;
    bool FHad = false;
};

} // namespace

TEST(DownloadChecks, Index)
{
    // The web page contains the words RFC INDEX, so it gets past the banner check and is refused
    // for having no entries. The empty text already fails at the banner, which shows that this
    // fault is reported first.
    const struct {
        std::string Name;
        std::string Bytes;
        std::optional<std::string> Fault;
    } Cases[] = {
        {"index", Fixture("rfcindex/rfc-index.txt"), std::nullopt},
        {"not an index", Fixture("rfcindex/not-an-index.txt"), "it has no \"RFC INDEX\" banner"},
        {"banner only", "~~~~\n\n      RFC INDEX\n    -----------\n\nnothing else\n", "it holds no index entry"},
        {"web page", "<!DOCTYPE html><html><body>RFC INDEX</body></html>", "it holds no index entry"},
        {"empty", "", "it has no \"RFC INDEX\" banner"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(CheckIndexText(Case.Bytes), Case.Fault);
    }
}

TEST(DownloadChecks, Errata)
{
    // Errata are counted from 1 in the messages: the sole element of the "doc-id deeper only" case
    // is erratum 1. That case also shows that the key must sit directly in the element, not in an
    // object nested inside it. The "cut off" case needs a fixture longer than 3000 bytes, or
    // nothing would be cut.
    const struct {
        std::string Name;
        std::string Bytes;
        std::optional<std::string> Fault;
    } Cases[] = {
        {"errata", Fixture("sync/errata.json"), std::nullopt},
        {"one without doc-id", Fixture("sync/errata-no-doc-id.json"), "erratum 2 has no \"doc-id\""},
        {"cut off", Fixture("sync/errata.json").substr(0, 3000), "it is no valid JSON"},
        {"empty array", "[]", "it lists no erratum"},
        {"object", "{\"doc-id\": \"RFC1\"}", "it is a JSON object, not an array of errata"},
        {"array of numbers", "[1, 2]", "an element of the array is no object"},
        {"array of arrays", "[[{\"doc-id\": \"RFC1\"}]]", "an element of the array is no object"},
        {"doc-id deeper only", "[{\"x\": {\"doc-id\": \"RFC1\"}}]", "erratum 1 has no \"doc-id\""},
        {"string", "\"errata\"", "it is a single JSON value, not an array of errata"},
        {"web page", "<html>errata</html>", "it is no valid JSON"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(CheckErrataText(Case.Bytes), Case.Fault);
    }
}

TEST(DownloadChecks, RfcText)
{
    // The NUL case passes the length 13 (8 characters, the NUL, 4 more), since a plain C string
    // would end at the NUL. One such byte among 213 is enough for a refusal. The web page cases
    // show that leading white space and the case of the tag do not matter. The last case is one
    // byte over the limit and otherwise plain text, so only its size can refuse it.
    const struct {
        std::string Name;
        std::string Bytes;
        std::optional<std::string> Fault;
    } Cases[] = {
        {"rfc", Fixture("rfc/rfc2119.txt"), std::nullopt},
        {"empty", "", "it is empty"},
        {"binary", std::string(1000, '\x01'), "it is no text"},
        {"a NUL", std::string("RFC text\0more", 13) + std::string(200, 'x'), "it is no text"},
        {"web page", "\n  <!DOCTYPE html>\n<html><body>Not found</body></html>", "it is a web page, not an RFC text"},
        {"HTML", "<HTML><BODY>x</BODY></HTML>", "it is a web page, not an RFC text"},
        {"over the limit", std::string(CMaxRfcDownloadBytes + 1, 'a'), "it is larger than 20 MB"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(CheckRfcText(Case.Bytes), Case.Fault);
    }
}

TEST(AtomicFiles, ReplacesWholeAndLeavesNoTemporaryFile)
{
    const TSyncTempDir Dir;
    WriteFile(Dir / "rfc-index.txt", "old");
    // The last argument becomes the file's modification time in seconds since 1970; the next test
    // leaves it out.
    ReplaceFileAtomically(Dir.Path(), "rfc-index.txt", "new index", int64_t(1600000000));
    EXPECT_EQ(ReadFile(Dir / "rfc-index.txt"), "new index");
    EXPECT_EQ(FileModifiedTime(Dir / "rfc-index.txt"), std::optional<int64_t>(1600000000));
    EXPECT_EQ(Names(Dir.Path()), std::vector<std::string>{"rfc-index.txt"});
    // The mask keeps only the read, write and execute bits. They must be exactly 0644, so other
    // users can read the file but only its owner can write it.
    EXPECT_EQ(std::filesystem::status(Dir / "rfc-index.txt").permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0644));
}

TEST(AtomicFiles, FolderThatCannotTakeTheFileKeepsTheOld)
{
    const TSyncTempDir Dir;
    // A file where the folder should be: nothing can be made there.
    WriteFile(Dir / "notafolder", "x");
    // A try block instead of EXPECT_THROW, because the message is compared too. FAIL leaves the
    // test if no error comes.
    try {
        ReplaceFileAtomically(Dir / "notafolder", "rfc-index.txt", "new");
        FAIL() << "no error";
    } catch (const ESyncError& Error) {
        // The slash binds tighter than the plus, so the path is joined first and then placed
        // between the quotation marks. ENOTDIR is the system's error for a path that runs through
        // a plain file.
        EXPECT_EQ(Error.Message(), "\"rfc-index.txt\" cannot be written into \"" + Dir / "notafolder" + "\": " +
                                       SystemErrorText(ENOTDIR));
    }
    // Writing into a directory named like the target fails at the rename; the directory stays.
    std::filesystem::create_directory(Dir / "errata.json");
    // The file inside makes the directory non-empty and lets the test see that its content
    // survived the failed replacement.
    WriteFile(Dir / "errata.json/keep", "mine");
    EXPECT_THROW(ReplaceFileAtomically(Dir.Path(), "errata.json", "[]"), ESyncError);
    EXPECT_EQ(ReadFile(Dir / "errata.json/keep"), "mine");
    // The listing holds only what the test made itself, so the failed attempts left no temporary
    // file. The vectors are compared in order.
    EXPECT_EQ(Names(Dir.Path()), (std::vector<std::string>{"errata.json", "notafolder"}));
}

TEST(AtomicFiles, FolderErrorsNameTheCause)
{
    const struct {
        int Error;
        const char* Message;
    } Cases[] = {
        {EROFS, "The folder \"/x\" is on a read-only file system"},
        {EACCES, "The folder \"/x\" cannot be written (no permission)"},
        {ENOSPC, "The disk is full: nothing can be written into \"/x\""},
    };
    // FolderError gets the errno value as an argument, so a full or read-only disk can be tested
    // without having one.
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Message);
        EXPECT_EQ(FolderError("/x", Case.Error), Case.Message);
    }
}

TEST(CollectionFolders, DefaultFolderFollowsXdgDataHome)
{
    {
        // The block ends the guard's life, so the variable has its old value again before the next
        // block sets its own.
        const TEnvironmentGuard Data("XDG_DATA_HOME", "/data/home");
        EXPECT_EQ(DefaultCollectionDirectory(), "/data/home/lextant/rfc");
    }
    {
        // With XDG_DATA_HOME unset the path is built from HOME, so both variables must be
        // controlled here or the result would depend on who runs the test.
        const TEnvironmentGuard Data("XDG_DATA_HOME", nullptr);
        const TEnvironmentGuard Home("HOME", "/home/reader");
        EXPECT_EQ(DefaultCollectionDirectory(), "/home/reader/.local/share/lextant/rfc");
    }
    {
        // A relative XDG_DATA_HOME is ignored, as the base directory rules say.
        const TEnvironmentGuard Data("XDG_DATA_HOME", "relative");
        const TEnvironmentGuard Home("HOME", "/home/reader");
        EXPECT_EQ(DefaultCollectionDirectory(), "/home/reader/.local/share/lextant/rfc");
    }
}

TEST(CollectionFolders, RfcNumbers)
{
    // Accepted are 1 to 99999, written in digits only. A leading zero is allowed and does not mean
    // octal: "0791" gives 791. Signs, spaces and suffixes are refused rather than skipped, so
    // "9110.txt" does not pass as 9110.
    const struct {
        const char* Text;
        std::optional<uint32_t> Number;
    } Cases[] = {
        {"9110", 9110u}, {"1", 1u}, {"0791", 791u}, {"99999", 99999u}, {"0", std::nullopt},
        {"100000", std::nullopt}, {"-1", std::nullopt}, {"+5", std::nullopt}, {" 5", std::nullopt},
        {"9110.txt", std::nullopt}, {"../x", std::nullopt}, {"", std::nullopt}, {"rfc1", std::nullopt},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        EXPECT_EQ(ParseRfcNumber(Case.Text), Case.Number);
    }
}

TEST(CollectionFolders, CountsRfcFilesOnly)
{
    const TSyncTempDir Dir;
    // An empty folder, a missing one and an empty path count as zero instead of raising an error.
    EXPECT_EQ(CountRfcFiles(Dir.Path()), 0u);
    EXPECT_EQ(CountRfcFiles(Dir / "missing"), 0u);
    EXPECT_EQ(CountRfcFiles(""), 0u);
    for (const char* Name : {"rfc1.txt", "RFC2.TXT", "rfc-index.txt", "notes.txt", "rfc3.txt.bak", ".rfc4.txt.AbCdEf"})
        WriteFile(Dir / Name, "x");
    EXPECT_EQ(CountRfcFiles(Dir.Path()), 3u);
}

TEST(CollectionFolders, RsyncLeftoversAreRecognised)
{
    // A leftover is a dot, the name of an RFC file, another dot and six letters or digits. "AbC12"
    // is one too short and "AbC-23" has a hyphen. The tag file .rfcsync-etags also starts with a
    // dot and must not be taken for a leftover.
    const struct {
        const char* Name;
        bool Leftover;
    } Cases[] = {
        {".rfc1.txt.AbC123", true}, {".rfc9110.txt.zzzzzz", true}, {"rfc1.txt", false}, {".rfc1.txt", false},
        {".rfc1.txt.AbC12", false}, {".notes.txt.AbC123", false}, {".rfc1.txt.AbC-23", false}, {".rfcsync-etags", false},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(IsRsyncTemporaryName(Case.Name), Case.Leftover);
    }
}

TEST(CollectionFolders, SummaryLine)
{
    TSyncSummary Summary;
    Summary.New = 3;
    Summary.Changed = 1;
    Summary.Unchanged = 9800;
    Summary.Index = TDownloadOutcome::doUpdated;
    Summary.Errata = TDownloadOutcome::doUnchanged;
    EXPECT_EQ(SummaryText(Summary), "3 new, 1 changed, 9800 unchanged; index updated; errata unchanged");
    Summary.Errata = TDownloadOutcome::doFailed;
    EXPECT_EQ(SummaryText(Summary), "3 new, 1 changed, 9800 unchanged; index updated; errata failed");
}

TEST(CollectionFolders, EntityTagsAreKeptInTheFolder)
{
    const TSyncTempDir Dir;
    {
        // The inner block destroys this object before the second one is made, so the tags read
        // below must have come from the folder and not from memory.
        TEntityTags Tags(Dir.Path());
        EXPECT_EQ(Tags.Get("rfc-index.txt"), "");
        Tags.Set("rfc-index.txt", "\"abc\"");
        Tags.Set("errata.json", "W/\"e1\"");
        // A tag that would break the file's lines is not kept.
        Tags.Set("rfc1.txt", "bad\ntag");
    }
    const TEntityTags Again(Dir.Path());
    // Tags come back exactly as set, with their quotation marks and the W/ of a weak tag, since
    // If-None-Match has to repeat them unchanged.
    EXPECT_EQ(Again.Get("rfc-index.txt"), "\"abc\"");
    EXPECT_EQ(Again.Get("errata.json"), "W/\"e1\"");
    // A refused tag reads like one that was never set: as an empty string.
    EXPECT_EQ(Again.Get("rfc1.txt"), "");
    EXPECT_EQ(Names(Dir.Path()), std::vector<std::string>{".rfcsync-etags"});
}
