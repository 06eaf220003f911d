// The catalogue's search: every entry's first head line that a words
// filter accepts, found by searching the whole catalogue text at once.
#include "selection/RFCDirCatalogue.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "selection/ByteSearch.h"
#include "selection/WordsFilter.h"

namespace {

// The code page's upper-case table, copied once so that mapping a byte is
// a table look-up.
const std::array<unsigned char, 256>& UpperTable()
{
    static const std::array<unsigned char, 256> Table = [] {
        std::array<unsigned char, 256> T{};
        for (unsigned C = 0; C < 256; ++C)
            T[C] = AnsiUpperChar(static_cast<unsigned char>(C));
        return T;
    }();
    return Table;
}

// The upper-case table as the folded byte search uses it.
const TByteFolding& UpperFolding()
{
    static const TByteFolding Folding(UpperTable());
    return Folding;
}

// FindWordStartFrom for a Text that is not upper-cased: the first
// occurrence of the upper-cased Word in the upper-cased Text at or after
// From that begins at a word start.
size_t FindUpperWordStartFrom(std::string_view Word, std::string_view Text, size_t From)
{
    const TByteFolding& Upper = UpperFolding();
    while (From < Text.size()) {
        const size_t Found = SearchFoldedBytes(Word, Text, From, Upper);
        if (Found == std::string_view::npos)
            return std::string_view::npos;
        if (Found == 0 || !IsAnsiAlphaNumeric(Upper[static_cast<unsigned char>(Text[Found - 1])]))
            return Found;
        From = Found + 1;
    }
    return std::string_view::npos;
}

// Upper-cases N bytes at Text by the table.
void UpperInPlace(char* Text, size_t N)
{
    const auto& Upper = UpperTable();
    for (size_t I = 0; I < N; ++I)
        Text[I] = static_cast<char>(Upper[static_cast<unsigned char>(Text[I])]);
}

// The word of Words looked for first: the longest (the first of equally
// long ones), as a longer word begins fewer lines.
const std::string& AnchorWord(const std::vector<std::string>& Words)
{
    return *std::max_element(Words.begin(), Words.end(),
        [](const std::string& A, const std::string& B) { return A.size() < B.size(); });
}

} // namespace

std::string TRFCDirCatalogue::GetUpperHeadLine(size_t Index, size_t Line) const
{
    std::string Upper(GetHeadLine(Index, Line));
    UpperInPlace(Upper.data(), Upper.size());
    return Upper;
}

std::vector<TRFCDirCatalogue::TMatch> TRFCDirCatalogue::FindAccepted(const TWordsFilter& Filter) const
{
    std::vector<TMatch> Matches;
    const std::vector<std::string>& Words = Filter.Words();
    if (Words.empty()) {
        for (size_t E = 0; E < GetCount(); ++E)
            if (GetHeadLineCount(E) != 0)
                Matches.push_back({E, 0});
        return Matches;
    }
    // An accepted line holds every word at a word start, so it holds any
    // one of them, the anchor: search the whole text for the anchor and test
    // only the lines of an entry from its first occurrence on, and only when
    // the entry holds the other words as well. The text is searched through
    // the upper-case table, and only lines tested are upper-cased. Lines are
    // separated by LF, which is no letter or digit, so a line start is a
    // word start here as it is in the line alone.
    const std::string_view Text(FText);
    const std::string& Anchor = AnchorWord(Words);
    std::string Upper;
    size_t From = 0;
    while (true) {
        const size_t Found = FindUpperWordStartFrom(Anchor, Text, From);
        if (Found == std::string_view::npos)
            break;
        const size_t FirstLine = LineOfOffset(Found);
        const size_t Entry = EntryOfLine(FirstLine);
        const size_t EndLine = FEntryFirstLine[Entry + 1];
        From = FLineStarts[EndLine];
        const std::string_view Rest = Text.substr(FLineStarts[FirstLine], From - FLineStarts[FirstLine]);
        if (!std::all_of(Words.begin(), Words.end(), [&](const std::string& Word) {
                return FindUpperWordStartFrom(Word, Rest, 0) != std::string_view::npos;
            }))
            continue;
        for (size_t L = FirstLine; L < EndLine; ++L) {
            Upper.assign(Text.substr(FLineStarts[L], FLineStarts[L + 1] - FLineStarts[L] - 1));
            UpperInPlace(Upper.data(), Upper.size());
            if (Filter.AcceptsUpper(Upper)) {
                Matches.push_back({Entry, L - FEntryFirstLine[Entry]});
                break;
            }
        }
    }
    return Matches;
}
