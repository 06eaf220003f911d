#include "selection/RFCDirCatalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "platform/CodePage.h"
#include "platform/Exceptions.h"
#include "platform/TextFiles.h"
#include "selection/RFCDirCache.h"
#include "selection/RFCDirScanner.h"
#include "selection/WordsFilter.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

using TLines = std::vector<std::string>;

// Every test starts without the program's catalogue and leaves none behind.
class RFCDirCatalogue : public testing::Test {
protected:
    void SetUp() override { ResetRFCDirCatalogue(); }
    void TearDown() override { ResetRFCDirCatalogue(); }

    // The entries as (name, head lines), sorted by name: listing order is the
    // file system's.
    static std::vector<std::pair<std::string, TLines>> SortedEntries(const TRFCDirCatalogue& Catalogue)
    {
        std::vector<std::pair<std::string, TLines>> Entries;
        for (size_t I = 0; I < Catalogue.GetCount(); ++I)
            Entries.emplace_back(Catalogue.GetFileName(I), Catalogue.GetHeadLines(I));
        // Pairs compare by name first, and names are unique in a directory, so the head lines do
        // not influence the order.
        std::sort(Entries.begin(), Entries.end());
        return Entries;
    }

    // Needed where a test occupies the cache file's place: the cache then goes to the user's cache
    // directory.
    TUserCacheGuard UserCache;
    TTempDir Dir;
};

TEST_F(RFCDirCatalogue, HeadLinesAreTheFirstFiftyNonBlankLinesTrimmed)
{
    std::string Long(20, '\n');
    for (int I = 1; I <= 70; ++I)
        Long += "line " + std::to_string(I) + "\n";
    std::string Short;
    // Each round writes three lines, of which the one with a form feed and the one with a tab are
    // blank. The 90 lines thus give 30 head lines, and index 29 is "text 30".
    for (int I = 1; I <= 30; ++I)
        Short += "   text " + std::to_string(I) + "   \r\n\f\n \t \n";
    Dir.Write("long.txt", Long);
    Dir.Write("short.txt", Short);

    const TRFCDirCatalogue& Catalogue = GetRFCDirCatalogue(Dir.Path());
    const auto Entries = SortedEntries(Catalogue);
    ASSERT_EQ(Entries.size(), 2u);
    ASSERT_EQ(Entries[0].second.size(), 50u);
    EXPECT_EQ(Entries[0].second.front(), "line 1");
    EXPECT_EQ(Entries[0].second.back(), "line 50");
    ASSERT_EQ(Entries[1].second.size(), 30u);
    EXPECT_EQ(Entries[1].second[29], "text 30");
}

TEST_F(RFCDirCatalogue, LineBreaksEndOfTextAndByteOrderMark)
{
    // Raw bytes against the head lines they must give. A UTF-8 byte order mark is dropped at the
    // start of the file but kept in midbom.txt, where it stands later. A lone CR breaks no line
    // and disappears, so "one\rtwo" becomes "onetwo". Byte 0x1A ends the text: "half" is kept,
    // while "gone" and "lost" are not. NUL bytes are trimmed at the ends of a line and kept inside
    // it.
    const struct {
        const char* Name;
        // A std::string and not a C string, so that nul.txt can hold NUL bytes; its length of 7 is
        // given because a plain literal would end at the first NUL.
        std::string Bytes;
        TLines Lines;
    } Cases[] = {
        {"bom.txt", "\xEF\xBB\xBF\nRFC 9000\r\n", {"RFC 9000"}},
        {"bomtext.txt", "\xEF\xBB\xBFTitle\n", {"Title"}},
        {"lonecr.txt", "one\rtwo\r\nthree", {"onetwo", "three"}},
        {"eof.txt", "kept\nhalf\x1Agone\nlost\n", {"kept", "half"}},
        {"nul.txt", std::string("\0\0a\0b\0\n", 7), {std::string("a\0b", 3)}},
        {"empty.txt", "", {}},
        {"blank.txt", "\n \n\t\f\n\r\n", {}},
        {"midbom.txt", "x\n\xEF\xBB\xBFy\n", {"x", "\xEF\xBB\xBFy"}},
    };
    for (const auto& Case : Cases)
        Dir.Write(Case.Name, Case.Bytes);
    const TRFCDirCatalogue& Catalogue = GetRFCDirCatalogue(Dir.Path());
    ASSERT_EQ(Catalogue.GetCount(), std::size(Cases));
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        size_t I = 0;
        // Searched by name, as the catalogue's order is not the table's. The assertion after the
        // loop stops the test before a name that was not found is used as an index.
        while (I < Catalogue.GetCount() && Catalogue.GetFileName(I) != Case.Name)
            ++I;
        ASSERT_LT(I, Catalogue.GetCount());
        EXPECT_EQ(Catalogue.GetHeadLines(I), Case.Lines);
    }
}

