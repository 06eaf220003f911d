// The directory text search on the fixture folder tests/data/search and on
// temporary folders: what is a hit, both encodings, errors, order, stopping.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "document/DocumentLines.h"
#include "document/Normalisation.h"
#include "search/RFCTextSearch.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

const std::string CFixtures = std::string(LEXTANT_TEST_DATA) + "/search";
const std::vector<std::string> CFixtureFiles = {"paged.txt", "utf8.txt", "plain.txt"};

// Every result of a search as "FILE:LINE:POSITION" (hits) or "FILE:error".
std::vector<std::string> Found(const std::string& Directory, const std::vector<std::string>& Files,
                               const TTextQuery& Query, unsigned Threads = 0)
{
    std::vector<std::string> Rows;
    SearchRFCFiles(Directory, Files, Query,
                   [&](std::vector<TSearchFileResult>&& Results, size_t) {
                       for (const TSearchFileResult& Result : Results) {
                           if (Result.IsError())
                               Rows.push_back(Result.FileName + ":error");
                           for (const TSearchHit& Hit : Result.Hits)
                               Rows.push_back(Result.FileName + ":" + std::to_string(Hit.Line) + ":" +
                                              std::to_string(Hit.Position));
                       }
                   },
                   Threads);
    return Rows;
}

struct TQueryCase {
    std::u16string Text;
    bool MatchCase;
    bool WholeWord;
    std::vector<std::string> Expected;
};

TEST(RFCTextSearch, HitsOfQueriesInTheFixtureFolder)
{
    const TQueryCase Cases[] = {
        // Without Match case letters match in any case; the title on the first page is text.
        {u"widget", false, false, {"paged.txt:3:30", "paged.txt:7:7", "paged.txt:8:17", "utf8.txt:6:14"}},
        {u"Widget", true, false, {"paged.txt:3:30", "paged.txt:7:39"}},
        // Whole word: "_" and letters join a word, "-" does not.
        {u"count", false, true, {"paged.txt:8:24", "paged.txt:13:36"}},
        {u"count", false, false, {"paged.txt:7:45", "paged.txt:8:24", "paged.txt:13:36"}},
        // The page footer and the next page's header are not part of the document.
        {u"Page 1", false, false, {}},
        {u"RFC 9999", false, false, {}},
        {u"April 2026", false, false, {"paged.txt:1:61"}},
        // Cyrillic in Windows-1251 text, with and without Match case (Ё and ё too).
        {u"кириллица", false, false, {"paged.txt:9:9"}},
        {u"кириллица", true, false, {}},
        {u"КИРИЛЛИЦА", true, false, {"paged.txt:9:9"}},
        {u"ЁЛКА", false, true, {"paged.txt:9:23"}},
        // Cyrillic in UTF-8 text: offsets are bytes of the line.
        {u"привет", false, false, {"utf8.txt:4:3", "utf8.txt:5:3"}},
        {u"ПРИВЕТ", true, false, {"utf8.txt:5:3"}},
        {u"мир", false, true, {"utf8.txt:4:17", "utf8.txt:5:47"}},
        {u"мир", false, false, {"utf8.txt:4:17", "utf8.txt:5:27"}},
        // A character Windows-1251 cannot hold is found in UTF-8 text only.
        {u"Ωmega", true, false, {"utf8.txt:6:3"}},
        {u"greeting", false, false, {"utf8.txt:2:21", "utf8.txt:4:29", "plain.txt:4:6"}},
        {u"greeting", false, true, {"utf8.txt:4:29", "plain.txt:4:6"}},
        {u"nowhere at all", false, false, {}},
    };
    for (const TQueryCase& Case : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(Case.Text) + (Case.MatchCase ? " match case" : "") +
                     (Case.WholeWord ? " whole word" : ""));
        EXPECT_EQ(Found(CFixtures, CFixtureFiles, {Case.Text, Case.MatchCase, Case.WholeWord}), Case.Expected);
    }
}

TEST(RFCTextSearch, HitCarriesTheNormalisedLineAndItsEncoding)
{
    std::vector<TSearchFileResult> All;
    SearchRFCFiles(CFixtures, CFixtureFiles, {u"мир", false, true}, [&](std::vector<TSearchFileResult>&& Results, size_t) {
        for (TSearchFileResult& Result : Results)
            All.push_back(std::move(Result));
    });
    ASSERT_EQ(All.size(), 1u);
    EXPECT_EQ(All[0].Index, 1u);
    EXPECT_EQ(All[0].Encoding, TTextEncoding::teUtf8);
    ASSERT_EQ(All[0].Hits.size(), 2u);
    EXPECT_EQ(All[0].LineText(All[0].Hits[0]), "   Привет, мир: the greeting.");
    EXPECT_EQ(All[0].Hits[0].Length, 6u);
}

TEST(RFCTextSearch, EmptyOrBlankQuerySearchesNothing)
{
    for (const std::u16string Text : {u"", u"   ", u"\t \u00A0"}) {
        int Calls = 0;
        TRFCTextSearch Search;
        Search.Start(CFixtures, CFixtureFiles, {Text, false, false},
                     [&](std::vector<TSearchFileResult>&&, size_t) { ++Calls; });
        EXPECT_FALSE(Search.IsRunning());
        Search.Wait();
        EXPECT_EQ(Calls, 0);
    }
}

TEST(RFCTextSearch, UnreadableFilesAreErrorsAndTheSearchGoesOn)
{
    TTempDir Dir;
    fs::copy_file(CFixtures + "/plain.txt", Dir / "a.txt");
    fs::create_symlink(Dir / "missing", Dir / "b.txt");
    ASSERT_EQ(::mkfifo((Dir / "c.txt").c_str(), 0600), 0);
    fs::create_directory(Dir / "d.txt");
    fs::copy_file(CFixtures + "/plain.txt", Dir / "e.txt");

    std::vector<TSearchFileResult> All;
    SearchRFCFiles(Dir.Path(), {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}, {u"gadgets", false, false},
                   [&](std::vector<TSearchFileResult>&& Results, size_t) {
                       for (TSearchFileResult& Result : Results)
                           All.push_back(std::move(Result));
                   });
    ASSERT_EQ(All.size(), 5u);
    EXPECT_EQ(All[0].Hits.size(), 1u);
    EXPECT_EQ(All[1].Error, "Cannot read file \"" + (Dir / "b.txt") + "\". No such file or directory");
    EXPECT_EQ(All[2].Error, "Cannot read file \"" + (Dir / "c.txt") + "\". Not a regular file.");
    EXPECT_EQ(All[3].Error, "Cannot read file \"" + (Dir / "d.txt") + "\". Not a regular file.");
    EXPECT_EQ(All[4].FileName, "e.txt");
    EXPECT_EQ(All[4].Hits.size(), 1u);
    for (const TSearchFileResult& Result : All)
        EXPECT_TRUE(Result.Hits.empty() || Result.Error.empty());
}

