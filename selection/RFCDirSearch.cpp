// The catalogue's search: every entry's first head line that a words
// filter accepts, found by searching the whole catalogue text at once.
#include "selection/RFCDirCatalogue.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// True when the table maps the ASCII range as plain ASCII does: a to z to A
// to Z, every other byte below 128 to itself.
bool UpperTableIsPlainAscii()
{
    static const bool Plain = [] {
        const auto& Upper = UpperTable();
        for (unsigned C = 0; C < 128; ++C)
            if (Upper[C] != (C >= 'a' && C <= 'z' ? C - 32 : C))
                return false;
        return true;
    }();
    return Plain;
}

// Upper-cases N bytes at Text by the table. Runs of sixteen ASCII bytes,
// which make up nearly all of an RFC's head lines, are mapped at once.
void UpperInPlace(char* Text, size_t N)
{
    const auto& Upper = UpperTable();
    size_t I = 0;
#if defined(__SSE2__)
    if (UpperTableIsPlainAscii()) {
        const __m128i Low = _mm_set1_epi8('a' - 1);
        const __m128i High = _mm_set1_epi8('z' + 1);
        const __m128i Case = _mm_set1_epi8(0x20);
        for (; I + 16 <= N; I += 16) {
            const __m128i Bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Text + I));
            if (_mm_movemask_epi8(Bytes) != 0) {
                for (size_t J = I; J < I + 16; ++J)
                    Text[J] = static_cast<char>(Upper[static_cast<unsigned char>(Text[J])]);
                continue;
            }
            // Signed comparison is right here: every byte is below 128.
            const __m128i Lower = _mm_and_si128(_mm_cmpgt_epi8(Bytes, Low), _mm_cmplt_epi8(Bytes, High));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(Text + I), _mm_sub_epi8(Bytes, _mm_and_si128(Lower, Case)));
        }
    }
#endif
    for (; I < N; ++I)
        Text[I] = static_cast<char>(Upper[static_cast<unsigned char>(Text[I])]);
}

// The word of Words that occurs least often at word starts in a few slices
// spread over Text (the longer one of equally rare words): the best one to
// look for first.
const std::string& RarestWord(const std::vector<std::string>& Words, std::string_view Text)
{
    constexpr size_t CSlices = 16;
    constexpr size_t CSliceBytes = 4096;
    const std::string* Best = &Words.front();
    size_t BestCount = SIZE_MAX;
    for (const std::string& Word : Words) {
        size_t Count = 0;
        for (size_t I = 0; I < CSlices; ++I) {
            const std::string_view Slice = Text.substr(Text.size() / CSlices * I, CSliceBytes);
            for (size_t At = FindUpperWordStartFrom(Word, Slice, 0); At != std::string_view::npos;
                 At = FindUpperWordStartFrom(Word, Slice, At + 1))
                ++Count;
        }
        if (Count < BestCount || (Count == BestCount && Word.size() > Best->size())) {
            Best = &Word;
            BestCount = Count;
        }
    }
    return *Best;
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
    const std::string& Anchor = RarestWord(Words, Text);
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
