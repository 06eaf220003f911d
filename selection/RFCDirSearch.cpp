// The catalogue's search: every entry's first head line that a words
// filter accepts, found by searching the whole catalogue text at once.
#include "selection/RFCDirCatalogue.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "platform/Parallel.h"
#include "platform/ByteSearch.h"
#include "selection/RFCDirWordIndex.h"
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

// The least text a part of a parallel filter searches: below it a thread
// costs more to start than it saves.
constexpr size_t CPartTextBytes = size_t(256) << 10;

// The parts' matches one after the other, in the parts' order.
void JoinParts(const std::vector<std::vector<TRFCDirCatalogue::TMatch>>& Parts,
    std::vector<TRFCDirCatalogue::TMatch>& Matches)
{
    size_t Total = 0;
    for (const std::vector<TRFCDirCatalogue::TMatch>& Part : Parts)
        Total += Part.size();
    Matches.reserve(Matches.size() + Total);
    for (const std::vector<TRFCDirCatalogue::TMatch>& Part : Parts)
        Matches.insert(Matches.end(), Part.begin(), Part.end());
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
    if (FWordIndex && FWordIndex->Ready.load(std::memory_order_acquire) &&
        FindAcceptedByIndex(FWordIndex->Index, Filter, Matches))
        return Matches;
    // The entries are split into runs of about CPartTextBytes of text, one
    // part each, searched at the same time; the parts' matches are joined in
    // their order.
    const size_t Parts = std::min<size_t>({UsableProcessors(), GetCount(), FText.size() / CPartTextBytes + 1});
    if (Parts <= 1) {
        FindAcceptedIn(Filter, 0, GetCount(), Matches);
        return Matches;
    }
    std::vector<size_t> Starts(Parts + 1, GetCount());
    for (size_t P = 0; P < Parts; ++P) {
        // The entry whose text holds the part's share of the bytes.
        const size_t Offset = FText.size() / Parts * P;
        const size_t Line = LineOfOffset(Offset);
        Starts[P] = P == 0 ? 0 : std::max(Starts[P - 1], EntryOfLine(Line));
    }
    std::vector<std::vector<TMatch>> PartMatches(Parts);
    RunInParts(Parts, [&](size_t P) { FindAcceptedIn(Filter, Starts[P], Starts[P + 1], PartMatches[P]); });
    JoinParts(PartMatches, Matches);
    return Matches;
}

namespace {

// The index I with Starts[I] <= Value < Starts[I + 1] for ascending Starts
// and Starts[From] <= Value: looked for from From on in growing steps, as
// the next match of a filter mostly lies close after the last one.
template <class TStarts>
size_t IndexFrom(const TStarts& Starts, size_t From, size_t Value)
{
    size_t Low = From;
    size_t Step = 1;
    while (Low + Step < Starts.size() && Starts[Low + Step] <= Value) {
        Low += Step;
        Step *= 2;
    }
    const size_t High = std::min(Low + Step, Starts.size());
    return static_cast<size_t>(std::upper_bound(Starts.begin() + static_cast<std::ptrdiff_t>(Low),
                                                Starts.begin() + static_cast<std::ptrdiff_t>(High), Value) -
                               Starts.begin()) - 1;
}

// The first occurrence of Needle's word in Text at or after From that
// begins at a word start of the upper-cased text; npos when there is none.
size_t FindUpperWordStart(const TByteNeedle& Needle, std::string_view Text, size_t From)
{
    const TByteFolding& Upper = UpperFolding();
    while (From < Text.size()) {
        const size_t Found = Needle.Find(Text, From);
        if (Found == std::string_view::npos)
            return std::string_view::npos;
        if (Found == 0 || !IsAnsiAlphaNumeric(Upper[static_cast<unsigned char>(Text[Found - 1])]))
            return Found;
        From = Found + 1;
    }
    return std::string_view::npos;
}

} // namespace