TEST_F(RFCDirCatalogue, OnlyTxtFilesCount)
{
    Dir.Write("a.txt", "A\n");
    // A leading dot does not exclude a file, while the ending is compared with its letter case and
    // must be the last one, so b.TXT and c.txt.bak are out.
    Dir.Write(".hidden.txt", "H\n");
    Dir.Write("b.TXT", "B\n");
    Dir.Write("c.txt.bak", "C\n");
    // A directory is passed over even when its name ends in .txt, and so is a link to one.
    // inner.txt shows that the scan does not descend.
    fs::create_directory(Dir / "x.txt");
    Dir.Write("x.txt/inner.txt", "I\n");
    fs::create_directory_symlink(Dir / "x.txt", Dir / "link.txt");
    const auto Entries = SortedEntries(GetRFCDirCatalogue(Dir.Path()));
    ASSERT_EQ(Entries.size(), 2u);
    EXPECT_EQ(Entries[0].first, ".hidden.txt");
    EXPECT_EQ(Entries[1].first, "a.txt");
}

TEST_F(RFCDirCatalogue, SameTextIsServedWithoutTouchingTheDisk)
{
    Dir.Write("a.txt", "A\n");
    const TRFCDirCatalogue* First = &GetRFCDirCatalogue(Dir.Path());
    // Added behind the catalogue's back: the count below stays 1, because the same directory text
    // is answered without a new listing.
    Dir.Write("b.txt", "B\n");
    const TRFCDirCatalogue& Again = GetRFCDirCatalogue(Dir.Path());
    EXPECT_EQ(&Again, First);
    EXPECT_EQ(Again.GetCount(), 1u);
    EXPECT_EQ(Again.GetKey(), Dir.Path());
}

TEST_F(RFCDirCatalogue, EmptyDirectoryTextIsNoDirectory)
{
    // The machine may already have such a file, so the state before and after is compared instead
    // of requiring its absence. An empty text joined with "/" and the cache's name would point
    // into the root directory.
    const bool RootCacheBefore = fs::exists("/RFCDirCache.xml");
    const TRFCDirCatalogue& Catalogue = GetRFCDirCatalogue("");
    EXPECT_EQ(Catalogue.GetCount(), 0u);
    EXPECT_EQ(Catalogue.GetKey(), "");
    EXPECT_EQ(fs::exists("/RFCDirCache.xml"), RootCacheBefore);
}

// Files that cannot be read are left out of the catalogue and of its cache,
// reported by the first of them, and tried again at the next use.
TEST_F(RFCDirCatalogue, UnreadableFilesAreLeftOutReportedAndTriedAgain)
{
    Dir.Write("a.txt", "A\n");
    // The first link leads to a name that does not exist and the second to itself. Opening them
    // fails in two different ways, which gives each its own reason.
    fs::create_symlink(Dir / "nowhere", Dir / "bad.txt");
    fs::create_symlink(Dir / "loop.txt", Dir / "loop.txt");
    // The first run scans. The second starts from a cache that names a.txt alone, so both links
    // count as new names, are tried again and give the same report.
    for (int Run = 0; Run < 2; ++Run) {
        SCOPED_TRACE(Run);
        ResetRFCDirCatalogue();
        const TRFCDirCatalogue& Catalogue = GetRFCDirCatalogue(Dir.Path());
        ASSERT_EQ(Catalogue.GetCount(), 1u);
        EXPECT_EQ(Catalogue.GetFileName(0), "a.txt");
        ASSERT_EQ(Catalogue.GetUnreadable().size(), 2u);
        EXPECT_EQ(Catalogue.GetUnreadable()[1].FileName, "loop.txt");
        EXPECT_EQ(Catalogue.GetUnreadable()[1].Reason, "Too many levels of symbolic links");
        // The report counts both files but quotes only the first, bad.txt.
        EXPECT_EQ(Catalogue.GetUnreadableReport(), "2 files could not be read: bad.txt (No such file or directory)");
        EXPECT_TRUE(fs::is_regular_file(Dir / CRFCDirCacheFileName));
    }
    // The link goes first, so that bad.txt becomes a regular file of its own.
    fs::remove(Dir / "bad.txt");
    Dir.Write("bad.txt", "Mended\n");
    const TRFCDirCatalogue& Mended = UpdateRFCDirCatalogue(Dir.Path());
    ASSERT_EQ(Mended.GetCount(), 2u);
    EXPECT_EQ(Mended.GetFileName(1), "bad.txt");
    EXPECT_EQ(Mended.GetHeadLines(1), TLines{"Mended"});
    // The list of unreadable files is made anew by the update and not added to: loop.txt alone
    // remains, and the count falls from 2 to 1.
    EXPECT_EQ(Mended.GetUnreadableReport(), "1 files could not be read: loop.txt (Too many levels of symbolic links)");
}