// Files f0.txt .. f<Count-1>.txt, file I with I % Cycle lines "gadgets L"
// then "end" (file Long, if any, a 3,000-byte line instead), and at list
// place Missing a directory "missing.txt" that cannot be read.
std::vector<std::string> WriteGadgetFiles(TTempDir& Dir, int Count, int Cycle, size_t Missing, int Long = -1)
{
    std::vector<std::string> Files;
    for (int I = 0; I < Count; ++I) {
        const std::string Name = "f" + std::to_string(I) + ".txt";
        std::string Text;
        for (int L = 0; L < I % Cycle; ++L)
            Text += "gadgets " + std::to_string(L) + "\n";
        Dir.Write(Name, I == Long ? Text + std::string(3000, 'x') + "\n" : Text + "end\n");
        Files.push_back(Name);
    }
    fs::create_directory(Dir / "missing.txt");
    Files.insert(Files.begin() + static_cast<std::ptrdiff_t>(Missing), "missing.txt");
    return Files;
}

// A finisher sees each result with hits on its worker, before it is handed
// over, with all its hits; errors and files without hits never reach it,
// and what it leaves in the result is what the batches receive.
TEST(RFCTextSearch, FinisherTurnsEachResultWithHitsBeforeItIsHandedOver)
{
    TTempDir Dir;
    std::vector<std::string> Files = WriteGadgetFiles(Dir, 400, 5, 7);
    std::atomic<int> Finished{0};
    const auto Finish = [&](TSearchFileResult& Result) {
        ++Finished;
        EXPECT_TRUE(Result.Error.empty());
        Result.Formatted = Result.FileName + ":" + std::to_string(Result.Hits.size()) + ":" +
                           std::string(Result.LineText(Result.Hits.back()));
        Result.FormattedHits = Result.Hits.size();
        Result.Hits.clear();
    };
    std::vector<std::string> Rows;
    SearchRFCFiles(
        Dir.Path(), Files, {u"gadgets", false, false},
        [&](std::vector<TSearchFileResult>&& Results, size_t) {
            for (const TSearchFileResult& Result : Results) {
                EXPECT_TRUE(Result.Hits.empty());
                Rows.push_back(Result.IsError() ? Result.FileName + ":error" : Result.Formatted);
            }
        },
        4, Finish);
    std::vector<std::string> Expected;
    for (int I = 0; I < 400; ++I) {
        if (I == 7)
            Expected.push_back("missing.txt:error");
        if (I % 5 != 0)
            Expected.push_back("f" + std::to_string(I) + ".txt:" + std::to_string(I % 5) + ":gadgets " +
                               std::to_string(I % 5 - 1));
    }
    EXPECT_EQ(Finished.load(), 320);
    EXPECT_EQ(Rows, Expected);
}

// Files are opened in the directory opened once; a directory that cannot be
// opened leaves each file its own error by its whole path; without a
// directory the names are paths as they are.
TEST(RFCTextSearch, FilesOfADirectoryThatCannotBeOpenedOrOfNone)
{
    TTempDir Dir;
    Dir.Write("a.txt", "the gadgets\n");
    const std::string Missing = Dir / "missing";
    std::vector<std::string> Errors;
    SearchRFCFiles(Missing, {"a.txt", "b.txt"}, {u"gadgets", false, false},
                   [&](std::vector<TSearchFileResult>&& Results, size_t) {
                       for (const TSearchFileResult& Result : Results)
                           Errors.push_back(Result.Error);
                   });
    EXPECT_EQ(Errors, (std::vector<std::string>{
                          "Cannot read file \"" + Missing + "/a.txt\". No such file or directory",
                          "Cannot read file \"" + Missing + "/b.txt\". No such file or directory",
                      }));
    EXPECT_EQ(Found("", {Dir / "a.txt"}, {u"gadgets", false, false}), std::vector<std::string>{Dir / "a.txt" + ":0:4"});
}

TEST(RFCTextSearch, ResultsComeInListOrderWithGrowingProgress)
{
    TTempDir Dir;
    std::vector<std::string> Files;
    // Files of very different sizes, listed against name order, so workers finish out of order.
    for (int I = 0; I < 300; ++I) {
        const std::string Name = "f" + std::to_string(1000 - I) + ".txt";
        std::string Text(static_cast<size_t>((I % 7) * 20000), 'x');
        Text += "\nline " + std::to_string(I) + " holds the needle\n";
        Dir.Write(Name, Text);
        Files.push_back(Name);
    }
    for (const unsigned Threads : {1u, 8u}) {
        SCOPED_TRACE(Threads);
        std::vector<size_t> Indexes;
        std::vector<size_t> Progress;
        SearchRFCFiles(Dir.Path(), Files, {u"NEEDLE", false, true},
                       [&](std::vector<TSearchFileResult>&& Results, size_t Done) {
                           for (const TSearchFileResult& Result : Results) {
                               Indexes.push_back(Result.Index);
                               EXPECT_EQ(Result.FileName, Files[Result.Index]);
                               EXPECT_LT(Result.Index, Done);
                           }
                           Progress.push_back(Done);
                       },
                       Threads);
        ASSERT_EQ(Indexes.size(), Files.size());
        for (size_t I = 0; I < Indexes.size(); ++I)
            EXPECT_EQ(Indexes[I], I);
        ASSERT_FALSE(Progress.empty());
        EXPECT_TRUE(std::is_sorted(Progress.begin(), Progress.end()));
        EXPECT_EQ(Progress.back(), Files.size());
    }
}

