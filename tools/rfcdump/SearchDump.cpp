#include "tools/rfcdump/SearchDump.h"

#include <algorithm>
#include <cstdio>
#include <span>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/CodePage.h"
#include "platform/Exceptions.h"
#include "search/RFCTextSearch.h"
#include "selection/RFCDirScanner.h"

namespace {

constexpr const char* CUsage = "usage: rfcdump --search DIR [--match-case] [--whole-word] [--file-lines] TEXT";

// The text of a command-line argument: UTF-8 when it is valid UTF-8, else Windows-1251.
std::u16string ArgumentText(const std::string& Arg)
{
    // The check comes first because Windows-1251 bytes carry no mark of their own, while text in
    // that code page is seldom valid UTF-8.
    return IsValidUtf8(Arg) ? Utf8ToUtf16(Arg) : AnsiToUtf16(Arg);
}

void PrintError(std::string Message)
{
    // Line breaks, which a file name may hold, become blanks so that each error stays on one line.
    std::replace_if(Message.begin(), Message.end(), [](char C) { return C == '\n' || C == '\r'; }, ' ');
    std::fprintf(stderr, "rfcdump: %s\n", Message.c_str());
}

} // namespace

int RunSearchDump(std::span<const std::string> Args)
{
    TTextQuery Query;
    std::vector<std::string> Positional;
    bool FileLines = false;
    for (const std::string& Arg : Args) {
        if (Arg == "--file-lines")
            FileLines = true;
        else if (Arg == "--match-case")
            Query.MatchCase = true;
        else if (Arg == "--whole-word")
            Query.WholeWord = true;
        else
            Positional.push_back(Arg);
    }
    if (Positional.size() != 2)
        throw Exception(CUsage);
    const std::string& Directory = Positional[0];
    Query.Text = ArgumentText(Positional[1]);

    // The files and their order are the catalogue's, which follow from the
    // folder's listing alone: no title is needed, so neither the title cache
    // nor any file's head is read. The folder's metadata (its RFC index
    // among them) is no document to search. While the folder is listed, the
    // files listed so far are checked for the query's bytes: those that
    // cannot hold a hit give no result, and the search leaves them out.
    TNoHitPreCheck PreCheck(Directory, Query);
    std::vector<std::string> FileNames = WithoutMetadataNames(
        ListRFCDirNames(Directory, [&PreCheck](std::span<const std::string> Names) { PreCheck.Add(Names); }));
    {
        const std::vector<std::string> HitFree = PreCheck.Finish();
        const std::unordered_set<std::string_view> Skipped(HitFree.begin(), HitFree.end());
        std::erase_if(FileNames, [&Skipped](const std::string& Name) { return Skipped.contains(Name); });
    }

    size_t HitLines = 0;
    size_t HitFiles = 0;
    bool Failed = false;
    // Each file's lines are made on the worker that found them (in
    // parallel), right from the document's lines: no record of a hit is
    // made but for a file too large to be read whole. The batches only
    // write them out, in order.
    const auto Write = [FileLines](const TDocumentHits& Hits, TSearchFileResult& Result) {
        AppendHitLines(Result.FileName, Hits, FileLines, Result.Formatted);
        Result.FormattedHits = Hits.Matches.size();
    };
    const auto Format = [FileLines](TSearchFileResult& Result) {
        AppendHitLines(Result, FileLines, Result.Formatted);
        Result.FormattedHits = Result.Hits.size();
        std::vector<TSearchHit>().swap(Result.Hits);
        std::string().swap(Result.HitText);
    };
    // The workers' calls here only write to the standard streams, open
    // before the search: each worker may open its files in its own table.
    TRFCTextSearch Search;
    Search.SetFinisher(Format);
    Search.SetWriter(Write);
    Search.SetOwnFileTables(true);
    Search.Start(
        Directory, std::move(FileNames), Query,
        [&](std::vector<TSearchFileResult>&& Results, size_t) {
            for (const TSearchFileResult& Result : Results) {
                if (Result.IsError()) {
                    std::fflush(stdout);
                    PrintError(Result.Error);
                    Failed = true;
                    continue;
                }
                ++HitFiles;
                HitLines += Result.FormattedHits;
                std::fwrite(Result.Formatted.data(), 1, Result.Formatted.size(), stdout);
            }
        });
    Search.Wait();
    std::printf("hits %zu in %zu files\n", HitLines, HitFiles);
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        throw Exception("cannot write to standard output");
    return Failed ? 1 : 0;
}