// Only regular files are read, opened without blocking: a FIFO (also one in
// the cache file's place) and a link to an endless device are left out and
// reported as nothing, and nothing waits for them.
TEST_F(RFCDirCatalogue, FifosAndDevicesAreLeftOutWithoutBlocking)
{
    Dir.Write("a.txt", "A\n");
    // Opening a FIFO for reading normally waits for a writer. None comes here, so a blocking open
    // would hang the test.
    ASSERT_EQ(::mkfifo((Dir / "rfc1.txt").c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo((Dir / CRFCDirCacheFileName).c_str(), 0644), 0);
    fs::create_symlink("/dev/zero", Dir / "zero.txt");
    EXPECT_EQ(ListRFCDirNames(Dir.Path()), std::vector<std::string>{"a.txt"});
    // Called directly, past the listing that already leaves these names out, TryReadHeadLines has
    // to refuse them itself. It answers -1, where a file that was read gives 0, and the entry
    // added beforehand stays without head lines.
    for (const char* Name : {"rfc1.txt", "zero.txt"}) {
        TRFCDirCatalogue Catalogue;
        Catalogue.AddEntry(Name);
        EXPECT_EQ(TryReadHeadLines(Dir / Name, Catalogue), -1) << Name;
        EXPECT_EQ(Catalogue.GetHeadLineCount(0), 0u);
    }
    const TRFCDirCatalogue& Catalogue = GetRFCDirCatalogue(Dir.Path());
    ASSERT_EQ(Catalogue.GetCount(), 1u);
    EXPECT_EQ(Catalogue.GetFileName(0), "a.txt");
    EXPECT_EQ(Catalogue.GetUnreadableReport(), "");
    // The FIFO stays; the cache went to the user's cache directory.
    EXPECT_TRUE(fs::is_fifo(Dir / CRFCDirCacheFileName));
    EXPECT_TRUE(fs::is_regular_file(UserRFCDirCachePath(Dir.Path())));
    // The FIFO is not taken as a cache to read either, so a later run looks where the cache was
    // really written.
    EXPECT_EQ(FindRFCDirCacheToRead(Dir.Path()), UserRFCDirCachePath(Dir.Path()));
}

// The head lines come from the first CMaxHeadBytes bytes, however large the
// file: a sparse file of 4 GiB without line feeds would take hours if every
// block searched the unterminated line again, and seconds to read through.
TEST_F(RFCDirCatalogue, HeadLinesReadABoundedStartOfAFile)
{
    const std::string Long = Dir / "long.txt";
    // "Title" and its line feed take 6 of the CMaxHeadBytes bytes, so CMaxHeadBytes - 6 of the x
    // characters lie within the bound and the last 6 are cut off.
    Dir.Write("long.txt", "Title\n" + std::string(CMaxHeadBytes, 'x'));
    const std::string Sparse = Dir / "sparse.txt";
    Dir.Write("sparse.txt", "Title\ny");
    // Growing the file adds a range that reads as NUL bytes and takes next to no disk space where
    // the file system supports sparse files.
    fs::resize_file(Sparse, uintmax_t(4) << 30);
    for (const std::string& Path : {Long, Sparse}) {
        SCOPED_TRACE(Path);
        TRFCDirCatalogue Catalogue;
        Catalogue.AddEntry("x");
        // Stopping at the bound counts as success, like reaching the end of the file.
        EXPECT_EQ(TryReadHeadLines(Path, Catalogue), 0);
        ASSERT_EQ(Catalogue.GetHeadLineCount(0), 2u);
        EXPECT_EQ(Catalogue.GetHeadLine(0, 0), "Title");
        // A line cut at the bound ends there; the NUL bytes of the sparse
        // file are blanks and trimmed.
        EXPECT_EQ(Catalogue.GetHeadLine(0, 1), Path == Long ? std::string(CMaxHeadBytes - 6, 'x') : "y");
    }
}

// Natural order: digit runs as numbers, ties by bytes.
TEST(NaturalNameLess, OrdersDigitRunsAsNumbers)
{
    // Strictly increasing. rfc01 and rfc1 are equal as numbers, so the bytes decide and "0" comes
    // first. rfc10.txt precedes rfc010a.txt because "." against "a" is settled before the leading
    // zero counts. The two longest numbers exceed 64 bits, so digit runs cannot be compared as
    // machine integers. The name with byte 0xE0 comes last, which needs bytes compared as
    // unsigned.
    const std::vector<std::string> Ordered = {"", "RFC3.txt", "a.txt", "rfc.txt", "rfc01.txt", "rfc1.txt",
        "rfc1a.txt", "rfc2.txt", "rfc2.txt.txt", "rfc10.txt", "rfc010a.txt", "rfc10a.txt", "rfc10b.txt",
        "rfc99999999999999999999.txt", "rfc100000000000000000000.txt", "rfc\xE0.txt"};
    // Each pair is tried in both directions and each name against itself, where the answer must be
    // false, as a strict ordering for sorting requires.
    for (size_t I = 0; I < Ordered.size(); ++I)
        for (size_t J = 0; J < Ordered.size(); ++J)
            EXPECT_EQ(NaturalNameLess(Ordered[I], Ordered[J]), I < J) << Ordered[I] << " < " << Ordered[J];
}

TEST_F(RFCDirCatalogue, EntriesComeInNaturalOrder)
{
    const std::vector<std::string> Names = {"rfc1.txt", "rfc2.txt", "rfc9.txt", "rfc10.txt", "rfc11.txt", "rfc100.txt",
        "rfc791.txt", "rfc8446.txt"};
    // Written last name first, so creation order cannot give the expected result by chance. Plain
    // byte order would put rfc10.txt before rfc2.txt.
    for (auto It = Names.rbegin(); It != Names.rend(); ++It)
        Dir.Write(*It, *It + "\n");
    // The first run orders a fresh scan, the second reads the order back from the cache.
    for (int Run = 0; Run < 2; ++Run) {
        SCOPED_TRACE(Run);
        ResetRFCDirCatalogue();
        const TRFCDirCatalogue& Catalogue = GetRFCDirCatalogue(Dir.Path());
        std::vector<std::string> Got;
        for (size_t I = 0; I < Catalogue.GetCount(); ++I)
            Got.push_back(Catalogue.GetFileName(I));
        EXPECT_EQ(Got, Names);
    }
}

TEST(RFCDirCatalogueText, UpperCasedLinesMatchTheCodePageMapping)
{
    std::string AllBytes;
    // Each byte value from 33 to 255 once, so letters of the upper half of the code page are
    // covered along with the characters that have no case.
    for (int C = 33; C < 256; ++C)
        AllBytes.push_back(static_cast<char>(C));
    // The lengths run from empty over exactly 16 to well beyond, and bytes above 127 stand in the
    // middle of long ASCII text, to reach the edges of code that handles several bytes at once.
    // The characters @ [ ` { lie just outside the two letter ranges and must not change. The
    // literal before "abc" is split because a hex escape would take those letters as further
    // digits.
    const std::string Lines[] = {
        "",
        "short line",
        "exactly sixteen!",
        "Request for Comments: 2616 -- hypertext transfer protocol, version 1.1",
        "mixed \xEF\xF0\xEE\xF2\xEE\xEA\xEE\xEB in the middle of ascii text and more ascii after it",
        "\xE0\xE1\xE2\xE3\xE4\xE5\xE6\xE7\xE8\xE9\xEA\xEB\xEC\xED\xEE\xEF\xF0\xB8\xA2" "abc",
        "@[`{ edges of the letter ranges: @ABCZ[ `abcz{ repeated @[`{",
        AllBytes,
    };
    TRFCDirCatalogue Catalogue;
    Catalogue.AddEntry("a.txt");
    for (const std::string& Line : Lines)
        Catalogue.AddHeadLine(Line);
    ASSERT_EQ(Catalogue.GetHeadLineCount(0), std::size(Lines));
    for (size_t I = 0; I < std::size(Lines); ++I) {
        SCOPED_TRACE(Lines[I]);
        // The original spelling has to stay available beside the upper-cased one.
        EXPECT_EQ(Catalogue.GetHeadLine(0, I), Lines[I]);
        EXPECT_EQ(Catalogue.GetUpperHeadLine(0, I), AnsiUpperCase(Lines[I]));
    }
}

TEST(RFCDirCatalogueText, CrLfHeadLinesAreThoseOfTheLineByLineSplit)
{
    // Texts of the title cache's form are taken at once; any other is
    // refused untouched (and then split line by line by the reader).
    const struct {
        std::string Text;
        bool Taken;
    } Cases[] = {
        {"", true},
        {"\r\n", true},
        {"one\r\n", true},
        {"one\r\ntwo\r\n", true},
        {"one\r\n\r\nthree after an empty line\r\n", true},
        {"\r\n\r\n", true},
        {std::string(70000, 'x') + "\r\n\xE0\xFF\t tab and high bytes\r\n", true},
        {"no line end", false},
        {"one\r\ntwo", false},
        {"one\ntwo\r\n", false},
        {"\none\r\n", false},
        {"one\rtwo\r\n", false},
        {"one\r\r\n", false},
        {"one\r\ntwo\r", false},
        {"one\r\ntwo\n", false},
        {"\r", false},
        {"\n", false},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Text.substr(0, 40));
        TRFCDirCatalogue Catalogue;
        Catalogue.AddEntry("before.txt");
        Catalogue.AddHeadLine("kept");
        Catalogue.AddEntry("a.txt");
        Catalogue.AddHeadLine("first");
        ASSERT_EQ(Catalogue.AddCrLfHeadLines(Case.Text), Case.Taken);
        TLines Expected{"first"};
        if (Case.Taken)
            ForEachLine(Case.Text, [&](std::string_view Line) { Expected.emplace_back(Line); });
        EXPECT_EQ(Catalogue.GetHeadLines(1), Expected);
        EXPECT_EQ(Catalogue.GetHeadLines(0), TLines{"kept"});
        std::string Text;
        for (const std::string& Line : Expected)
            Text += Line + "\n";
        EXPECT_EQ(Catalogue.GetHeadText(1), Text);
        // The next entry starts where these lines end.
        Catalogue.AddEntry("b.txt");
        Catalogue.AddHeadLine("next");
        EXPECT_EQ(Catalogue.GetHeadLines(2), TLines{"next"});
    }
}

