#include "selection/RFCDirCache.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/TextFiles.h"
#include "selection/RFCDirCatalogue.h"
#include "tests/support/TempDir.h"
#include "xml/XmlNodes.h"

namespace {

namespace fs = std::filesystem;

using TLines = std::vector<std::string>;

class RFCDirCache : public testing::Test {
protected:
    // Reset on both sides of a test, so that neither a catalogue kept by an earlier test in this
    // process nor one left here can answer a later request.
    void SetUp() override { ResetRFCDirCatalogue(); }
    void TearDown() override { ResetRFCDirCatalogue(); }

    std::string CachePath() const { return Dir / CRFCDirCacheFileName; }

    // The catalogue as the next program run sees it.
    const TRFCDirCatalogue& NextRun(const std::string& Directory)
    {
        // Without this reset the same directory text would be answered from memory and the cache
        // file would not be consulted. Callers copy the entries they want to compare beforehand,
        // since a reference from before the reset is not to be relied on.
        ResetRFCDirCatalogue();
        return GetRFCDirCatalogue(Directory);
    }

    // Expects GetRFCDirCatalogue(Directory) to fail with Message, twice: a
    // catalogue that failed is not kept.
    template <typename TError>
    void ExpectFailsTwice(const std::string& Directory, const std::string& Message)
    {
        // The second attempt is the telling one: were a half-built catalogue kept after the first
        // failure, the same text would return it without an error.
        for (int Attempt = 0; Attempt < 2; ++Attempt) {
            SCOPED_TRACE(Attempt);
            try {
                GetRFCDirCatalogue(Directory);
                // ADD_FAILURE records the failure and goes on, so the second attempt still runs.
                // An exception that is not a TError is not caught here and ends the test as
                // failed.
                ADD_FAILURE() << "no error";
            } catch (const TError& E) {
                EXPECT_EQ(E.Message(), Message);
            }
        }
    }