TEST(RFCTextSearch, StopEndsTheSearchAndNoResultFollows)
{
    TTempDir Dir;
    std::vector<std::string> Files;
    for (int I = 0; I < 3000; ++I) {
        Files.push_back("f" + std::to_string(I) + ".txt");
        Dir.Write(Files.back(), "the needle\n");
    }
    std::mutex Mutex;
    std::condition_variable Changed;
    int Calls = 0;
    size_t FirstDone = 0;
    bool Stopping = false;
    TRFCTextSearch Search;
    Search.Start(Dir.Path(), Files, {u"needle", false, false}, [&](std::vector<TSearchFileResult>&&, size_t Done) {
        std::unique_lock<std::mutex> Lock(Mutex);
        if (++Calls == 1)
            FirstDone = Done;
        Changed.notify_all();
        // The receiver holds the first batch until the search is being
        // stopped, then lingers, so that Stop meets a running search however
        // fast the workers are.
        Changed.wait_for(Lock, std::chrono::seconds(10), [&] { return Stopping; });
        Lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    });
    {
        std::unique_lock<std::mutex> Lock(Mutex);
        Changed.wait(Lock, [&] { return Calls > 0; });
        Stopping = true;
    }
    Changed.notify_all();
    Search.Stop();
    EXPECT_FALSE(Search.IsRunning());
    int CallsAtStop = 0;
    {
        const std::lock_guard<std::mutex> Lock(Mutex);
        CallsAtStop = Calls;
        EXPECT_LT(FirstDone, Files.size());
        EXPECT_EQ(Calls, 1);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::lock_guard<std::mutex> Lock(Mutex);
    EXPECT_EQ(Calls, CallsAtStop);
}

// A receiver slower than the workers: while it holds the first batch, the
// workers stop taking files once a bounded amount of results waits for it
// (some megabytes), rather than holding the results of every file.
TEST(RFCTextSearch, ResultsWaitingForASlowReceiverStayBounded)
{
    TTempDir Dir;
    std::vector<std::string> Files;
    // Each file's result is more than a megabyte: many hit lines (a hit
    // keeps only an excerpt of a long line, so long lines would not do).
    std::string Text;
    for (int I = 0; I < 16384; ++I)
        Text += "needle xx\n";
    for (int I = 0; I < 60; ++I) {
        Files.push_back("f" + std::to_string(I) + ".txt");
        Dir.Write(Files.back(), Text);
    }
    std::vector<size_t> BatchSizes;
    SearchRFCFiles(Dir.Path(), Files, {u"needle", true, false},
                   [&](std::vector<TSearchFileResult>&& Results, size_t) {
                       BatchSizes.push_back(Results.size());
                       // Time for the workers to search every other file meanwhile.
                       if (BatchSizes.size() == 1)
                           std::this_thread::sleep_for(std::chrono::milliseconds(300));
                   },
                   8);
    ASSERT_GE(BatchSizes.size(), 2u);
    // At most 8 MB of results and one more per worker.
    EXPECT_LE(BatchSizes[1], 8u + 8u);
    size_t Total = 0;
    for (const size_t Size : BatchSizes)
        Total += Size;
    EXPECT_EQ(Total, Files.size());
}

TEST(RFCTextSearch, NewStartStopsTheRunningSearch)
{
    TTempDir Dir;
    std::vector<std::string> Files;
    for (int I = 0; I < 2000; ++I) {
        Files.push_back("f" + std::to_string(I) + ".txt");
        Dir.Write(Files.back(), "alpha beta\n");
    }
    std::mutex Mutex;
    size_t First = 0;
    std::vector<std::string> Second;
    TRFCTextSearch Search;
    Search.Start(Dir.Path(), Files, {u"alpha", true, false}, [&](std::vector<TSearchFileResult>&& Results, size_t) {
        const std::lock_guard<std::mutex> Lock(Mutex);
        First += Results.size();
    });
    Search.Start(Dir.Path(), Files, {u"beta", true, false}, [&](std::vector<TSearchFileResult>&& Results, size_t) {
        const std::lock_guard<std::mutex> Lock(Mutex);
        for (const TSearchFileResult& Result : Results)
            Second.emplace_back(Result.LineText(Result.Hits.at(0)).substr(Result.Hits.at(0).Position, Result.Hits.at(0).Length));
    });
    size_t FirstAtRestart = 0;
    {
        const std::lock_guard<std::mutex> Lock(Mutex);
        FirstAtRestart = First;
    }
    Search.Wait();
    EXPECT_EQ(First, FirstAtRestart);
    EXPECT_EQ(Second.size(), Files.size());
    EXPECT_EQ(std::count(Second.begin(), Second.end(), "beta"), static_cast<long>(Files.size()));
}

// A hit that NUL bytes split in the file is still found, as the line holds it.
TEST(RFCTextSearch, HitAcrossNulBytes)
{
    TTempDir Dir;
    Dir.Write("n.txt", std::string("first line\nspl\0\0it word\n", 25));
    EXPECT_EQ(Found(Dir.Path(), {"n.txt"}, {u"split", true, true}), std::vector<std::string>{"n.txt:1:0"});
}

// The hits of a document as the viewer's lines give them: every line of
// TDocumentLines after NormaliseDocument searched on its own, as "LINE:POSITION:LENGTH:TEXT".
std::vector<std::string> LineByLineHits(std::string_view Bytes, const TQueryMatcher& Matcher)
{
    TDocumentLines Lines;
    Lines.LoadFromBytes(Bytes);
    NormaliseDocument(Lines);
    std::vector<std::string> Hits;
    for (size_t I = 0; I < Lines.GetCount(); ++I) {
        const TLineMatch Match = Matcher.FindInLine(Lines[I], Lines.GetEncoding());
        if (Match.IsFound())
            Hits.push_back(std::to_string(I) + ":" + std::to_string(Match.Position) + ":" +
                           std::to_string(Match.Length) + ":" + Lines[I]);
    }
    return Hits;
}

// The same from the search of the whole document: the hit's place in its
// line, and the line where the excerpt is the whole line (else the excerpt
// is checked to be the part of the line it says it is, by LineByLineHits'
// text, and "..." stands for the line).
std::vector<std::string> DocumentHits(std::string_view Bytes, const TQueryMatcher& Matcher)
{
    TSearchFileResult Result;
    SearchDocumentBytes(Bytes, Matcher, Result);
    TDocumentLines Lines;
    Lines.LoadFromBytes(Bytes);
    NormaliseDocument(Lines);
    std::vector<std::string> Hits;
    for (const TSearchHit& Hit : Result.Hits) {
        std::string Text(Result.LineText(Hit));
        if (Hit.CutBefore() || Hit.CutAfter()) {
            EXPECT_LE(Hit.TextSize, CMaxExcerptBytes);
            EXPECT_EQ(Text, Lines[Hit.Line].substr(Hit.LinePosition - Hit.Position, Hit.TextSize));
            Text = Lines[Hit.Line];
        }
        EXPECT_EQ(Hit.LineSize, Lines[Hit.Line].size());
        Hits.push_back(std::to_string(Hit.Line) + ":" + std::to_string(Hit.LinePosition) + ":" +
                       std::to_string(Hit.Length) + ":" + Text);
    }
    return Hits;
}

const TTextQuery COracleQueries[] = {
    {u"the", true, false},
    {u"THE", false, false},
    {u"the", false, true},
    {u"Page", false, true},
    {u"RFC", true, false},
    {u"e", true, false},
    {u"ü", false, false},
    {u"ПРИВЕТ", false, false},
    {u"кириллица", false, true},
    // Never in a line: its bytes may stand across a line break in the file.
    {u"the\nthe", true, false},
    {u".\n", true, false},
};

// The search places the hits of every sample file on the lines the viewer
// shows, as a line-by-line search of those lines finds them.
TEST(RFCTextSearch, HitsAreThoseOfTheViewersLinesOnEverySampleFile)
{
    std::vector<fs::path> Files;
    for (const auto& Entry : fs::directory_iterator(LEXTANT_SAMPLE_RFCS))
        if (Entry.is_regular_file())
            Files.push_back(Entry.path());
    for (const auto& Entry : fs::recursive_directory_iterator(LEXTANT_TEST_DATA))
        if (Entry.is_regular_file() && Entry.path().extension() == ".txt")
            Files.push_back(Entry.path());
    ASSERT_GT(Files.size(), 40u);
    for (const TTextQuery& Query : COracleQueries) {
        const TQueryMatcher Matcher(Query);
        SCOPED_TRACE(Utf16ToUtf8(Query.Text) + (Query.MatchCase ? " match case" : "") +
                     (Query.WholeWord ? " whole word" : ""));
        for (const fs::path& Path : Files) {
            SCOPED_TRACE(Path.filename().string());
            std::ifstream In(Path, std::ios::binary);
            std::string Bytes(std::istreambuf_iterator<char>(In), {});
            EXPECT_EQ(DocumentHits(Bytes, Matcher), LineByLineHits(Bytes, Matcher));
            // NUL bytes in the file: the lines are views of a copy without them.
            Bytes.insert(Bytes.size() / 2, std::string(3, '\0'));
            EXPECT_EQ(DocumentHits(Bytes, Matcher), LineByLineHits(Bytes, Matcher)) << "with NUL bytes";
        }
    }
}

// The hit lines written right from a document's hits are those written
// from the records of them, with and without file lines: on every sample
// file and on documents with page furniture, every kind of line end, a
// byte-order mark, NUL bytes, Windows-1251 text and long lines cut around
// their hits (UTF-8 characters at the cuts).
TEST(RFCTextSearch, HitLinesWrittenFromTheHitsAreThoseOfTheRecords)
{
    const std::string Page = "text\n\nAuthor                  [Page 1]\n\f\nRFC 1   Title   May 1990\n\n";
    std::vector<std::pair<std::string, std::string>> Documents = {
        {"furniture", "a Page\n" + Page + "Page one\n" + Page + "the end\n"},
        {"CR LF", "the first\r\n\r\nthe second\r\n" + Page + "the third\r\n"},
        {"lone CR", "the first\r\rthe second\rxx\n\rthe third"},
        {"BOM", "\xEF\xBB\xBFthe \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\n\xD0\x9F\xD0\xA0\xD0\x98\n"},
        {"NUL bytes", std::string("the\0 fi\0rst\n\nthe\0\0 second\n", 26)},
        {"Windows-1251", "the \xCF\xF0\xE8\xE2\xE5\xF2 \xEF\xF0\xE8\xE2\xE5\xF2\nthe\n"},
        {"long ASCII line", std::string(1000, 'x') + " the " + std::string(1000, 'y') + "\nthe " +
                                std::string(500, 'z') + "\n" + std::string(600, 'w') + " the\n"},
        {"long UTF-8 line", "\xC3\xBC" + std::string(33, 'a') + "\xC3\xBC the " + std::string(300, 'b') + "\xE2\x82\xAC" +
                                std::string(40, 'c') + "\n" + std::string(10, ' ') + "the \xF0\x9F\x98\x80" +
                                std::string(400, 'd') + "\n"},
    };
    for (const auto& Entry : fs::directory_iterator(LEXTANT_SAMPLE_RFCS))
        if (Entry.is_regular_file()) {
            std::ifstream In(Entry.path(), std::ios::binary);
            Documents.emplace_back(Entry.path().filename().string(), std::string(std::istreambuf_iterator<char>(In), {}));
        }
    ASSERT_GT(Documents.size(), 40u);
    std::vector<TTextQuery> Queries(std::begin(COracleQueries), std::end(COracleQueries));
    Queries.push_back({u"\u00FC", true, false});
    Queries.push_back({u"\u043F\u0440\u0438\u0432\u0435\u0442", false, true});
    for (const TTextQuery& Query : Queries) {
        const TQueryMatcher Matcher(Query);
        SCOPED_TRACE(Utf16ToUtf8(Query.Text) + (Query.MatchCase ? " match case" : "") +
                     (Query.WholeWord ? " whole word" : ""));
        TDocumentSearchLists Lists;
        for (const auto& [Name, Bytes] : Documents) {
            SCOPED_TRACE(Name);
            TSearchFileResult Result;
            Result.FileName = Name;
            SearchDocumentBytes(Bytes, Matcher, Result);
            const TDocumentHits Hits = FindDocumentHits(Bytes, Matcher, Lists);
            EXPECT_EQ(Hits.Matches.size(), Result.Hits.size());
            EXPECT_EQ(Hits.Encoding, Result.Encoding);
            for (const bool FileLines : {false, true}) {
                std::string FromRecords = "kept\n";
                std::string FromHits = FromRecords;
                AppendHitLines(Result, FileLines, FromRecords);
                AppendHitLines(Name, Hits, FileLines, FromHits);
                EXPECT_EQ(FromHits, FromRecords) << (FileLines ? "file lines" : "lines");
            }
        }
    }
}

// A writer gets each document read whole with hits on its worker, instead
// of its records, with its name and encoding; what it leaves is what the
// batches get, in list order. A file searched in blocks gets its records
// and the finisher; errors and files without hits reach neither.
TEST(RFCTextSearch, WriterTakesTheHitsOfEachDocumentReadWhole)
{
    TTempDir Dir;
    std::vector<std::string> Files = WriteGadgetFiles(Dir, 300, 4, 9, 150);
    std::atomic<int> Written{0};
    std::atomic<int> Finished{0};
    TRFCTextSearch Search;
    // Only f150.txt is larger than this: it is searched in blocks.
    Search.SetLargeFiles(2000, 1024);
    Search.SetWriter([&](const TDocumentHits& Hits, TSearchFileResult& Result) {
        ++Written;
        EXPECT_TRUE(Result.Hits.empty());
        EXPECT_TRUE(Result.Error.empty());
        EXPECT_EQ(Result.FileName, Files[Result.Index]);
        EXPECT_EQ(Result.Encoding, TTextEncoding::teAnsi);
        AppendHitLines(Result.FileName, Hits, false, Result.Formatted);
        Result.FormattedHits = Hits.Matches.size();
    });
    Search.SetFinisher([&](TSearchFileResult& Result) {
        ++Finished;
        EXPECT_EQ(Result.FileName, "f150.txt");
        AppendHitLines(Result, false, Result.Formatted);
        Result.FormattedHits = Result.Hits.size();
        Result.Hits.clear();
    });
    std::vector<std::string> Rows;
    Search.Start(Dir.Path(), Files, {u"gadgets", false, false}, [&](std::vector<TSearchFileResult>&& Results, size_t) {
        for (const TSearchFileResult& Result : Results) {
            EXPECT_TRUE(Result.Hits.empty());
            EXPECT_TRUE(Result.IsError() || Result.FormattedHits > 0);
            Rows.push_back(Result.IsError() ? Result.FileName + ":error\n" : Result.Formatted);
        }
    }, 4);
    Search.Wait();
    std::vector<std::string> Expected;
    for (int I = 0; I < 300; ++I) {
        if (I == 9)
            Expected.push_back("missing.txt:error\n");
        std::string Lines;
        for (int L = 0; L < I % 4; ++L)
            Lines += "f" + std::to_string(I) + ".txt:" + std::to_string(L + 1) + ":gadgets " + std::to_string(L) + "\n";
        if (!Lines.empty())
            Expected.push_back(Lines);
    }
    EXPECT_EQ(Written.load(), 224);
    EXPECT_EQ(Finished.load(), 1);
    EXPECT_EQ(Rows, Expected);
}

// The check made while a folder is listed tells a file hit-free only when
// the search gives no result for it (no hit, no error), on files where the
// query's bytes are split by NUL bytes, folded, behind a byte-order mark,
// in Windows-1251, in removed page furniture or nowhere, and on files that
// cannot be read or are far larger than an RFC; files where the query
// cannot lie are found hit-free.
TEST(RFCTextSearch, PreCheckTellsHitFreeOnlyFilesWithoutResult)
{
    TTempDir Dir;
    const std::string Page = "text\n\nAuthor                  [Page 1]\n\f\nRFC 1   Title   May 1990\n\n";
    const std::vector<std::pair<std::string, std::string>> Files = {
        {"plain.txt", "nothing to see here\n"},
        {"empty.txt", ""},
        {"hit.txt", "a Straße and a gadget\r\n"},
        {"nul.txt", std::string("spl\0\0it gad\0get\n", 16)},
        {"bom.txt", "\xEF\xBB\xBFJ\xC3\xB8rgensen, STRASSE\n"},
        {"cp1251.txt", "\xCF\xF0\xE8\xE2\xE5\xF2 gadget\xA0" "box\n"},
        {"furniture.txt", Page + "more text\n"},
        {"upper.txt", "GADGET " + std::string(300000, 'x') + "\n"},
        {"late.txt", std::string(400000, 'y') + " gadget\n"},
        {"large.txt", std::string(9 << 20, 'z')},
    };
    std::vector<std::string> Names;
    for (const auto& [Name, Bytes] : Files) {
        Dir.Write(Name, Bytes);
        Names.push_back(Name);
    }
    fs::create_directory(Dir / "folder.txt");
    ASSERT_EQ(::mkfifo((Dir / "fifo.txt").c_str(), 0600), 0);
    Names.push_back("folder.txt");
    Names.push_back("fifo.txt");
    const TTextQuery Queries[] = {
        {u"gadget", true, false},  {u"GADGET", false, false}, {u"split", true, false},
        {u"strasse", false, false}, {u"J\u00D8RGENSEN", false, false}, {u"\u043F\u0440\u0438\u0432\u0435\u0442", false, false},
        {u"gadget box", true, false}, {u"Page", true, true}, {u"zzz", true, false}, {u"absent", false, false},
    };
    for (const TTextQuery& Query : Queries) {
        SCOPED_TRACE(Utf16ToUtf8(Query.Text));
        std::set<std::string> HitFree;
        {
            TNoHitPreCheck Check(Dir.Path(), Query, 3);
            // Given in two steps, as a listing gives them.
            Check.Add(std::span<const std::string>(Names).first(5));
            Check.Add(std::span<const std::string>(Names).subspan(5));
            for (std::string& Name : Check.Finish(true))
                EXPECT_TRUE(HitFree.insert(std::move(Name)).second);
        }
        std::set<std::string> WithResult;
        SearchRFCFiles(Dir.Path(), Names, Query, [&](std::vector<TSearchFileResult>&& Results, size_t) {
            for (const TSearchFileResult& Result : Results)
                WithResult.insert(Result.FileName);
        });
        for (const std::string& Name : HitFree)
            EXPECT_EQ(WithResult.count(Name), 0u) << Name;
        EXPECT_EQ(HitFree.count("plain.txt"), 1u);
        EXPECT_EQ(HitFree.count("empty.txt"), 1u);
        for (const char* Unknown : {"folder.txt", "fifo.txt", "large.txt"})
            EXPECT_EQ(HitFree.count(Unknown), 0u) << Unknown;
    }
    // A blank query checks nothing; Finish without names gives none, and
    // Finish at once leaves names not come to unchecked.
    TNoHitPreCheck Blank(Dir.Path(), {u"  ", true, false});
    Blank.Add(Names);
    EXPECT_TRUE(Blank.Finish(true).empty());
    TNoHitPreCheck Idle(Dir.Path(), {u"gadget", true, false}, 2);
    EXPECT_TRUE(Idle.Finish().empty());
    const std::vector<std::string> Many(200000, "plain.txt");
    TNoHitPreCheck Stopped(Dir.Path(), {u"gadget", true, false}, 2);
    Stopped.Add(Many);
    EXPECT_LT(Stopped.Finish().size(), Many.size());
}

// Places where a search of the whole text meets line breaks, removed page
// furniture and hits that fail the whole-word rule.
TEST(RFCTextSearch, HitsAtTheEdgesOfLines)
{
    struct TRow {
        const char* Name;
        std::string Bytes;
        TTextQuery Query;
    };
    const std::string Page = "text\n\nAuthor                  [Page 1]\n\f\nRFC 1   Title   May 1990\n\n";
    const TRow Rows[] = {
        {"hit at the end of the last line", "a\nxx the", {u"the", true, false}},
        {"hit across a line break", "at\nhe\nthe", {u"the", true, false}},
        {"hit across a CR LF", "xt\r\nhe\r\n", {u"the", true, false}},
        {"the query's bytes span a line break", "the\nthe\n", {u"the\nthe", true, false}},
        {"hits in removed furniture only", Page + "more text\n", {u"Page", true, false}},
        {"hit right after removed furniture", Page + "Page one\n", {u"Page", true, false}},
        {"hit in the line before the furniture", "a Page\n" + Page, {u"page", false, false}},
        {"whole word fails, a later hit on the line counts", "count_x count\n", {u"count", true, true}},
        {"whole word fails at the line's end, next line holds it", "xcount\ncount\n", {u"count", true, true}},
        {"case folded hits in UTF-8", "Привет\nпривет ПРИВЕТ\n", {u"привет", false, false}},
        {"empty lines and blank runs", "\n\n\nthe\n\n\n\nthe\n", {u"the", true, false}},
    };
    for (const TRow& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        const TQueryMatcher Matcher(Row.Query);
        EXPECT_EQ(DocumentHits(Row.Bytes, Matcher), LineByLineHits(Row.Bytes, Matcher));
    }
}

// A text of Size bytes of filler lines with Hit written over it at Offset
// (NUL bytes in Hit too), and NUL bytes at each of the positions of Nuls.
std::string FillerWithHit(size_t Size, size_t Offset, std::string_view Hit, const std::vector<size_t>& Nuls = {})
{
    std::string Text;
    while (Text.size() < Size)
        Text += "filler line of plain words without the looked-for one " + std::to_string(Text.size() % 997) + "\n";
    Text.resize(Size);
    Text.replace(Offset, Hit.size(), Hit);
    for (const size_t At : Nuls)
        Text[At] = '\0';
    return Text;
}

// Where the line split puts the first occurrence of Wanted (lower case) in
// Bytes read regardless of case: "FILE:LINE:POSITION", or nothing.
std::vector<std::string> PlainHit(const std::string& File, std::string Bytes, std::string_view Wanted)
{
    std::erase(Bytes, '\0');
    for (char& C : Bytes)
        C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
    const size_t At = Bytes.find(Wanted);
    if (At == std::string::npos)
        return {};
    const size_t LineStart = Bytes.rfind('\n', At) == std::string::npos ? 0 : Bytes.rfind('\n', At) + 1;
    const auto Line = std::count(Bytes.begin(), Bytes.begin() + static_cast<long>(At), '\n');
    return {File + ":" + std::to_string(Line) + ":" + std::to_string(At - LineStart)};
}

// Files are read and tested piece by piece: hits at and across the ends of
// pieces, in files shorter and longer than a piece, with NUL bytes inside
// hits and elsewhere, are found as in a file tested whole.
TEST(RFCTextSearch, HitsWhereverThePiecesOfAReadEnd)
{
    const size_t P = CReadPieceBytes;
    const std::string Long(300, 'q'); // far longer than the few bytes a piece's test shares with the next
    struct TPieceCase {
        const char* Name;
        size_t Size;
        size_t Offset;
        std::string Hit;
        std::vector<size_t> Nuls;
        std::u16string Query;
        bool MatchCase;
    };
    const TPieceCase Cases[] = {
        {"short file", 5000, 1000, "Content-Length", {}, u"Content-Length", true},
        {"short file, other case", 5000, 1000, "KEEPALIVE", {}, u"keepalive", false},
        {"at the start of a long file", 3 * P, 0, "Content-Length", {}, u"Content-Length", true},
        {"ending a piece", 3 * P, P - 14, "Content-Length", {}, u"Content-Length", true},
        {"across a piece's end", 3 * P, P - 5, "Content-Length", {}, u"Content-Length", true},
        {"across a piece's end, other case", 3 * P, 2 * P - 4, "KeepAlive", {}, u"keepalive", false},
        {"starting a piece", 3 * P, P, "Content-Length", {}, u"Content-Length", true},
        {"a long hit across two pieces' ends", 3 * P, P - 100, Long, {}, std::u16string(300, u'q'), true},
        {"at the end of a long file", 2 * P + 7, 2 * P - 7, "Content-Length", {}, u"Content-Length", true},
        {"file of one piece", P, P - 14, "Content-Length", {}, u"Content-Length", true},
        {"file a byte over a piece", P + 1, P - 13, "Content-Length", {}, u"Content-Length", true},
        {"no hit in a long file", 3 * P, 0, "", {}, u"Content-Length", true},
        {"a part of the hit before a piece's end", 3 * P, P - 7, "Content", {}, u"Content-Length", true},
        // NUL bytes are not part of the text, wherever the pieces end.
        {"NULs inside a hit in a later piece", 3 * P, 2 * P + 50, std::string("Conte\0\0nt-Length", 16), {},
         u"Content-Length", true},
        {"NULs inside a hit across a piece's end", 3 * P, P - 8, std::string("Content\0\0\0-Length", 17), {},
         u"Content-Length", true},
        {"NULs early, the hit in a later piece", 3 * P, 2 * P + 9, "KeepAlive", {10, 11, 12}, u"keepalive", false},
        {"NULs early, no hit", 3 * P, 0, "", {10, P + 3}, u"keepalive", false},
        {"a NUL in the last bytes, inside the hit", 2 * P + 7, 2 * P - 8, std::string("Content-Lengt\0h", 15), {},
         u"Content-Length", true},
        {"a NUL in the first bytes, inside the hit", 5000, 0, std::string("C\0ontent-Length", 15), {},
         u"Content-Length", true},
    };
    TTempDir Dir;
    for (const TPieceCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const std::string Bytes = FillerWithHit(Case.Size, Case.Offset, Case.Hit, Case.Nuls);
        Dir.Write("p.txt", Bytes);
        std::string Wanted = Utf16ToUtf8(Case.Query);
        for (char& C : Wanted)
            C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
        const std::vector<std::string> Expected = PlainHit("p.txt", Bytes, Wanted);
        EXPECT_EQ(Expected.empty(), Case.Hit.empty() || Case.Hit == "Content");
        for (const unsigned Threads : {1u, 4u})
            EXPECT_EQ(Found(Dir.Path(), {"p.txt"}, {Case.Query, Case.MatchCase, false}, Threads), Expected);
    }
}

// The excerpt of a line around its hit: the whole of a short line, else at
// most CMaxExcerptBytes starting at most CExcerptLead before the hit (also
// near the line's end, so that the hit shows at the row's start), never
// inside a UTF-8 character.
TEST(RFCTextSearch, AHitsExcerptIsBoundedAroundTheHit)
{
    const std::string Long(1000, 'x');
    const std::string Cyrillic = [] {
        std::string Text;
        for (int I = 0; I < 400; ++I)
            Text += "\xD0\x96"; // Ж, two bytes
        return Text;
    }();
    struct TRow {
        const char* Name;
        std::string_view Line;
        size_t Position;
        TTextEncoding Encoding;
        TExcerptRange Expected;
    };
    const TRow Rows[] = {
        {"short line: whole", std::string_view(Long).substr(0, CMaxExcerptBytes), 300, TTextEncoding::teAnsi,
         {0, CMaxExcerptBytes}},
        {"hit near the start", Long, 30, TTextEncoding::teAnsi, {0, CMaxExcerptBytes}},
        {"hit in the middle", Long, 500, TTextEncoding::teAnsi, {500 - CExcerptLead, CMaxExcerptBytes}},
        {"hit near the end", Long, 990, TTextEncoding::teAnsi, {990 - CExcerptLead, 10 + CExcerptLead}},
        // 469 would start in a character: the excerpt starts after it, and
        // its end (789) would cut one too.
        {"UTF-8 boundaries", Cyrillic, 501 - 0, TTextEncoding::teUtf8, {470, 318}},
        {"the same bytes as Windows-1251", Cyrillic, 501, TTextEncoding::teAnsi, {469, CMaxExcerptBytes}},
    };
    for (const TRow& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        const TExcerptRange Got = HitExcerpt(Row.Line, Row.Position, Row.Encoding);
        EXPECT_EQ(Got.Start, Row.Expected.Start);
        EXPECT_EQ(Got.Size, Row.Expected.Size);
    }
    EXPECT_EQ(Utf16Units(Cyrillic, TTextEncoding::teUtf8), 400u);
    EXPECT_EQ(Utf16Units("a\xF0\x9F\x98\x80z", TTextEncoding::teUtf8), 4u); // a, a surrogate pair, z
    EXPECT_EQ(Utf16Units(Cyrillic, TTextEncoding::teAnsi), 800u);
}

// A hit on a line of many megabytes keeps only its excerpt, marked as cut,
// and where the hit is in the whole line.
TEST(RFCTextSearch, AHitOnAHugeLineKeepsAnExcerpt)
{
    std::string Ab;
    for (int I = 0; I < (8 << 20); ++I)
        Ab += "ab";
    struct TRow {
        const char* Name;
        std::string Bytes;
        size_t LinePosition;
        bool CutBefore;
        bool CutAfter;
        size_t Utf16Position;
    };
    const TRow Rows[] = {
        {"at the end", Ab + "needle\n", Ab.size(), true, false, Ab.size()},
        {"at the start", "needle" + Ab + "\n", 0, false, true, 0},
        {"in the middle", Ab + "needle" + Ab, Ab.size(), true, true, Ab.size()},
        {"after UTF-8 text", "\xD0\x96" + Ab + "needle", Ab.size() + 2, true, false, Ab.size() + 1},
    };
    const TQueryMatcher Matcher(TTextQuery{u"NEEDLE", false, false});
    for (const TRow& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        TSearchFileResult Result;
        SearchDocumentBytes(Row.Bytes, Matcher, Result);
        ASSERT_EQ(Result.Hits.size(), 1u);
        const TSearchHit& Hit = Result.Hits[0];
        EXPECT_EQ(Hit.Line, 0u);
        EXPECT_EQ(Hit.LinePosition, Row.LinePosition);
        EXPECT_EQ(Hit.CutBefore(), Row.CutBefore);
        EXPECT_EQ(Hit.CutAfter(), Row.CutAfter);
        EXPECT_EQ(Hit.Utf16Position, Row.Utf16Position);
        EXPECT_EQ(Hit.Utf16Length, 6u);
        EXPECT_LE(Hit.TextSize, CMaxExcerptBytes);
        EXPECT_LE(Result.HitText.capacity(), 2 * CMaxExcerptBytes);
        EXPECT_EQ(Result.LineText(Hit).substr(Hit.Position, Hit.Length), "needle");
    }
}

// A hit's file line counts every line end before it (LF, CR LF, a lone CR)
// in long runs of lines of every length, as the straightforward count does.
TEST(RFCTextSearch, FileLinesCountTheLineEndsOfLongRuns)
{
    const char* const Ends[] = {"\n", "\r\n", "\r", "\n\n\r"};
    for (size_t Kind = 0; Kind < std::size(Ends); ++Kind) {
        SCOPED_TRACE(Kind);
        std::string Bytes;
        std::vector<size_t> HitStarts;
        for (int Line = 0; Line < 400; ++Line) {
            const bool Hit = Line % 37 == 5;
            if (Hit)
                HitStarts.push_back(Bytes.size());
            Bytes += std::string(static_cast<size_t>(Line % 23), 'x') + (Hit ? " needle" : "");
            // Mostly the kind's ends, now and then another one.
            Bytes += Line % 11 == 3 ? Ends[(Kind + 1) % std::size(Ends)] : Ends[Kind];
            // Once a run of line ends longer than 4,080 bytes between two hits.
            if (Line == 200)
                Bytes += std::string(5000, '\n') + std::string(4100, 'y') + Ends[Kind];
        }
        std::vector<size_t> Expected;
        for (const size_t Start : HitStarts) {
            size_t FileLine = 0;
            for (size_t I = 0; I < Start; ++I)
                FileLine += Bytes[I] == '\n' || (Bytes[I] == '\r' && (I + 1 >= Bytes.size() || Bytes[I + 1] != '\n'));
            Expected.push_back(FileLine);
        }
        const TQueryMatcher Matcher(TTextQuery{u"needle", true, false});
        TSearchFileResult Result;
        SearchDocumentBytes(Bytes, Matcher, Result);
        ASSERT_EQ(Result.Hits.size(), Expected.size());
        for (size_t I = 0; I < Expected.size(); ++I)
            EXPECT_EQ(Result.Hits[I].FileLine, Expected[I]) << I;
    }
}

// Files far larger than any RFC are held by one worker at a time, so that a
// search of several such files needs the memory of one; a file larger than
// the search reads whole is searched in blocks and held by none.
// Files longer than an ordinary RFC are read into buffers the workers share
// (few, so that workers wait for them): every file, short or long, read
// after one of another length, keeps its own hits, with and without a
// writer (and workers with tables of open files of their own, as rfcdump
// runs them), in list order, and no file stays open.
TEST(RFCTextSearch, LongFilesKeepTheirHitsWhereverTheyAreRead)
{
    TTempDir Dir;
    std::vector<std::string> Names;
    const size_t Sizes[] = {300 << 10, 1 << 10, 1200 << 10, (256 << 10) - 1, 256 << 10, (256 << 10) + 1,
                            700 << 10, 90 << 10, 2 << 20, 260 << 10, 5 << 10, 1000 << 10};
    for (int Copy = 0; Copy < 4; ++Copy)
        for (size_t I = 0; I < std::size(Sizes); ++I) {
            // Lines of the file's own text, the query in some of them (more
            // in a shorter file), a page end with its furniture now and then.
            const std::string Tag = std::to_string(Copy) + "-" + std::to_string(I);
            std::string Text;
            for (size_t Line = 0; Text.size() < Sizes[I]; ++Line) {
                if (Line % 50 == 49)
                    Text += "\fRFC " + Tag + "    Page " + std::to_string(Line / 50) + "\r\n";
                Text += "line " + std::to_string(Line) + " of " + Tag;
                if ((Line * 7 + I + Copy) % (3 + I) == 0)
                    Text += " a needle " + std::to_string(Line);
                Text += Line % 2 == 0 ? "\n" : "\r\n";
            }
            Text.resize(Sizes[I]);
            Names.push_back("f" + Tag + ".txt");
            Dir.Write(Names.back(), Text);
        }
    const TTextQuery Query{u"needle", true, false};
    std::vector<std::string> Expected;
    for (const std::string& Name : Names) {
        std::string Bytes;
        ASSERT_EQ(ReadSearchFile(Dir / Name, Bytes), "");
        TSearchFileResult Result;
        Result.FileName = Name;
        SearchDocumentBytes(Bytes, TQueryMatcher(Query), Result);
        std::string Lines;
        AppendHitLines(Result, false, Lines);
        if (!Lines.empty())
            Expected.push_back(Lines);
    }
    ASSERT_GE(Expected.size(), Names.size() - 8);
    for (const bool Writer : {false, true}) {
        SCOPED_TRACE(Writer ? "writer" : "records");
        const auto OpenFiles = [] {
            return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
        };
        const auto OpenBefore = OpenFiles();
        TRFCTextSearch Search;
        Search.SetOwnFileTables(Writer);
        if (Writer)
            Search.SetWriter([](const TDocumentHits& Hits, TSearchFileResult& Result) {
                AppendHitLines(Result.FileName, Hits, false, Result.Formatted);
                Result.FormattedHits = Hits.Matches.size();
            });
        std::vector<std::string> Rows;
        Search.Start(Dir.Path(), Names, Query, [&](std::vector<TSearchFileResult>&& Results, size_t) {
            for (const TSearchFileResult& Result : Results) {
                std::string Lines = Result.IsError() ? Result.FileName + ":error\n" : Result.Formatted;
                if (!Writer)
                    AppendHitLines(Result, false, Lines);
                Rows.push_back(Lines);
            }
        }, 8);
        Search.Wait();
        EXPECT_EQ(Rows, Expected);
        EXPECT_EQ(OpenFiles(), OpenBefore);
    }
}

TEST(RFCTextSearch, LargeFilesAreHeldOneAtATime)
{
    TTempDir Dir;
    const std::string Line = std::string(12 << 20, 'a') + " needle\n";
    std::vector<std::string> Names;
    for (int I = 0; I < 8; ++I) {
        Names.push_back("big" + std::to_string(I) + ".txt");
        Dir.Write(Names.back(), Line);
    }
    Names.push_back("small.txt");
    Dir.Write(Names.back(), "a needle\n");
    // A file larger than a search reads whole (sparse: it takes no room,
    // and its NUL bytes are no text), its hit at the end.
    Names.push_back("huge.txt");
    Dir.Write(Names.back(), "");
    fs::resize_file(Dir / Names.back(), CMaxSearchFileBytes + 1);
    std::ofstream(Dir / Names.back(), std::ios::binary | std::ios::app) << "a needle\n";
    TRFCTextSearch Search;
    size_t Hits = 0;
    std::vector<std::string> Errors;
    Search.Start(
        Dir.Path(), Names, TTextQuery{u"needle", true, false},
        [&](std::vector<TSearchFileResult>&& Results, size_t) {
            for (const TSearchFileResult& Result : Results) {
                Hits += Result.Hits.size();
                if (Result.IsError())
                    Errors.push_back(Result.Error);
            }
        },
        8);
    Search.Wait();
    EXPECT_EQ(Hits, 10u);
    EXPECT_EQ(Errors, std::vector<std::string>{});
    EXPECT_GE(Search.PeakHeldBytes(), Line.size());
    EXPECT_LT(Search.PeakHeldBytes(), Line.size() + (size_t(16) << 20));
}

// A document's title line is the first line with text after its header
// block, as an RFC sets its title below the header's columns.
TEST(RFCTextSearch, TheTitleLineFollowsTheHeaderBlock)
{
    const auto TitleOf = [](std::string_view Bytes) {
        TDocumentLines Lines;
        Lines.LoadFromBytes(Bytes);
        NormaliseDocument(Lines);
        const std::vector<std::string_view> Views(Lines.Lines().begin(), Lines.Lines().end());
        return std::string(DocumentTitleLine(Views, Lines.GetEncoding()));
    };
    const auto RfcTitle = [&](const char* Name) {
        std::ifstream In(std::string(LEXTANT_SAMPLE_RFCS) + "/" + Name, std::ios::binary);
        return TitleOf(std::string(std::istreambuf_iterator<char>(In), {}));
    };
    EXPECT_EQ(RfcTitle("rfc9110.txt"), "HTTP Semantics"); // after a byte-order mark and blank lines
    EXPECT_EQ(RfcTitle("rfc1149.txt"), "A Standard for the Transmission of IP Datagrams on Avian Carriers");
    EXPECT_EQ(RfcTitle("rfc791.txt"), "INTERNET PROTOCOL");
    EXPECT_EQ(RfcTitle("rfc2616.txt"), "Hypertext Transfer Protocol -- HTTP/1.1");

    struct TRow {
        const char* Name;
        std::string Bytes;
        std::string Expected;
    };
    const std::string LongTitle = std::string(199, 'x') + "\xD0\x96 and more";
    const TRow Rows[] = {
        {"a header alone", "Network Working Group   A. Writer\nRequest for Comments: 1\n", ""},
        {"blank lines of spaces and tabs count as blank", "  \t\nHeader\n \t \n\t Title \t\nText\n", "Title"},
        {"no text", "\n\n \n", ""},
        {"a long title is cut before a character", "H\n\n" + LongTitle + "\n", std::string(199, 'x')},
    };
    for (const TRow& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        EXPECT_EQ(TitleOf(Row.Bytes), Row.Expected);
    }

    // A file with hits carries its title line; one without none.
    const TQueryMatcher Matcher(TTextQuery{u"text", false, false});
    TSearchFileResult Result;
    SearchDocumentBytes("Header\n\n   The Title\n\nSome text.\n", Matcher, Result);
    EXPECT_EQ(Result.Title, "The Title");
    SearchDocumentBytes("Header\n\n   The Title\n", Matcher, Result);
    EXPECT_EQ(Result.Title, "");
}

TEST(RFCTextSearch, MetadataFilesAreNoDocuments)
{
    for (const char* Name : {"rfc-index.txt", "RFC-INDEX.TXT", "errata.json", "Errata.JSON", "RFCDirCache.xml"}) {
        SCOPED_TRACE(Name);
        EXPECT_TRUE(IsRFCDirMetadataName(Name));
    }
    for (const char* Name : {"rfc791.txt", "rfc-index.txt.bak", "my-rfc-index.txt", "rfc-index", ""}) {
        SCOPED_TRACE(Name);
        EXPECT_FALSE(IsRFCDirMetadataName(Name));
    }
    EXPECT_EQ(WithoutMetadataNames({"rfc1.txt", "rfc-index.txt", "rfc2.txt", "Rfc-Index.txt"}),
              (std::vector<std::string>{"rfc1.txt", "rfc2.txt"}));
}

} // namespace