TEST(RFCDirCatalogueText, PreparedRoomHoldsWhatIsWrittenWhileItIsPrepared)
{
    // A room large enough for the second thread: lines written while it
    // asks for the pages, and after it, read back as written.
    TRFCDirCatalogue Catalogue;
    Catalogue.AddEntry("before.txt");
    Catalogue.AddHeadLine("kept");
    std::vector<std::string> Lines;
    {
        const std::unique_ptr<TRoomPages> Pages = Catalogue.ReserveAndPrepare(CPreparedRoomBytes + (size_t(1) << 20));
        for (size_t I = 0; I < 20000; ++I) {
            if (I % 50 == 0)
                Catalogue.AddEntry("rfc" + std::to_string(I) + ".txt");
            Lines.push_back(std::string(I % 97, static_cast<char>('a' + I % 26)) + std::to_string(I));
            Catalogue.AddHeadLine(Lines.back());
        }
    }
    Catalogue.AddHeadLine("after");
    Lines.push_back("after");
    ASSERT_EQ(Catalogue.GetCount(), 401u);
    EXPECT_EQ(Catalogue.GetHeadLines(0), TLines{"kept"});
    size_t Next = 0;
    for (size_t E = 1; E < Catalogue.GetCount(); ++E)
        for (size_t L = 0; L < Catalogue.GetHeadLineCount(E); ++L)
            ASSERT_EQ(Catalogue.GetHeadLine(E, L), Lines[Next++]);
    EXPECT_EQ(Next, Lines.size());
}