    // Stands for the user's cache location: Dir() is the base, which a test can block, and
    // ProgramDir() the directory in which UserRFCDirCachePath places its files.
    TUserCacheGuard UserCache;
    TTempDir Dir;
};

TEST_F(RFCDirCache, ScanWritesTheCacheAndTheNextRunReadsOnlyIt)
{
    // a.txt has blanks around its first line to show that trimmed lines reach the cache; b.txt has
    // no lines and must still get an element.
    Dir.Write("a.txt", "  Network Working Group  \nRFC 1\n");
    Dir.Write("b.txt", "");
    Dir.Write("c.txt", "Title\n");
    const TRFCDirCatalogue& First = GetRFCDirCatalogue(Dir.Path());
    std::vector<std::pair<std::string, TLines>> Written;
    for (size_t I = 0; I < First.GetCount(); ++I)
        Written.emplace_back(First.GetFileName(I), First.GetHeadLines(I));

    const std::string Bytes = ReadFileBytes(CachePath());
    ASSERT_GE(Bytes.size(), 14u);
    // The program writes binary XML, recognised by these 14 bytes. Text XML is read as well, as
    // the hand-written caches further down show.
    EXPECT_EQ(Bytes.substr(0, 14), std::string("< binary-xml >", 14));
    const IXmlDocument Document = CreateXmlDocument();
    Document->Load(CachePath());
    const IXmlElement Root = Document->GetDocumentElement();
    ASSERT_TRUE(Root);
    EXPECT_EQ(Root->GetNodeName(), "RFCCache");
    const IXmlNodeList Files = Root->SelectNodes("file");
    ASSERT_EQ(Files->GetCount(), 3);
    for (int32_t I = 0; I < 3; ++I) {
        const IXmlNode File = Files->GetItem(I);
        const std::string Name = File->GetRequiredAttribute("name");
        SCOPED_TRACE(Name);
        EXPECT_EQ(Name, Written[static_cast<size_t>(I)].first);
        // Each head line is stored with CR LF after it, the last one included; a file without head
        // lines gives an element with empty text.
        const std::string Expected = Name == "a.txt" ? "Network Working Group\r\nRFC 1\r\n" : Name == "c.txt" ? "Title\r\n" : "";
        EXPECT_EQ(File->GetText(), Expected);
    }

    // The files themselves are not read again while their names agree
    // with the cache.
    Dir.Write("a.txt", "Changed\n");
    const TRFCDirCatalogue& Next = NextRun(Dir.Path());
    ASSERT_EQ(Next.GetCount(), Written.size());
    for (size_t I = 0; I < Next.GetCount(); ++I) {
        EXPECT_EQ(Next.GetFileName(I), Written[I].first);
        EXPECT_EQ(Next.GetHeadLines(I), Written[I].second);
    }
}

// The cache's names against the directory's listing: new files are read and
// take their place in natural order, missing ones are dropped, the files
// still there are not read again, and the cache is written anew.
TEST_F(RFCDirCache, StaleCacheFollowsTheListing)
{
    Dir.Write("rfc2.txt", "Two\n");
    Dir.Write("rfc10.txt", "Ten\n");
    Dir.Write("rfc30.txt", "Thirty\n");
    GetRFCDirCatalogue(Dir.Path());
    // rfc2.txt keeps its name and changes only its text, so "Two" stays expected. rfc1.txt has to
    // land before the cached entries and rfc20.txt after the last one that survives.
    Dir.Write("rfc2.txt", "Two changed\n");
    Dir.Write("rfc1.txt", "One\n");
    Dir.Write("rfc20.txt", "Twenty\n");
    fs::remove(Dir / "rfc30.txt");
    const std::vector<std::pair<std::string, TLines>> Expected = {
        {"rfc1.txt", {"One"}}, {"rfc2.txt", {"Two"}}, {"rfc10.txt", {"Ten"}}, {"rfc20.txt", {"Twenty"}}};
    for (const char* Run : {"updated", "from the rewritten cache"}) {
        SCOPED_TRACE(Run);
        const TRFCDirCatalogue& Next = NextRun(Dir.Path());
        std::vector<std::pair<std::string, TLines>> Got;
        for (size_t I = 0; I < Next.GetCount(); ++I)
            Got.emplace_back(Next.GetFileName(I), Next.GetHeadLines(I));
        EXPECT_EQ(Got, Expected);
        // A file that has gone since the cache was written is dropped and does not count as
        // unreadable.
        EXPECT_TRUE(Next.GetUnreadable().empty());
        // The second run finds the cache written by the first in step.
        Dir.Write("rfc10.txt", "Ten changed\n");
    }
}

// Many new files at once come in natural order wherever the directory's own
// order puts them.
TEST_F(RFCDirCache, ManyNewFilesTakeTheirNaturalPlaces)
{
    Dir.Write("rfc5.txt", "Five\n");
    GetRFCDirCatalogue(Dir.Path());
    std::vector<std::string> Expected;
    for (int N = 1; N <= 40; ++N) {
        const std::string Name = "rfc" + std::to_string(N) + ".txt";
        // rfc5.txt keeps the text it was cached with, which tells its entry apart from the 39 new
        // ones.
        if (N != 5)
            Dir.Write(Name, "New\n");
        Expected.push_back(Name);
    }
    const TRFCDirCatalogue& Next = NextRun(Dir.Path());
    std::vector<std::string> Got;
    for (size_t I = 0; I < Next.GetCount(); ++I)
        Got.push_back(Next.GetFileName(I));
    EXPECT_EQ(Got, Expected);
    // Index 4 is the place of rfc5.txt among rfc1 to rfc40. Finding "Five" there shows that head
    // lines stay with their name when new entries are put around them.
    EXPECT_EQ(Next.GetHeadLines(4), TLines{"Five"});
}

TEST_F(RFCDirCache, CacheCopiedFromAnotherDirectoryListsThisDirectorysFiles)
{
    TTempDir Other;
    Other.Write("x.txt", "X\n");
    GetRFCDirCatalogue(Other.Path());
    // The copied cache names x.txt, which this directory lacks, and does not name a.txt. The first
    // must be dropped and the second read.
    fs::copy_file(Other / CRFCDirCacheFileName, CachePath());
    Dir.Write("a.txt", "A\n");
    const TRFCDirCatalogue& Catalogue = NextRun(Dir.Path());
    ASSERT_EQ(Catalogue.GetCount(), 1u);
    EXPECT_EQ(Catalogue.GetFileName(0), "a.txt");
    EXPECT_EQ(Catalogue.GetHeadLines(0), TLines{"A"});
    const IXmlDocument Document = CreateXmlDocument();
    Document->Load(CachePath());
    // The file on disk is replaced too: one element for a.txt, and x.txt is gone from it.
    EXPECT_EQ(Document->GetDocumentElement()->SelectNodes("file")->GetCount(), 1);
}

// A catalogue kept in memory is compared with the listing when the
// directory is used anew, not on every call.
TEST_F(RFCDirCache, UpdateComparesAKeptCatalogueWithTheListing)
{
    Dir.Write("a.txt", "A\n");
    Dir.Write("b.txt", "B\n");
    // Kept as a pointer so that the address can be compared after the update: the refresh happens
    // in the same object, and a reference taken earlier sees the new entries.
    const TRFCDirCatalogue* First = &GetRFCDirCatalogue(Dir.Path());
    Dir.Write("c.txt", "C\n");
    fs::remove(Dir / "a.txt");
    // Still a.txt and b.txt. One file came and one went, so the count is 2 before and after the
    // update, and the names have to be checked below.
    EXPECT_EQ(GetRFCDirCatalogue(Dir.Path()).GetCount(), 2u);
    const TRFCDirCatalogue& Updated = UpdateRFCDirCatalogue(Dir.Path());
    EXPECT_EQ(&Updated, First);
    ASSERT_EQ(Updated.GetCount(), 2u);
    EXPECT_EQ(Updated.GetFileName(0), "b.txt");
    EXPECT_EQ(Updated.GetFileName(1), "c.txt");
    EXPECT_EQ(NextRun(Dir.Path()).GetCount(), 2u);
}

TEST_F(RFCDirCache, DirectoryWithoutTxtFilesGetsAnEmptyCache)
{
    EXPECT_EQ(GetRFCDirCatalogue(Dir.Path()).GetCount(), 0u);
    const IXmlDocument Document = CreateXmlDocument();
    Document->Load(CachePath());
    // An empty listing is cached as a document element without "file" children. The element itself
    // must be there, because a cache without one fails to load as a catalogue.
    ASSERT_TRUE(Document->GetDocumentElement());
    EXPECT_EQ(Document->GetDocumentElement()->SelectNodes("file")->GetCount(), 0);
}

TEST_F(RFCDirCache, HandWrittenTextCacheWithAnotherRoot)
{
    // The cache's names are the directory's, so no file is read; its order
    // is kept.
    for (const char* Name : {"z.txt", "a.txt", "m.txt"})
        Dir.Write(Name, "never read\n");
    // The root's name is not checked, and the unknown "size" attribute and the "other" element are
    // passed over. In z.txt CR LF, a lone LF and a lone CR each end a line, which makes four
    // lines. The breaks are written as character references because an XML parser turns literal CR
    // and CR LF into LF.
    Dir.Write(CRFCDirCacheFileName,
        "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n"
        "<titles>\r\n"
        "  <file name=\"z.txt\" size=\"1\">one&#13;&#10;two&#10;three&#13;four&#13;&#10;</file>\r\n"
        "  <other name=\"o.txt\">skipped</other>\r\n"
        "  <file name=\"a.txt\"/>\r\n"
        "  <file name=\"m.txt\">last line without break</file>\r\n"
        "</titles>\r\n");
    const TRFCDirCatalogue& Catalogue = GetRFCDirCatalogue(Dir.Path());
    ASSERT_EQ(Catalogue.GetCount(), 3u);
    EXPECT_EQ(Catalogue.GetFileName(0), "z.txt");
    EXPECT_EQ(Catalogue.GetHeadLines(0), (TLines{"one", "two", "three", "four"}));
    EXPECT_EQ(Catalogue.GetFileName(1), "a.txt");
    // An element without text is an entry without head lines, not a reason to read the file.
    EXPECT_EQ(Catalogue.GetHeadLines(1), TLines{});
    EXPECT_EQ(Catalogue.GetFileName(2), "m.txt");
    EXPECT_EQ(Catalogue.GetHeadLines(2), TLines{"last line without break"});
}

TEST_F(RFCDirCache, FileElementWithoutNameFailsEveryTime)
{
    // The valid first element does not save the cache: one "file" without a name makes the whole
    // request fail.
    Dir.Write(CRFCDirCacheFileName, "<RFCCache><file name=\"a.txt\">A</file><file>B</file></RFCCache>");
    // The message is compared byte for byte and spelled in escapes, so the test does not depend on
    // the encoding of this source.
    ExpectFailsTwice<Exception>(Dir.Path(), "\xCD\xE5 \xE7\xE0\xE4\xE0\xED \xE0\xF2\xF0\xE8\xE1\xF3\xF2 \"name\"");
}

// A file under the cache's name that is no cache (no document element) is
// passed over: the directory is scanned, the file is left as it is, and the
// titles go to the user's cache directory, which the next run reads.
TEST_F(RFCDirCache, AFileThatIsNoCacheIsPassedOverAndKept)
{
    Dir.Write("a.txt", "A\n");
    const std::string Foreign = "<?xml version=\"1.0\"?>\r\n<!-- nothing -->\r\n";
    Dir.Write(CRFCDirCacheFileName, Foreign);
    const TRFCDirCatalogue& Catalogue = GetRFCDirCatalogue(Dir.Path());
    ASSERT_EQ(Catalogue.GetCount(), 1u);
    EXPECT_EQ(Catalogue.GetHeadLines(0), TLines{"A"});
    const std::string UserPath = UserRFCDirCachePath(Dir.Path());
    EXPECT_EQ(TakeRFCDirCacheNote(), "\"" + CachePath() + "\" is no title cache and is not used; the titles are cached in \"" +
                                         UserPath + "\"");
    EXPECT_EQ(TakeRFCDirCacheNote(), "");
    EXPECT_EQ(ReadFileBytes(CachePath()), Foreign);
    EXPECT_TRUE(fs::is_regular_file(UserPath));
    Dir.Write("a.txt", "Changed\n");
    EXPECT_EQ(NextRun(Dir.Path()).GetHeadLines(0), TLines{"A"});
    EXPECT_EQ(TakeRFCDirCacheNote(), "");
    // Later changes of the catalogue (a new file) are saved there too: the
    // file at the directory's place is never replaced.
    Dir.Write("b.txt", "B\n");
    EXPECT_EQ(UpdateRFCDirCatalogue(Dir.Path()).GetCount(), 2u);
    EXPECT_EQ(ReadFileBytes(CachePath()), Foreign);
    EXPECT_EQ(NextRun(Dir.Path()).GetCount(), 2u);
}

// A link at the cache's place (another user's, in a shared folder) is
// neither read nor written through: their file stays as it was.
TEST_F(RFCDirCache, ACacheLinkIsNeverFollowed)
{
    Dir.Write("a.txt", "A\n");
    Dir.Write("b.txt", "B\n");
    TTempDir Theirs;
    Theirs.Write("mine.txt", "M\n");
    ResetRFCDirCatalogue();
    GetRFCDirCatalogue(Theirs.Path());
    const std::string TheirCache = Theirs / CRFCDirCacheFileName;
    const std::string TheirBytes = ReadFileBytes(TheirCache);
    ResetRFCDirCatalogue();
    struct TRow {
        const char* Name;
        std::string Target;
    };
    const TRow Rows[] = {{"a link to another's valid cache", TheirCache}, {"a dangling link", Theirs / "gone.xml"}};
    for (const TRow& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        fs::remove(CachePath());
        fs::remove(UserRFCDirCachePath(Dir.Path()));
        fs::create_symlink(Row.Target, CachePath());
        const TRFCDirCatalogue& Catalogue = NextRun(Dir.Path());
        ASSERT_EQ(Catalogue.GetCount(), 2u);
        EXPECT_EQ(Catalogue.GetFileName(0), "a.txt");
        EXPECT_EQ(TakeRFCDirCacheNote(), "The title cache \"" + CachePath() +
                                             "\" is a symbolic link and is not used; the titles are cached in \"" +
                                             UserRFCDirCachePath(Dir.Path()) + "\"");
        EXPECT_TRUE(fs::is_symlink(CachePath()));
        EXPECT_EQ(ReadFileBytes(TheirCache), TheirBytes);
        EXPECT_FALSE(fs::exists(Theirs / "gone.xml"));
        // The next run reads the user's cache, and says nothing more.
        Dir.Write("b.txt", "Changed\n");
        EXPECT_EQ(NextRun(Dir.Path()).GetHeadLines(1), TLines{"B"});
        EXPECT_EQ(TakeRFCDirCacheNote(), "");
        Dir.Write("b.txt", "B\n");
    }
}

TEST_F(RFCDirCache, MalformedCacheFailsEveryTimeWithTheLoadError)
{
    Dir.Write("a.txt", "A\n");
    Dir.Write(CRFCDirCacheFileName, "<RFCCache><file name=\"a.txt\">A</fil></RFCCache>");
    // The expected message is taken from loading the same file directly. The test thus pins that
    // the load error passes through unchanged, whatever its wording, and that the damaged cache is
    // not quietly replaced by a new scan.
    std::string LoadError;
    try {
        CreateXmlDocument()->Load(CachePath());
    } catch (const Exception& E) {
        LoadError = E.Message();
    }
    // Had the direct load succeeded, there would be no message to compare with.
    ASSERT_FALSE(LoadError.empty());
    ExpectFailsTwice<Exception>(Dir.Path(), LoadError);
}

// A cache that can be written nowhere costs only the next run a scan: the
// catalogue is complete, and the note says once why the titles are not cached.
TEST_F(RFCDirCache, UnwritableCacheCostsOnlyTheNextScan)
{
    Dir.Write("a.txt", "A\n");
    Dir.Write("b.txt", "B\n");
    // Permissions stop no write for root, so a directory takes the file's
    // place, and a file the place of the user's cache directory.
    fs::create_directory(CachePath());
    UserCache.Dir().Write("lextant", "");
    EXPECT_EQ(GetRFCDirCatalogue(Dir.Path()).GetCount(), 2u);
    EXPECT_EQ(TakeRFCDirCacheNote(),
              "The titles could not be cached: Cannot create file \"" + CachePath() + "\". Is a directory");
    EXPECT_EQ(TakeRFCDirCacheNote(), "");
    EXPECT_EQ(GetRFCDirCatalogue(Dir.Path()).GetCount(), 2u);
    EXPECT_EQ(TakeRFCDirCacheNote(), "");
    EXPECT_TRUE(fs::is_directory(CachePath()));
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir.Path()), fs::directory_iterator()), 3);
}