void TRFCDirCatalogue::FindAcceptedIn(const TWordsFilter& Filter, size_t FirstEntry, size_t EndEntry,
                                      std::vector<TMatch>& Matches) const
{
    const std::vector<std::string>& Words = Filter.Words();
    if (FirstEntry >= EndEntry)
        return;
    // An accepted line holds every word at a word start, so it holds any
    // one of them, the anchor: search the entries' text for the anchor and
    // test only the lines of an entry from its first occurrence on, and only
    // when the entry holds the other words as well. The text is searched
    // through the upper-case table, and only lines tested are upper-cased.
    // Lines are separated by LF, which is no letter or digit, so a line
    // start is a word start here as it is in the line alone (and the text
    // before the first entry's lines only ends in such a break). Each
    // search starts at an entry's start, so the anchor found is the entry's
    // first: when the anchor is the filter's only word, its line is the one.
    const std::string_view Text = std::string_view(FText).substr(0, FLineStarts[FEntryFirstLine[EndEntry]]);
    const std::string& Anchor = AnchorWord(Words);
    const TByteNeedle AnchorNeedle(Anchor, &UpperFolding());
    std::vector<TByteNeedle> Others;
    for (const std::string& Word : Words)
        if (Word != Anchor && std::none_of(Words.begin(), Words.begin() + (&Word - Words.data()),
                                           [&](const std::string& Before) { return Before == Word; }))
            Others.emplace_back(Word, &UpperFolding());
    std::string Upper;
    size_t Entry = FirstEntry;
    size_t Line = FEntryFirstLine[FirstEntry];
    size_t From = FLineStarts[Line];
    while (true) {
        const size_t Found = FindUpperWordStart(AnchorNeedle, Text, From);
        if (Found == std::string_view::npos)
            break;
        Line = IndexFrom(FLineStarts, Line, Found);
        Entry = IndexFrom(FEntryFirstLine, Entry, Line);
        const size_t EndLine = FEntryFirstLine[Entry + 1];
        From = FLineStarts[EndLine];
        if (Others.empty()) {
            Matches.push_back({Entry, Line - FEntryFirstLine[Entry]});
            continue;
        }
        const std::string_view Rest = Text.substr(FLineStarts[Line], From - FLineStarts[Line]);
        if (!std::all_of(Others.begin(), Others.end(), [&](const TByteNeedle& Word) {
                return FindUpperWordStart(Word, Rest, 0) != std::string_view::npos;
            }))
            continue;
        for (size_t L = Line; L < EndLine; ++L) {
            Upper.assign(Text.substr(FLineStarts[L], FLineStarts[L + 1] - FLineStarts[L] - 1));
            UpperInPlace(Upper.data(), Upper.size());
            if (Filter.AcceptsUpper(Upper)) {
                Matches.push_back({Entry, L - FEntryFirstLine[Entry]});
                break;
            }
        }
    }
}

namespace {

// How a filter word is looked up in the word index: the keys of the words
// it may begin at, and whether every word of those keys holds it.
struct TWordKeys {
    uint32_t Low;
    uint32_t High;
    bool Exact;
};

// The keys of Word (upper-cased, no byte below 33); nothing when Word does
// not begin with a letter or digit (it may then begin at any byte after
// one that is none, which the index does not note).
std::optional<TWordKeys> KeysOfWord(std::string_view Word)
{
    if (!IsAnsiAlphaNumeric(static_cast<unsigned char>(Word[0])))
        return std::nullopt;
    size_t Letters = 1;
    while (Letters < Word.size() && IsAnsiAlphaNumeric(static_cast<unsigned char>(Word[Letters])))
        ++Letters;
    uint32_t Key = 0;
    for (size_t I = 0; I < 4; ++I)
        Key = Key << 8 | (I < std::min<size_t>(Letters, 4) ? static_cast<unsigned char>(Word[I]) : 0);
    if (Letters < Word.size() || Letters >= 4)
        // The text's word is the letters before the first other byte, or
        // begins with the first four: one key, and the word is held only
        // when the rest follows.
        return TWordKeys{Key, Key, Letters == Word.size() && Letters == 4};
    // Up to three letters begin every word whose key begins with them.
    const uint32_t Rest = (uint32_t(1) << (8 * (4 - Letters))) - 1;
    return TWordKeys{Key, Key | Rest, true};
}

// The fewest candidates a part of the lines' checks takes.
constexpr size_t CCandidatesPerPart = 2048;

} // namespace