TEST(RFCDirCatalogueText, HeadTextEncodingIsJudgedOnAllHeadLinesOfAnEntry)
{
    // Pure ASCII and an entry without lines both count as teAnsi; teUtf8 needs at least one
    // multi-byte sequence and no line that breaks the rules of UTF-8.
    const struct {
        std::vector<std::string> Lines;
        TTextEncoding Encoding;
    } Cases[] = {
        {{"plain", "ascii"}, TTextEncoding::teAnsi},
        {{"plain", "Caf\xC3\xA9"}, TTextEncoding::teUtf8},
        {{"\xCF\xF0\xE8\xE2\xE5\xF2"}, TTextEncoding::teAnsi},
        // One line that is no UTF-8 makes the whole entry Windows-1251.
        {{"Caf\xC3\xA9", "\xE0\xE1"}, TTextEncoding::teAnsi},
        {{}, TTextEncoding::teAnsi},
    };
    TRFCDirCatalogue Catalogue;
    for (const auto& Case : Cases) {
        Catalogue.AddEntry("x.txt");
        for (const std::string& Line : Case.Lines)
            Catalogue.AddHeadLine(Line);
    }
    // Asked twice, so an answer remembered from the first pass has to agree with the first
    // judgement, also after other entries were judged in between.
    for (int Pass = 0; Pass < 2; ++Pass)
        for (size_t I = 0; I < std::size(Cases); ++I)
            EXPECT_EQ(Catalogue.GetHeadTextEncoding(I), Cases[I].Encoding) << I << " pass " << Pass;
    // A line added after the judgement is judged with the others.
    Catalogue.AddHeadLine("\xC3\xA9");
    // The last case had no lines and was teAnsi twice. The added line belongs to it as the latest
    // entry, so an answer remembered from before would now be wrong.
    EXPECT_EQ(Catalogue.GetHeadTextEncoding(std::size(Cases) - 1), TTextEncoding::teUtf8);
    Catalogue.AddEntry("y.txt");
    Catalogue.AddHeadLine("\xC3\xA9");
    // A new entry is judged on its own lines; its index is the old number of entries.
    EXPECT_EQ(Catalogue.GetHeadTextEncoding(std::size(Cases)), TTextEncoding::teUtf8);
}

// The result of the straightforward rule: each entry's first head line that
// the filter accepts.
std::vector<TRFCDirCatalogue::TMatch> NaiveAccepted(const TRFCDirCatalogue& Catalogue, const TWordsFilter& Filter)
{
    std::vector<TRFCDirCatalogue::TMatch> Matches;
    for (size_t E = 0; E < Catalogue.GetCount(); ++E)
        for (size_t L = 0; L < Catalogue.GetHeadLineCount(E); ++L)
            if (Filter.Accepts(Catalogue.GetHeadLine(E, L))) {
                // The break leaves the inner loop only. An entry thus gives at most one match, and
                // matches come in entry order, which FindAccepted has to reproduce.
                Matches.push_back({E, L});
                break;
            }
    return Matches;
}

// Where two lists of matches part, or "" when they are the same.
std::string FirstDifference(const std::vector<TRFCDirCatalogue::TMatch>& Found,
    const std::vector<TRFCDirCatalogue::TMatch>& Expected)
{
    const auto Show = [](const std::vector<TRFCDirCatalogue::TMatch>& List, size_t I) {
        return I < List.size() ? std::to_string(List[I].Entry) + ":" + std::to_string(List[I].Line) : std::string("none");
    };
    for (size_t I = 0; I < std::max(Found.size(), Expected.size()); ++I)
        if (I >= Found.size() || I >= Expected.size() || !(Found[I] == Expected[I]))
            return "match " + std::to_string(I) + ": " + Show(Found, I) + ", expected " + Show(Expected, I);
    return "";
}