// A directory that cannot take its cache file gets one in the user's cache
// directory, read from there by the next run with the same checks.
TEST_F(RFCDirCache, UnwritableFolderWritesTheCacheToTheUserCacheDirectory)
{
    Dir.Write("a.txt", "A\n");
    fs::create_directory(CachePath());
    const std::string UserPath = UserRFCDirCachePath(Dir.Path());
    ASSERT_EQ(fs::path(UserPath).parent_path(), fs::path(UserCache.ProgramDir()));
    EXPECT_EQ(GetRFCDirCatalogue(Dir.Path()).GetCount(), 1u);
    EXPECT_TRUE(fs::is_regular_file(UserPath));
    EXPECT_TRUE(fs::is_empty(CachePath()));
    Dir.Write("a.txt", "Changed\n");
    EXPECT_EQ(NextRun(Dir.Path()).GetHeadLines(0), TLines{"A"});
    // A file there that is no cache is replaced by a new scan's.
    {
        std::ofstream Out(UserPath, std::ios::binary | std::ios::trunc);
        Out << "<?xml version=\"1.0\"?>\r\n<!-- nothing -->\r\n";
    }
    EXPECT_EQ(NextRun(Dir.Path()).GetHeadLines(0), TLines{"Changed"});
    EXPECT_EQ(NextRun(Dir.Path()).GetHeadLines(0), TLines{"Changed"});
    EXPECT_EQ(TakeRFCDirCacheNote(), "");
}

