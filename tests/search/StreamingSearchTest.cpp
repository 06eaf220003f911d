// The block search of files too large to be held whole, compared with the
// search of the whole text line by line, and in the directory search.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/Guards.h"
#include "platform/TextFiles.h"
#include "search/RFCTextSearch.h"
#include "search/StreamingSearch.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// The result of the whole text's search without page layout removal: each
// line of the text as the viewer splits it, its first hit by the matcher,
// its excerpt, the title by the title rule.
TSearchFileResult LineByLine(std::string_view Bytes, const TQueryMatcher& Matcher)
{
    TSearchFileResult Result;
    Result.Encoding = DetectTextEncoding(Bytes);
    const std::vector<std::string> Lines = SplitTextLines(Bytes);
    for (size_t I = 0; I < Lines.size(); ++I) {
        const std::string_view Line = Lines[I];
        const TLineMatch Match = Matcher.FindInLine(Line, Result.Encoding);
        if (!Match.IsFound())
            continue;
        const TExcerptRange Excerpt = HitExcerpt(Line, Match.Position, Result.Encoding);
        TSearchHit Hit;
        Hit.Line = Hit.FileLine = I;
        Hit.TextStart = Result.HitText.size();
        Hit.TextSize = Excerpt.Size;
        Hit.Position = Match.Position - Excerpt.Start;
        Hit.Length = std::min(Match.Length, Excerpt.Start + Excerpt.Size - Match.Position);
        Hit.LinePosition = Match.Position;
        Hit.LineSize = Line.size();
        Hit.Utf16Position = Utf16Units(Line.substr(0, Match.Position), Result.Encoding);
        Hit.Utf16Length = Utf16Units(Line.substr(Match.Position, Match.Length), Result.Encoding);
        Result.Hits.push_back(Hit);
        Result.HitText += Line.substr(Excerpt.Start, Excerpt.Size);
    }
    if (!Result.Hits.empty()) {
        const std::vector<std::string_view> Views(Lines.begin(), Lines.end());
        Result.Title = DocumentTitleLine(Views, Result.Encoding);
    }
    return Result;
}

std::string Describe(const TSearchFileResult& Result)
{
    std::string Text = "encoding " + std::to_string(static_cast<int>(Result.Encoding)) + ", title \"" + Result.Title + "\"\n";
    for (const TSearchHit& Hit : Result.Hits)
        Text += std::to_string(Hit.Line) + "/" + std::to_string(Hit.FileLine) + " at " + std::to_string(Hit.LinePosition) +
                "+" + std::to_string(Hit.Length) + " of " + std::to_string(Hit.LineSize) + ", excerpt " +
                std::to_string(Hit.Position) + " in \"" + std::string(Result.LineText(Hit)) + "\", UTF-16 " +
                std::to_string(Hit.Utf16Position) + "+" + std::to_string(Hit.Utf16Length) + "\n";
    return Text;
}

// The block search of Bytes, a file in memory.
TSearchFileResult InBlocks(std::string_view Bytes, const TQueryMatcher& Matcher, size_t Block)
{
    const int Fd = ::memfd_create("big.txt", MFD_CLOEXEC);
    const THandleGuard Guard(Fd);
    EXPECT_EQ(::write(Fd, Bytes.data(), Bytes.size()), static_cast<ssize_t>(Bytes.size()));
    TSearchFileResult Result;
    EXPECT_EQ(SearchFileInBlocks(Fd, Matcher, Result, Block), "");
    return Result;
}

std::string Repeated(std::string_view Part, size_t Times)
{
    std::string Text;
    Text.reserve(Part.size() * Times);
    for (size_t I = 0; I < Times; ++I)
        Text += Part;
    return Text;
}