TEST_F(RFCDirCatalogue, FindAcceptedGivesEachEntrysFirstAcceptedLine)
{
    for (const auto& Item : fs::directory_iterator(LEXTANT_SAMPLE_RFCS))
        if (Item.path().extension() == ".txt")
            fs::copy_file(Item.path(), Dir / Item.path().filename().string());
    Dir.Write("fifth.txt", "one\ntwo\nthree\nfour\nZebra Crossing Protocol\nzebra again\n");
    // Words found in one entry, but on different lines.
    Dir.Write("split.txt", "alpha words\nbeta words\nquagga\n");
    Dir.Write("joined.txt", "beta\nquagga alpha beta words\n");
    const TRFCDirCatalogue& Catalogue = GetRFCDirCatalogue(Dir.Path());
    ASSERT_GT(Catalogue.GetCount(), 30u);
    for (const char* Text : {"http", "mime", "tls 1.3", "ipv6 address", "zzz", "the", "   ", "rfc", "request comments",
             "zebra", "crossing zebra", "e", "1", "network working group", "\xE0", "internet standard obsoletes",
             "alpha beta", "beta alpha words", "quagga words", "words quagga", "alpha words"}) {
        SCOPED_TRACE(Text);
        TWordsFilter Filter;
        Filter.SetFilterText(Text);
        const auto Fast = Catalogue.FindAccepted(Filter);
        const auto Slow = NaiveAccepted(Catalogue, Filter);
        ASSERT_EQ(Fast.size(), Slow.size());
        for (size_t I = 0; I < Fast.size(); ++I) {
            EXPECT_EQ(Fast[I].Entry, Slow[I].Entry);
            EXPECT_EQ(Fast[I].Line, Slow[I].Line);
        }
    }
    TWordsFilter Zebra;
    Zebra.SetFilterText("zebra");
    const auto Matches = Catalogue.FindAccepted(Zebra);
    ASSERT_EQ(Matches.size(), 1u);
    EXPECT_EQ(Catalogue.GetFileName(Matches[0].Entry), "fifth.txt");
    EXPECT_EQ(Matches[0].Line, 4u);
}

// A catalogue large enough to be searched in parts on several threads
// gives the same matches as the straightforward rule, also for entries
// that lie at the parts' borders and filters whose words repeat.
TEST_F(RFCDirCatalogue, FindAcceptedInPartsGivesTheSameMatches)
{
    for (const auto& Item : fs::directory_iterator(LEXTANT_SAMPLE_RFCS))
        if (Item.path().extension() == ".txt")
            fs::copy_file(Item.path(), Dir / Item.path().filename().string());
    Dir.Write("split.txt", "alpha words\nbeta words\nquagga\n");
    Dir.Write("joined.txt", "beta\nquagga alpha beta words\n");
    Dir.Write("none.txt", "\n");
    const TRFCDirCatalogue& Small = GetRFCDirCatalogue(Dir.Path());
    TRFCDirCatalogue Large;
    Large.Reset("large");
    while (Large.GetCount() < 4000)
        for (size_t E = 0; E < Small.GetCount(); ++E)
            Large.AddEntryFrom(Small, E);
    Large.SetComplete(true);
    for (const char* Text : {"http", "the", "the the", "rfc", "zzz", "   ", "request comments", "tls 1.3",
             "alpha beta", "beta alpha words", "quagga words", "words words quagga", "network working group",
             "e", "1", "\xE0"}) {
        SCOPED_TRACE(Text);
        TWordsFilter Filter;
        Filter.SetFilterText(Text);
        const auto Fast = Large.FindAccepted(Filter);
        const auto Slow = NaiveAccepted(Large, Filter);
        ASSERT_EQ(Fast.size(), Slow.size());
        for (size_t I = 0; I < Fast.size(); ++I) {
            ASSERT_EQ(Fast[I].Entry, Slow[I].Entry) << I;
            ASSERT_EQ(Fast[I].Line, Slow[I].Line) << I;
        }
    }
}