// One file per directory, named from its absolute path: different paths
// never share a name, spellings of one path do, and a long path still
// gives a name that fits a file system.
TEST_F(RFCDirCache, UserCacheNamesComeFromTheAbsolutePath)
{
    // Chosen to collide if the escaping were incomplete: with "%" left as it is, "a b" and "a%20b"
    // would give one name, and so would "a/b" and "a%2Fb". The two long paths differ only in their
    // last part, so a name merely cut to length would be the same for both. The last name is not
    // valid UTF-8, which a Linux directory name may be.
    const std::vector<std::string> Names = {"a b", "a%20b", "a_b", "a-b", "a.b", "a", "a/b", "a%2Fb",
        std::string(150, 'x') + "/" + std::string(150, 'y'), std::string(150, 'x') + "/" + std::string(150, 'z'),
        "\xEF\xF0\xE8"};
    std::set<std::string> Seen;
    for (const std::string& Name : Names) {
        SCOPED_TRACE(Name);
        // Created first, because a directory that does not exist gets an empty path, as "missing"
        // shows below.
        fs::create_directories(Dir / Name);
        const std::string Path = UserRFCDirCachePath(Dir / Name);
        ASSERT_FALSE(Path.empty());
        EXPECT_EQ(fs::path(Path).parent_path(), fs::path(UserCache.ProgramDir()));
        // 255 bytes is the usual limit for one name on Linux file systems.
        EXPECT_LE(fs::path(Path).filename().string().size(), 255u);
        EXPECT_TRUE(Seen.insert(Path).second);
    }
    EXPECT_EQ(UserRFCDirCachePath(Dir / "a/b/../b/"), UserRFCDirCachePath(Dir / "a/b"));
    // For a directory /tmp/x the relative path is "tmp/x"; index 3 is its separator, so the whole
    // name is "%2Ftmp%2Fx%2Fa%20b.RFCDirCache.xml". This expects the temporary directory to lie
    // directly below a root directory with a three-letter name.
    EXPECT_EQ(fs::path(UserRFCDirCachePath(Dir / "a b")).filename().string(),
        "%2F" + fs::path(Dir.Path()).relative_path().string().replace(3, 1, "%2F") + "%2Fa%20b.RFCDirCache.xml");
    EXPECT_EQ(UserRFCDirCachePath(Dir / "missing"), "");
    ::setenv("XDG_CACHE_HOME", "", 1);
    // An empty XDG_CACHE_HOME counts as unset, and the location falls back to .cache under HOME.
    const char* Home = std::getenv("HOME");
    ASSERT_NE(Home, nullptr);
    EXPECT_EQ(fs::path(UserRFCDirCachePath(Dir.Path())).parent_path(), fs::path(Home) / ".cache/lextant");
}