// Lines of every length and line end, with and without hits, so that the
// blocks cut lines, line ends and hits at many places.
std::string ManyLines(std::string_view Hit, std::string_view LineEnd)
{
    std::string Text = "Network Working Group\r\nRequest for Comments: 9999\n\n   A Title Line  \r\n\n";
    for (size_t I = 0; I < 1500; ++I) {
        Text += std::string(I % 37, I % 2 == 0 ? 'x' : ' ');
        if (I % 7 == 3)
            Text += Hit;
        Text += I % 11 == 0 ? std::string_view("\r") : I % 5 == 0 ? std::string_view("\n") : LineEnd;
    }
    return Text;
}

// The block search finds the hits, lines, excerpts, places, encoding and
// title of the whole text's search, wherever the blocks cut the text.
TEST(StreamingSearch, FindsWhatTheWholeTextsSearchFinds)
{
    const std::string Ab = Repeated("ab", 40000);
    const std::string Zh = Repeated("\xD0\x96 ", 20000); // "Ж " in UTF-8
    struct TCase {
        const char* Name;
        std::string Bytes;
        TTextQuery Query;
    };
    const TCase Cases[] = {
        {"short lines", ManyLines("needle", "\r\n"), {u"NEEDLE", false, false}},
        {"short lines, whole words", ManyLines("needle xneedle needlex", "\n"), {u"needle", true, true}},
        {"a NUL byte inside hits and line ends", ManyLines(std::string("nee\0dle", 7), std::string("\r\0\n", 3)), {u"needle", true, false}},
        {"runs of NUL bytes",
         std::string(13, '\0') + ManyLines("nee" + std::string(21, '\0') + "dle", "\r" + std::string(9, '\0') + "\n"),
         {u"needle", true, false}},
        {"no line end at the end", ManyLines("needle", "\n") + "last needle", {u"needle", true, false}},
        {"a long line, hit at its end", "head\n\n" + Ab + "needle\n" + "next needle\n", {u"needle", false, false}},
        {"a long line, hit at its start", "needle" + Ab + "\r\nneedle", {u"needle", false, false}},
        {"a long line, whole word after near misses",
         Ab + Repeated("needlex ", 3000) + "needle " + Ab + "\n", {u"needle", false, true}},
        {"a long line without a hit", Ab + "\nneedle\n", {u"needle", false, false}},
        {"a long title line", "Header\n\n   " + Ab + " needle\n", {u"needle", false, false}},
        {"UTF-8 folding on a long line", "x\xC3\x9F\n" + Zh + "Stra\xC3\x9F" "e" + Zh + "\n", {u"STRASSE", false, false}},
        {"UTF-8 after a byte-order mark", "\xEF\xBB\xBFhead\n\n" + Zh + "\xD0\x96\xD0\xB6" + "\n", {u"жж", false, false}},
        {"Windows-1251", "x\xC6\n" + Repeated("\xC6 ", 30000) + "\xE6\xC6\n", {u"жж", false, false}},
        {"UTF-8 shown wrong late in the file", Zh + "\n" + Zh + "\xFF\xD0\x96\xD0\x96\n", {u"р", false, false}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const TQueryMatcher Matcher(Case.Query);
        const TSearchFileResult Expected = LineByLine(Case.Bytes, Matcher);
        ASSERT_FALSE(Expected.Hits.empty() && std::string_view(Case.Name) != "a long line without a hit");
        const std::string ExpectedText = Describe(Expected);
        // The least block, blocks a few bytes apart (so the cuts move), and one larger than the file.
        for (const size_t Block : {size_t(1), size_t(9001), size_t(9004), size_t(12011), size_t(1) << 20}) {
            SCOPED_TRACE(Block);
            EXPECT_EQ(Describe(InBlocks(Case.Bytes, Matcher, Block)), ExpectedText);
        }
    }
}

// A hit is found at every place of a long line, whatever block it falls in
// or across, and its excerpt is the whole search's.
TEST(StreamingSearch, AHitAnywhereOnALongLineIsFound)
{
    const std::string Ab = Repeated("ab", 6000);
    const TQueryMatcher Matcher(TTextQuery{u"needle", false, true});
    for (size_t At = 0; At <= Ab.size(); At += 5) {
        const std::string Bytes = Ab.substr(0, At) + " needle " + Ab.substr(At) + "\n";
        const TSearchFileResult Result = InBlocks(Bytes, Matcher, 1);
        ASSERT_EQ(Describe(Result), Describe(LineByLine(Bytes, Matcher))) << At;
    }
}

// A stopped search reads no further block (the result is dropped by the caller).
TEST(StreamingSearch, AStoppedSearchReadsNoFurther)
{
    const int Fd = ::memfd_create("big.txt", MFD_CLOEXEC);
    const THandleGuard Guard(Fd);
    const std::string Bytes = "needle\n" + Repeated("ab", 100000) + "\n";
    ASSERT_EQ(::write(Fd, Bytes.data(), Bytes.size()), static_cast<ssize_t>(Bytes.size()));
    const std::atomic<bool> Stopped{true};
    TSearchFileResult Result;
    EXPECT_EQ(SearchFileInBlocks(Fd, TQueryMatcher(TTextQuery{u"needle", false, false}), Result, 1, &Stopped), "");
    EXPECT_TRUE(Result.Hits.empty());
    EXPECT_EQ(::lseek(Fd, 0, SEEK_CUR), 0);
}

TEST(StreamingSearch, AnUnreadableFileGivesTheReason)
{
    TTempDir Dir;
    Dir.Write("d", "");
    // A directory opens but cannot be read.
    const int Fd = ::open(Dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const THandleGuard Guard(Fd);
    TSearchFileResult Result;
    EXPECT_EQ(SearchFileInBlocks(Fd, TQueryMatcher(TTextQuery{u"needle", false, false}), Result), "Is a directory");
    EXPECT_TRUE(Result.Hits.empty());
}

// In a directory search, a file above the whole-file limit is searched in
// blocks: its hit is a row like any other, and the search holds only its
// blocks, not the file.
TEST(StreamingSearch, ADirectorySearchFindsTheHitOfALargeFileInBoundedMemory)
{
    TTempDir Dir;
    const std::string Huge = Repeated("ab", 4 << 20) + "needle\n";
    Dir.Write("huge.txt", Huge);
    Dir.Write("small.txt", "a needle\n");
    TRFCTextSearch Search;
    constexpr size_t CBlock = size_t(64) << 10;
    Search.SetLargeFiles(size_t(1) << 20, CBlock);
    std::vector<TSearchFileResult> Found;
    Search.Start(
        Dir.Path(), {"huge.txt", "small.txt"}, TTextQuery{u"needle", false, false},
        [&](std::vector<TSearchFileResult>&& Results, size_t) {
            for (TSearchFileResult& Result : Results)
                Found.push_back(std::move(Result));
        },
        2);
    Search.Wait();
    ASSERT_EQ(Found.size(), 2u);
    EXPECT_EQ(Found[0].FileName, "huge.txt");
    EXPECT_EQ(Found[0].Error, "");
    ASSERT_EQ(Found[0].Hits.size(), 1u);
    const TSearchHit& Hit = Found[0].Hits[0];
    EXPECT_EQ(Hit.LinePosition, Huge.size() - 7);
    EXPECT_EQ(Hit.LineSize, Huge.size() - 1);
    EXPECT_TRUE(Hit.CutBefore());
    EXPECT_FALSE(Hit.CutAfter());
    EXPECT_EQ(Found[0].LineText(Hit).substr(Hit.Position), "needle");
    EXPECT_EQ(Found[1].Hits.size(), 1u);
    EXPECT_GE(Search.PeakHeldBytes(), BlockSearchBufferBytes(CBlock));
    EXPECT_LT(Search.PeakHeldBytes(), Huge.size() / 8);
}

} // namespace