// Once the word index is built, filters are looked up in it: every match is
// still the straightforward rule's, for words of one to many letters (whose
// keys are a range, one key, or one key and the rest to check), words with
// other bytes inside or in front, digits, Windows-1251 letters of both cases,
// repeated words, and entries of many lines or none, whichever parts built
// the index.
TEST_F(RFCDirCatalogue, FindAcceptedByTheWordIndexGivesTheSameMatches)
{
    const std::vector<std::string> Vocabulary = {"t", "th", "the", "them", "theme", "themselves", "theory", "The",
        "tHE", "then", "a", "an", "and", "android", "i", "ip", "ipv6", "ip6", "1", "12", "123", "1234", "12345",
        "2119", "http", "https", "http://www.example.org", "a.b", "rfc-1234", "rfc", "rfc1234", "(the", "\"quoted\"",
        "e-mail", "ip/v6", "x", "xy", "xyz", "xyzw", "zzz", "\xCF\xF0\xEE\xF2\xEE\xEA\xEE\xEB",
        "\xEF\xF0\xEE\xF2\xEE", "\xEF\xF0\xEE", "\xA8\xEB\xEA\xE0", "\xB8\xEB\xEA\xE0", "\x8A\x9A\xA1",
        "caf\xC3\xA9", "\xC3\xA9t\xC3\xA9", "stop.", "end,", "-dash", "over-the-top", "don't", "it's", "\xE0"};
    const char* const Separators[] = {" ", " ", " ", "  ", "-", ".", "\t", ", ", "/", "\x96"};
    std::mt19937 Random(31);
    auto Pick = [&](size_t N) { return static_cast<size_t>(Random() % N); };
    TRFCDirCatalogue Catalogue;
    Catalogue.Reset("words");
    for (int E = 0; E < 3000; ++E) {
        Catalogue.AddEntry("rfc" + std::to_string(E) + ".txt");
        // Mostly a few lines, now and then none or more than fit six bits.
        const size_t Lines = E % 97 == 0 ? 0 : E % 89 == 0 ? 70 : 1 + Pick(12);
        for (size_t L = 0; L < Lines; ++L) {
            std::string Line;
            const size_t Words = Pick(9);
            for (size_t W = 0; W < Words; ++W) {
                if (W != 0)
                    Line += Separators[Pick(std::size(Separators))];
                Line += Vocabulary[Pick(Vocabulary.size())];
            }
            Catalogue.AddHeadLine(Line);
        }
    }
    Catalogue.SetComplete(true);
    std::vector<std::string> Filters = {"the", "http", "zzz", "t", "th", "them", "theme", "themselves", "ip", "ipv",
        "ipv6 the", "the the", "the them the", "1", "12", "123", "1234", "12345", "2119 rfc", "rfc-", "rfc-1", "rfc-12345",
        "a.b", "a.", "a", "an a", "(the", "(", "\"quo", "http://www", "http:", "e-mail", "e-", "don't", "it", "it's",
        "\xCF\xD0\xCE", "\xEF\xF0\xEE", "\xCF\xF0\xEE\xF2\xEE\xEA\xEE\xEB", "\xA8", "\xB8\xEB", "\x8A", "\xE0",
        "caf\xC3", "caf\xC3\xA9", "\xC3\xA9t", "stop.", "end,", "-dash", "dash", "over-the-top", "top", "the-top",
        "xyzw", "xyzwv", "xy xyz xyzw", "nothing", "zzz zzz", "THE", "tHe aNd", "   "};
    // And random ones: prefixes of words of the vocabulary, one to three.
    for (int F = 0; F < 300; ++F) {
        std::string Text;
        for (size_t W = 0, Count = 1 + Pick(3); W < Count; ++W) {
            const std::string& Word = Vocabulary[Pick(Vocabulary.size())];
            Text += (W != 0 ? " " : "") + Word.substr(0, 1 + Pick(Word.size()));
        }
        Filters.push_back(Text);
    }
    for (const size_t Parts : {1, 3, 7}) {
        SCOPED_TRACE(Parts);
        Catalogue.BuildWordIndex(Parts);
        ASSERT_TRUE(Catalogue.HasWordIndex());
        for (const std::string& Text : Filters) {
            SCOPED_TRACE(Text);
            TWordsFilter Filter;
            Filter.SetFilterText(Text);
            ASSERT_EQ(FirstDifference(Catalogue.FindAccepted(Filter), NaiveAccepted(Catalogue, Filter)), "");
        }
    }
    // A change drops the index; the search goes on without it.
    Catalogue.AddEntry("last.txt");
    Catalogue.AddHeadLine("the last one");
    EXPECT_FALSE(Catalogue.HasWordIndex());
    TWordsFilter Last;
    Last.SetFilterText("last");
    const auto Matches = Catalogue.FindAccepted(Last);
    ASSERT_EQ(Matches.size(), 1u);
    EXPECT_EQ(Matches[0].Entry, 3000u);
}

// An index being built in the background is stopped by a change of the
// catalogue and never used for the changed entries.
TEST_F(RFCDirCatalogue, ChangeStopsTheWordIndexBeingBuilt)
{
    TRFCDirCatalogue Catalogue;
    Catalogue.Reset("large");
    const std::string Line(70, 'w');
    // More text than is searched without an index.
    for (int E = 0; E < 9 * 1024 * 1024 / (20 * 70); ++E) {
        Catalogue.AddEntry("rfc" + std::to_string(E) + ".txt");
        for (int L = 0; L < 20; ++L)
            Catalogue.AddHeadLine(Line + " word" + std::to_string(E % 1000) + " the");
    }
    Catalogue.SetComplete(true);
    for (int Round = 0; Round < 3; ++Round) {
        SCOPED_TRACE(Round);
        Catalogue.PrepareWordIndex();
        if (Round == 2)
            while (!Catalogue.HasWordIndex())
                std::this_thread::yield();
        Catalogue.AddEntry("new" + std::to_string(Round) + ".txt");
        Catalogue.AddHeadLine("the new word" + std::to_string(Round));
        EXPECT_FALSE(Catalogue.HasWordIndex());
        TWordsFilter Filter;
        Filter.SetFilterText("word" + std::to_string(Round));
        const auto Found = Catalogue.FindAccepted(Filter);
        EXPECT_EQ(Found, NaiveAccepted(Catalogue, Filter));
        EXPECT_EQ(Catalogue.GetFileName(Found.back().Entry), "new" + std::to_string(Round) + ".txt");
    }
}