// Mounts a directory over itself read-only for a scope, where the system
// lets this process mount (root in a system that allows bind mounts).
class TReadOnlyBind {
public:
    explicit TReadOnlyBind(const std::string& Path) : FPath(Path)
    {
        // Two commands are needed, since a plain bind takes over the flags of the original mount
        // and the remount then makes it read-only. A failure is no error here: both flags simply
        // stay false and the test can skip.
        FMounted = std::system(("mount --bind '" + Path + "' '" + Path + "' 2>/dev/null").c_str()) == 0;
        if (FMounted && std::system(("mount -o remount,ro,bind '" + Path + "' 2>/dev/null").c_str()) == 0)
            FReadOnly = true;
    }
    ~TReadOnlyBind()
    {
        // Goes by FMounted and not FReadOnly, so a bind whose remount failed is undone as well. A
        // failed unmount is only printed, as a destructor should not throw.
        if (FMounted && std::system(("umount '" + FPath + "'").c_str()) != 0)
            std::fprintf(stderr, "cannot unmount %s\n", FPath.c_str());
    }
    // A copy would unmount the same directory a second time.
    TReadOnlyBind(const TReadOnlyBind&) = delete;
    TReadOnlyBind& operator=(const TReadOnlyBind&) = delete;
    bool IsReadOnly() const { return FReadOnly; }

private:
    std::string FPath;
    bool FMounted = false;
    bool FReadOnly = false;
};

