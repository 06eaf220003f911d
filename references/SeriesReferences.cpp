/*
 * Scans the text line by line for sub-series names, drops those the index has no members for, and
 * merges the rest into the list from FindReferences. Each stage keeps text order, which the
 * single-pass merge relies on. The index is consulted after the scan, so the scan itself works on
 * the text alone.
 */
#include "references/SeriesReferences.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "platform/AsciiClasses.h"

namespace {

const std::vector<TDocumentSeries> CSubSeries = {TDocumentSeries::dsStd, TDocumentSeries::dsBcp,
                                                TDocumentSeries::dsFyi};

void FindInLine(std::string_view Line, size_t LineIndex, std::vector<TReference>& Found)
{
    // The shortest match, such as "STD1", takes four characters. Adding to Pos rather than
    // subtracting from the size keeps lines under three characters from wrapping around.
    for (size_t Pos = 0; Pos + 3 < Line.size(); ++Pos) {
        const std::optional<TNamedDocument> Named = NamedDocumentAt(Line, Pos, CSubSeries, CMaxSeriesDigits);
        if (!Named)
            continue;
        TReference Reference;
        Reference.Start = {LineIndex, Pos};
        Reference.End = {LineIndex, Named->End};
        Reference.Target.Series = Named->Doc.Series;
        Reference.Target.Number = Named->Doc.Number;
        Found.push_back(std::move(Reference));
        // The loop's increment then lands on the end of the match: "STD 66" at column 0 ends at 6,
        // Pos becomes 5, and the scan resumes at 6.
        Pos = Named->End - 1;
    }
}

bool Overlap(const TReference& A, const TReference& B)
{
    // Ends are exclusive, so spans that only touch do not overlap.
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
        // Passes on the references that end before Item. With References at columns 0-5 and 10-20
        // and Found at 6-9 and 12-15, the first is moved, 6-9 is added, 12-15 is dropped for
        // overlapping 10-20, and 10-20 follows at the end.
        while (It != References.end() && It->End <= Item.Start)
            Merged.push_back(std::move(*It++));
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

std::vector<TReference> FindIndexedSeriesReferences(const TDocumentLines& Lines, const ISeriesMembers& Index)
{
    std::vector<TReference> Kept;
    for (TReference& Reference : FindSeriesReferences(Lines)) {
        const std::vector<uint32_t> Members = Index.FindMembers({Reference.Target.Series, Reference.Target.Number});
        if (Members.empty())
            continue;
        // Only the target is replaced; the span still covers the series text, so "STD 66" stays
        // the linked words.
        Reference.Target = {};
        Reference.Target.Series = TDocumentSeries::dsRfc;
        Reference.Target.Number = Members.front();
        Kept.push_back(std::move(Reference));
    }
    return Kept;
}

std::vector<TReference> FindDocumentReferences(const TDocumentLines& Lines, const IContentsTree& Tree,
                                               const ISeriesMembers* Index, TSeriesTargets Targets)
{
    std::vector<TReference> References = FindReferences(Lines, Tree);
    if (Index == nullptr)
        return References;
    std::vector<TReference> Found;
    if (Targets == TSeriesTargets::stFirstMember) {
        Found = FindIndexedSeriesReferences(Lines, *Index);
    } else {
        Found = FindSeriesReferences(Lines);
        // Removing in place keeps the order that MergeReferences needs.
        std::erase_if(Found, [Index](const TReference& Reference) {
            return Index->FindMembers({Reference.Target.Series, Reference.Target.Number}).empty();
        });
    }
    return MergeReferences(std::move(References), Found);
}
