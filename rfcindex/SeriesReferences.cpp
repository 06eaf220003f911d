/*
 * Finds sub-series names with their numbers in document lines and turns them into references that
 * can be linked to RFCs. Each line is scanned on its own, so a name and number split by a line
 * break are not joined. The indexed search runs the plain scan first, then asks the index for
 * member RFCs and replaces each target with the first of them. Merging is a separate step over two
 * lists in text order, in which the references already present win.
 */
#include "rfcindex/SeriesReferences.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "platform/AsciiClasses.h"

namespace {

constexpr std::array<std::pair<std::string_view, TDocumentSeries>, 3> CSeries = {{
    {"STD", TDocumentSeries::dsStd},
    {"BCP", TDocumentSeries::dsBcp},
    {"FYI", TDocumentSeries::dsFyi},
}};

void FindInLine(std::string_view Line, size_t LineIndex, std::vector<TReference>& Found)
{
    for (size_t Pos = 0; Pos + 3 < Line.size(); ++Pos) {
        if (Pos > 0 && IsAsciiLetterOrDigit(Line[Pos - 1]))
            continue;
        const auto Series = std::find_if(CSeries.begin(), CSeries.end(),
                                         [&](const auto& Item) { return Line.substr(Pos, 3) == Item.first; });
        if (Series == CSeries.end())
            continue;
        size_t DigitStart = Pos + 3;
        // Only one blank is skipped: with two, no digit is found at DigitStart and the candidate
        // is dropped.
        if (DigitStart < Line.size() && Line[DigitStart] == ' ')
            ++DigitStart;
        size_t End = DigitStart;
        uint32_t Number = 0;
        while (End < Line.size() && IsAsciiDigit(Line[End]) && End - DigitStart < CMaxSeriesDigits) {
            Number = Number * 10 + static_cast<uint32_t>(Line[End] - '0');
            ++End;
        }
        // A fifth digit rejects the whole candidate instead of cutting it: "STD 12345" stops with
        // End on the 5 and gives no reference.
        if (End == DigitStart || (End < Line.size() && IsAsciiLetterOrDigit(Line[End])))
            continue;
        TReference Reference;
        Reference.Start = {LineIndex, Pos};
        Reference.End = {LineIndex, End};
        Reference.Target.Series = Series->second;
        Reference.Target.Number = Number;
        Found.push_back(std::move(Reference));
        // The loop's own increment then resumes at End: for "STD 66" at column 0, End is 6, Pos
        // becomes 5 and then 6.
        Pos = End - 1;
    }
}

// Ends are exclusive, so spans that merely touch do not overlap.
bool Overlap(const TReference& A, const TReference& B)
{
    return A.Start < B.End && B.Start < A.End;
}

} // namespace

std::vector<TReference> FindSeriesReferences(const TDocumentLines& Lines)
{
    std::vector<TReference> Found;
    for (size_t I = 0; I < Lines.GetCount(); ++I)
        FindInLine(Lines[I], I, Found);
    return Found;
}

std::vector<TReference> MergeReferences(std::vector<TReference> References, const std::vector<TReference>& Found)
{
    std::vector<TReference> Merged;
    Merged.reserve(References.size() + Found.size());
    auto It = References.begin();
    for (const TReference& Item : Found) {
        while (It != References.end() && It->End <= Item.Start)
            Merged.push_back(std::move(*It++));
        // It stays where it is, since the same reference may also overlap the next item of Found.
        if (It != References.end() && Overlap(*It, Item))
            continue;
        // An earlier reference may reach over Item's start.
        if (!Merged.empty() && Overlap(Merged.back(), Item))
            continue;
        Merged.push_back(Item);
    }
    std::move(It, References.end(), std::back_inserter(Merged));
    return Merged;
}

std::vector<TReference> FindIndexedSeriesReferences(const TDocumentLines& Lines, const TRFCIndex& Index)
{
    std::vector<TReference> Found = FindSeriesReferences(Lines);
    std::vector<TReference> Kept;
    for (TReference& Reference : Found) {
        TDocSeries Series = TDocSeries::dsSTD;
        switch (Reference.Target.Series) {
        case TDocumentSeries::dsStd:
            Series = TDocSeries::dsSTD;
            break;
        case TDocumentSeries::dsBcp:
            Series = TDocSeries::dsBCP;
            break;
        case TDocumentSeries::dsFyi:
            Series = TDocSeries::dsFYI;
            break;
        case TDocumentSeries::dsThis:
        case TDocumentSeries::dsRfc:
            continue;
        }
        const std::vector<uint32_t> Members = Index.FindMembers({Series, Reference.Target.Number});
        if (Members.empty())
            continue;
        // Clearing the target first leaves nothing of the sub-series in it; the span still covers
        // the original text.
        Reference.Target = {};
        Reference.Target.Series = TDocumentSeries::dsRfc;
        Reference.Target.Number = Members.front();
        Kept.push_back(std::move(Reference));
    }
    return Kept;
}
