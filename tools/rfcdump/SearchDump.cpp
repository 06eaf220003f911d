#include "tools/rfcdump/SearchDump.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <cstdio>
#include <string_view>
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
    return IsValidUtf8(Arg) ? Utf8ToUtf16(Arg) : AnsiToUtf16(Arg);
}

void PrintError(std::string Message)
{
    std::replace_if(Message.begin(), Message.end(), [](char C) { return C == '\n' || C == '\r'; }, ' ');
    std::fprintf(stderr, "rfcdump: %s\n", Message.c_str());
}

// Appends the hit lines of Result to Out, each as FILE:LINE:TEXT and LF (an
// excerpt of a long line marked "..." where it is cut; LINE the file's own
// line with FileLines): the room is made once, then the bytes written in
// place, as a common word gives most lines of every file.
void AppendHitLines(const TSearchFileResult& Result, bool FileLines, std::string& Out)
{
    const std::string& Name = Result.FileName;
    size_t Size = 0;
    for (const TSearchHit& Hit : Result.Hits)
        Size += Name.size() + 2 + 20 + 6 + Hit.TextSize + 1;
    const size_t Start = Out.size();
    Out.resize(Start + Size);
    char* At = Out.data() + Start;
    for (const TSearchHit& Hit : Result.Hits) {
        std::memcpy(At, Name.data(), Name.size());
        At += Name.size();
        *At++ = ':';
        At = std::to_chars(At, At + 20, (FileLines ? Hit.FileLine : Hit.Line) + 1).ptr;
        *At++ = ':';
        if (Hit.CutBefore())
            At = std::copy_n("...", 3, At);
        const std::string_view Text = Result.LineText(Hit);
        std::memcpy(At, Text.data(), Text.size());
        At += Text.size();
        if (Hit.CutAfter())
            At = std::copy_n("...", 3, At);
        *At++ = '\n';
    }
    Out.resize(static_cast<size_t>(At - Out.data()));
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
    // among them) is no document to search.
    std::vector<std::string> FileNames = WithoutMetadataNames(ListRFCDirNames(Directory));

    size_t HitLines = 0;
    size_t HitFiles = 0;
    bool Failed = false;
    // Each file's lines are made on the worker that found them (in
    // parallel); the batches only write them out, in order.
    const auto Format = [FileLines](TSearchFileResult& Result) {
        AppendHitLines(Result, FileLines, Result.Formatted);
        Result.FormattedHits = Result.Hits.size();
        std::vector<TSearchHit>().swap(Result.Hits);
        std::string().swap(Result.HitText);
    };
    SearchRFCFiles(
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
        },
        0, Format);
    std::printf("hits %zu in %zu files\n", HitLines, HitFiles);
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        throw Exception("cannot write to standard output");
    return Failed ? 1 : 0;
}