// A folder of many files is read in parts at the same time: the entries,
// their order, the files that could not be read (in order) and the cache
// file are those of reading the files one by one.
TEST_F(RFCDirCatalogue, ScanInPartsGivesTheEntriesAndCacheOfOneByOne)
{
    const std::vector<std::string> Samples = {"Network Working Group\nRequest for Comments: N\n\nA Title\n",
        "\xEF\xBB\xBFUTF-8 title \xC3\xA9\r\nsecond\r\n", "one line without end", "\n\n\n",
        "\xC0\xC1 Cyrillic\nline two\x1A after the end\n"};
    for (int I = 0; I < 1500; ++I) {
        const std::string Name = "rfc" + std::to_string(I) + ".txt";
        if (I % 211 == 5)
            fs::create_symlink(Dir / "nowhere", Dir / Name);
        else
            Dir.Write(Name, Samples[static_cast<size_t>(I) % Samples.size()] + "Entry " + std::to_string(I) + "\n");
    }
    const TRFCDirCatalogue& Catalogue = GetRFCDirCatalogue(Dir.Path());
    TRFCDirCatalogue OneByOne;
    OneByOne.Reset(Dir.Path());
    std::vector<std::string> Unreadable;
    for (const std::string& Name : ListRFCDirNames(Dir.Path())) {
        OneByOne.AddEntry(Name);
        if (TryReadHeadLines(Dir / Name, OneByOne) != 0) {
            OneByOne.Truncate(OneByOne.GetCount() - 1);
            Unreadable.push_back(Name);
        }
    }
    ASSERT_EQ(Catalogue.GetCount(), OneByOne.GetCount());
    for (size_t I = 0; I < Catalogue.GetCount(); ++I) {
        ASSERT_EQ(Catalogue.GetFileName(I), OneByOne.GetFileName(I)) << I;
        ASSERT_EQ(Catalogue.GetHeadLines(I), OneByOne.GetHeadLines(I)) << I;
    }
    ASSERT_EQ(Catalogue.GetUnreadable().size(), Unreadable.size());
    for (size_t I = 0; I < Unreadable.size(); ++I)
        EXPECT_EQ(Catalogue.GetUnreadable()[I].FileName, Unreadable[I]);
    const std::string Expected = Dir / "expected.xml";
    WriteRFCDirCache(Expected, OneByOne);
    EXPECT_EQ(ReadFileBytes(Dir / CRFCDirCacheFileName), ReadFileBytes(Expected));
}

// A listing of many names is sorted in parts that are then merged: the
// order is that of sorting the names at once by natural order.
TEST_F(RFCDirCatalogue, ManyNamesAreListedInNaturalOrder)
{
    std::vector<std::string> Names;
    for (int I = 0; I < 12000; ++I) {
        const int Kind = I % 5;
        Names.push_back(Kind == 0   ? "rfc" + std::to_string(I * 7919 % 100000) + ".txt"
                        : Kind == 1 ? "rfc0" + std::to_string(I % 300) + "-" + std::to_string(I) + ".txt"
                        : Kind == 2 ? "draft-" + std::to_string(I % 97) + "-v" + std::to_string(I / 97) + ".txt"
                        : Kind == 3 ? "RFC" + std::to_string(I) + "a.txt"
                                    : "n" + std::to_string(I % 13) + "x" + std::to_string(I) + ".txt");
    }
    for (const std::string& Name : Names)
        Dir.Write(Name, "");
    std::sort(Names.begin(), Names.end(), [](const std::string& A, const std::string& B) { return NaturalNameLess(A, B); });
    EXPECT_EQ(ListRFCDirNames(Dir.Path()), Names);
}

// A listing tells its names as they come, a step at a time, each once;
// what it returns is the same names sorted.
TEST_F(RFCDirCatalogue, ListingTellsItsNamesAsTheyCome)
{
    std::vector<std::string> Names;
    for (size_t I = 0; I < 2 * CListedStep + 40; ++I)
        Names.push_back("rfc" + std::to_string(I) + ".txt");
    for (const std::string& Name : Names)
        Dir.Write(Name, "");
    Dir.Write("notes.md", "");
    std::vector<size_t> Steps;
    std::vector<std::string> Told;
    const std::vector<std::string> Listed = ListRFCDirNames(Dir.Path(), [&](std::span<const std::string> Step) {
        Steps.push_back(Step.size());
        Told.insert(Told.end(), Step.begin(), Step.end());
    });
    EXPECT_EQ(Listed, Names);
    EXPECT_EQ(Steps, (std::vector<size_t>{CListedStep, CListedStep, 40}));
    std::sort(Told.begin(), Told.end(), [](const std::string& A, const std::string& B) { return NaturalNameLess(A, B); });
    EXPECT_EQ(Told, Names);
}

// The order of a listing is NaturalNameLess's for names made of digit runs
// with and without leading zeros, runs of up to 250 digits, and bytes on
// either side of the digits (' ', '.', ':', '~', non-ASCII ones).
TEST_F(RFCDirCatalogue, ListingOrderIsThatOfNaturalNameLess)
{
    const std::vector<std::string> Parts = {"", "0", "00", "007", "7", "10", "9", "a", "A", " ", ".", ":", "~",
                                            "\xE0", "-", std::string(251, '1').substr(0, 120)};
    std::vector<std::string> Names;
    for (const std::string& A : Parts)
        for (const std::string& B : Parts)
            for (const std::string& C : {std::string("x"), std::string("1"), std::string("01"), std::string("\x7F")})
                Names.push_back("r" + A + B + C + ".txt");
    // Names of long digit runs, after zeros or not.
    for (const size_t Digits : {240, 245, 250})
        for (const char* Lead : {"", "0", "00"})
            Names.push_back(Lead + std::string(Digits - std::strlen(Lead), '5') + ".txt");
    Names.push_back(std::string(250, '9') + "1.txt");
    std::sort(Names.begin(), Names.end());
    Names.erase(std::unique(Names.begin(), Names.end()), Names.end());
    for (const std::string& Name : Names)
        Dir.Write(Name, "");
    std::stable_sort(Names.begin(), Names.end(),
                     [](const std::string& A, const std::string& B) { return NaturalNameLess(A, B); });
    EXPECT_EQ(ListRFCDirNames(Dir.Path()), Names);
}

} // namespace