bool TRFCDirCatalogue::FindAcceptedByIndex(const TRFCDirWordIndex& Index, const TWordsFilter& Filter,
                                           std::vector<TMatch>& Matches) const
{
    // An accepted line holds every word, so for each word that can be looked
    // up, a word of its keys: the candidates are the entries that hold some
    // word of each such filter word's keys, from the last of those words'
    // first lines on. When that line is the first line of them all and each
    // word is held by every word of its keys, it is the line; otherwise the
    // entry's lines are tried from there by the filter itself.
    const std::vector<std::string>& Words = Filter.Words();
    std::vector<TWordKeys> Looked;
    bool AllLookedUp = true;
    for (size_t W = 0; W < Words.size(); ++W) {
        if (std::find(Words.begin(), Words.begin() + static_cast<std::ptrdiff_t>(W), Words[W]) !=
            Words.begin() + static_cast<std::ptrdiff_t>(W))
            continue;
        if (const std::optional<TWordKeys> Keys = KeysOfWord(Words[W]))
            Looked.push_back(*Keys);
        else
            AllLookedUp = false;
    }
    if (Looked.empty())
        return false;
    // The word of fewest postings first: the candidates only shrink.
    std::sort(Looked.begin(), Looked.end(), [&](const TWordKeys& A, const TWordKeys& B) {
        return Index.PostingBytes(A.Low, A.High) < Index.PostingBytes(B.Low, B.High);
    });
    struct TCandidate {
        uint32_t Entry;
        uint32_t Line;
        bool Sure;
    };
    std::vector<TCandidate> Candidates;
    {
        std::vector<TRFCDirWordIndex::TEntryLine> Found;
        Index.FindKeys(Looked[0].Low, Looked[0].High, Found);
        Candidates.reserve(Found.size());
        for (const TRFCDirWordIndex::TEntryLine& Item : Found)
            Candidates.push_back({Item.Entry, Item.Line, AllLookedUp && Looked[0].Exact});
    }
    std::vector<TRFCDirWordIndex::TEntryLine> Found;
    for (size_t W = 1; W < Looked.size() && !Candidates.empty(); ++W) {
        Found.clear();
        Index.FindKeys(Looked[W].Low, Looked[W].High, Found);
        size_t Kept = 0;
        size_t F = 0;
        for (const TCandidate& Candidate : Candidates) {
            while (F < Found.size() && Found[F].Entry < Candidate.Entry)
                ++F;
            if (F == Found.size())
                break;
            if (Found[F].Entry != Candidate.Entry)
                continue;
            Candidates[Kept++] = {Candidate.Entry, std::max(Candidate.Line, Found[F].Line),
                                  Candidate.Sure && Looked[W].Exact && Found[F].Line == Candidate.Line};
        }
        Candidates.resize(Kept);
    }
    const size_t Count = Candidates.size();
    if (std::all_of(Candidates.begin(), Candidates.end(), [](const TCandidate& C) { return C.Sure; })) {
        // No line to read at all.
        Matches.reserve(Count);
        for (const TCandidate& Candidate : Candidates)
            Matches.push_back({Candidate.Entry, Candidate.Line});
        return true;
    }
    // The candidates in parts at the same time, each part's matches in order.
    const size_t Parts = std::min<size_t>(UsableProcessors(), Count / CCandidatesPerPart + 1);
    std::vector<std::vector<TMatch>> PartMatches(Parts);
    RunInParts(Parts, [&](size_t P) {
        const size_t First = Count * P / Parts;
        const size_t End = Count * (P + 1) / Parts;
        std::vector<TMatch> Starts;
        Starts.reserve(End - First);
        for (size_t C = First; C < End; ++C)
            Starts.push_back({Candidates[C].Entry, Candidates[C].Line});
        std::vector<TMatch>& Out = PartMatches[P];
        Out.reserve(End - First);
        std::string Upper;
        ForEachMatchedLine(Starts, 0, Starts.size(), [&](size_t I, std::string_view Line) {
            const TMatch& Start = Starts[I];
            if (Candidates[First + I].Sure) {
                Out.push_back(Start);
                return;
            }
            for (size_t L = Start.Line; L < GetHeadLineCount(Start.Entry); ++L) {
                Upper.assign(L == Start.Line ? Line : GetHeadLine(Start.Entry, L));
                UpperInPlace(Upper.data(), Upper.size());
                if (Filter.AcceptsUpper(Upper)) {
                    Out.push_back({Start.Entry, L});
                    return;
                }
            }
        });
    });
    JoinParts(PartMatches, Matches);
    return true;
}