TEST_F(RFCDirCache, ReadOnlyFileSystemWritesTheCacheToTheUserCacheDirectory)
{
    Dir.Write("a.txt", "A\n");
    Dir.Write("b.txt", "B\n");
    // Made after the files are written, which the mount would prevent. As a local it is unmounted
    // before the fixture's Dir is destroyed.
    const TReadOnlyBind Mount(Dir.Path());
    if (!Mount.IsReadOnly())
        GTEST_SKIP() << "cannot mount a read-only bind mount here";
    EXPECT_EQ(GetRFCDirCatalogue(Dir.Path()).GetCount(), 2u);
    EXPECT_FALSE(fs::exists(CachePath()));
    EXPECT_TRUE(fs::is_regular_file(UserRFCDirCachePath(Dir.Path())));
    const TRFCDirCatalogue& Next = NextRun(Dir.Path());
    ASSERT_EQ(Next.GetCount(), 2u);
    EXPECT_EQ(Next.GetHeadLines(1), TLines{"B"});
}

TEST_F(RFCDirCache, TrailingSeparatorAndLetterCaseMakeNewKeys)
{
    Dir.Write("a.txt", "A\n");
    const TRFCDirCatalogue& Plain = GetRFCDirCatalogue(Dir.Path());
    ASSERT_EQ(Plain.GetCount(), 1u);
    Dir.Write("a.txt", "B\n");
    // The doubled separator names the same cache file, written by the first call.
    const TRFCDirCatalogue& Trailing = GetRFCDirCatalogue(Dir.Path() + "/");
    EXPECT_EQ(Trailing.GetKey(), Dir.Path() + "/");
    EXPECT_EQ(Trailing.GetCount(), 1u);
    EXPECT_EQ(Trailing.GetHeadLines(0), TLines{"A"});

    Dir.Write("b.txt", "B\n");
    fs::remove(CachePath());
    std::string Upper = Dir.Path();
    for (char& C : Upper)
        C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
    EXPECT_EQ(GetRFCDirCatalogue(Upper).GetCount(), 0u);
    EXPECT_EQ(TakeRFCDirCacheNote(), "The titles could not be cached: Cannot create file \"" + Upper +
                                         "/RFCDirCache.xml\". No such file or directory");
    EXPECT_EQ(GetRFCDirCatalogue(Upper).GetKey(), Upper);
    EXPECT_EQ(GetRFCDirCatalogue(Dir.Path()).GetCount(), 2u);
}

TEST_F(RFCDirCache, ScannedHeadLinesSurviveTheCacheUnchanged)
{
    for (const auto& Item : fs::directory_iterator(LEXTANT_SAMPLE_RFCS))
        if (Item.path().extension() == ".txt")
            fs::copy_file(Item.path(), Dir / Item.path().filename().string());
    const TRFCDirCatalogue& Scanned = GetRFCDirCatalogue(Dir.Path());
    std::vector<std::pair<std::string, TLines>> Entries;
    for (size_t I = 0; I < Scanned.GetCount(); ++I)
        Entries.emplace_back(Scanned.GetFileName(I), Scanned.GetHeadLines(I));
    const TRFCDirCatalogue& Loaded = NextRun(Dir.Path());
    ASSERT_EQ(Loaded.GetCount(), Entries.size());
    for (size_t I = 0; I < Loaded.GetCount(); ++I) {
        SCOPED_TRACE(Entries[I].first);
        EXPECT_EQ(Loaded.GetFileName(I), Entries[I].first);
        EXPECT_EQ(Loaded.GetHeadLines(I), Entries[I].second);
    }
}

} // namespace

namespace {

std::string FileBytes(const std::string& Path)
{
    std::ifstream In(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

} // namespace

TEST_F(RFCDirCache, RecordByRecordWritingGivesTheDocumentsBytes)
{
    struct TCase {
        const char* Name;
        size_t Entries;
        size_t LinesPerEntry;
        size_t LineBytes;
    };
    // Counts and lengths on both sides of the packed forms' steps (127,
    // 32511), entries without lines, high bytes in names and lines; files of
    // many of the writer's buffers, and a line longer than one.
    const TCase Cases[] = {
        {"empty", 0, 0, 0},         {"one entry without lines", 1, 0, 0}, {"one short line", 1, 1, 5},
        {"127 entries", 127, 2, 20}, {"128 entries", 128, 3, 40},          {"long text", 3, 50, 700},
        {"40000 entries", 40000, 1, 10}, {"ten megabytes", 3000, 50, 60},  {"a 2.5 MB line", 2, 1, 2621440},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TRFCDirCatalogue Catalogue;
        Catalogue.Reset(Dir.Path());
        for (size_t E = 0; E < Case.Entries; ++E) {
            Catalogue.AddEntry("rfc" + std::to_string(E) + (E % 7 == 3 ? "\xE9\xF2.txt" : ".txt"));
            const size_t Lines = E % 5 == 4 ? 0 : Case.LinesPerEntry;
            for (size_t L = 0; L < Lines; ++L) {
                std::string Line(Case.LineBytes + (E + L) % 3, 'a' + static_cast<char>((E + L) % 26));
                Line[0] = static_cast<char>(0xC0 + L % 64);
                Catalogue.AddHeadLine(Line);
            }
        }
        const std::string ByRecords = Dir / "records.xml";
        const std::string ByDocument = Dir / "document.xml";
        WriteRFCDirCache(ByRecords, Catalogue);
        WriteRFCDirCacheAsDocument(ByDocument, Catalogue);
        const std::string Bytes = FileBytes(ByRecords);
        EXPECT_FALSE(Bytes.empty());
        EXPECT_TRUE(Bytes == FileBytes(ByDocument));
        TRFCDirCatalogue Read;
        ReadRFCDirCache(ByRecords, Read);
        ASSERT_EQ(Read.GetCount(), Catalogue.GetCount());
        for (size_t E = 0; E < Read.GetCount(); ++E) {
            ASSERT_EQ(Read.GetFileName(E), Catalogue.GetFileName(E));
            ASSERT_EQ(Read.GetHeadText(E), Catalogue.GetHeadText(E));
        }
    }
}
