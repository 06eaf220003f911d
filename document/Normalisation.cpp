#include "document/Normalisation.h"

#include <string_view>
#include <vector>

#include "document/PageFurniture.h"

namespace {

// A page footer is one line (author, page number); a page header one to three
// lines (RFC number, title, date). A longer run next to a form feed is text.
constexpr size_t CMaxFooterLines = 1;
constexpr size_t CMaxHeaderLines = 3;

constexpr char CFormFeed = '\f';

// Text: anything but spaces, tabs and form feeds.
bool HasText(std::string_view Line)
{
    for (const char C : Line)
        if (C != ' ' && C != '\t' && C != CFormFeed)
            return true;
    return false;
}

// Text (anything but spaces, tabs and form feeds) before a form feed of the
// line: the line then ends the footer run above it. Text between two form
// feeds counts on both sides.
bool HasTextBeforeFormFeed(std::string_view Line)
{
    return HasText(Line.substr(0, Line.rfind(CFormFeed)));
}

// Text after a form feed of the line: the line then starts the header run below it.
bool HasTextAfterFormFeed(std::string_view Line)
{
    return HasText(Line.substr(Line.find(CFormFeed) + 1));
}

// One side of a page-break block: the index where the block starts (footer
// side) or ends (header side), or that the page-break line belongs to page
// text on that side and the block leaves it and everything on that side alone.
struct TBlockSide {
    size_t Index = 0;
    bool KeepsBreakLine = false;
};

// Compacts the list in one pass, the same way for lines of their own
// (std::string) and for views of a document's bytes (std::string_view). The lines handed on so far sit at the front
// of the vector (indices below FKept); the lines still to be scanned are
// those from FNext on. Indices in the walks are indices of the list as it
// would be after the deletions made so far: the kept lines, then the rest.
template <class TLine>
class TPageBreakRemover final {
public:
    // FormFeeds: the lines holding a form feed (FormFeedLines).
    TPageBreakRemover(std::vector<TLine>& Lines, std::vector<size_t> FormFeeds)
        : FLines(Lines), FCount(Lines.size()), FFormFeeds(std::move(FormFeeds)), FFurniture(Lines, FFormFeeds)
    {
        FBlankFrom.resize(FCount);
    }

    void Run()
    {
        size_t Feed = 0;
        while (FNext < FCount) {
            while (Feed < FFormFeeds.size() && FFormFeeds[Feed] < FNext)
                ++Feed;
            // The lines before the next form-feed line are kept as they are.
            const size_t NextFeed = Feed < FFormFeeds.size() ? FFormFeeds[Feed] : FCount;
            if (NextFeed != FNext) {
                while (FNext < NextFeed)
                    KeepNext();
                continue;
            }
            const size_t Break = FKept;
            const TBlockSide Footer = FooterSide(Break);
            const TBlockSide Header = HeaderSide(Break);
            const size_t FooterLines = Footer.KeepsBreakLine ? 0 : Break - Footer.Index;
            const size_t HeaderLines = Header.KeepsBreakLine ? 0 : Header.Index - Break;
            const bool DeleteBreak = !Footer.KeepsBreakLine && !Header.KeepsBreakLine;

            FKept -= FooterLines;
            if (DeleteBreak) {
                // A footer run may reach back over the line handed on after
                // the block before: the places stay in order, one per gap.
                while (!FPlaces.empty() && FPlaces.back() > FKept)
                    FPlaces.pop_back();
                if (FPlaces.empty() || FPlaces.back() != FKept)
                    FPlaces.push_back(FKept);
                ++FNext;
            } else {
                KeepNext();
            }
            FNext += HeaderLines;
            // The first line after a deleted block is handed on unexamined,
            // even when it holds a form feed.
            if ((DeleteBreak || HeaderLines > 0) && FNext < FCount)
                KeepNext();
        }
        FLines.erase(FLines.begin() + static_cast<std::ptrdiff_t>(FKept), FLines.end());
        // A place past the last line (a break at the end) has nothing after it.
        while (!FPlaces.empty() && FPlaces.back() >= FKept)
            FPlaces.pop_back();
    }

    TPageBreakPlaces TakePlaces() { return std::move(FPlaces); }

private:
    size_t CurrentCount() const { return FKept + (FCount - FNext); }

    // A line at or after the scan position, by its index in the current list.
    const TLine& Ahead(size_t Index) const { return FLines[FNext + (Index - FKept)]; }

    bool KeptBlank(size_t Index) const { return FBlankFrom[Index] <= Index; }

    void KeepNext()
    {
        if (FKept != FNext)
            FLines[FKept] = std::move(FLines[FNext]);
        if (!IsLayoutBlank(FLines[FKept]))
            FBlankFrom[FKept] = FKept + 1;
        else if (FKept > 0 && KeptBlank(FKept - 1))
            FBlankFrom[FKept] = FBlankFrom[FKept - 1];
        else
            FBlankFrom[FKept] = FKept;
        ++FKept;
        ++FNext;
    }

    // Walks up from the page-break line at Break (the first line not yet kept):
    // the blank lines above it, then the footer run, whose blank line above is
    // the block start. The first line is never passed: the walk stops there.
    TBlockSide FooterSide(size_t Break) const
    {
        if (Break == 0)
            return {0, false};
        const bool OwnText = HasTextBeforeFormFeed(Ahead(Break));
        size_t Run = OwnText ? 1 : 0;
        size_t S = Break - 1;
        if (!OwnText && KeptBlank(S)) {
            const size_t RunStart = FBlankFrom[S];
            S = RunStart > 0 ? RunStart - 1 : 0;
        }
        while (Run <= CMaxFooterLines && S > 0 && !KeptBlank(S)) {
            ++Run;
            --S;
        }
        if (S == 0 && !KeptBlank(0))
            ++Run;
        if (Run > CMaxFooterLines || !FooterHoldsFurniture(S, Break, OwnText))
            return {Break, OwnText};
        return {S, false};
    }

    // The footer run above the page-break line at Break (its kept lines from
    // S on, and the text before the form feed when OwnText) holds a footer
    // line, or no text at all (only further form feeds).
    bool FooterHoldsFurniture(size_t S, size_t Break, bool OwnText) const
    {
        const std::string_view BreakLine = Ahead(Break);
        if (OwnText && FFurniture.IsFooterLine(std::string_view(BreakLine).substr(0, BreakLine.rfind(CFormFeed))))
            return true;
        bool Text = OwnText;
        for (size_t I = S; I < Break; ++I) {
            if (KeptBlank(I) || !HasText(FLines[I]))
                continue;
            if (FFurniture.IsFooterLine(FLines[I]))
                return true;
            Text = true;
        }
        return !Text;
    }

    // Walks down from the page-break line: the blank lines below it, then the
    // header run, whose blank line below is the block end (or the last line).
    TBlockSide HeaderSide(size_t Break) const
    {
        const size_t Count = CurrentCount();
        const bool OwnText = HasTextAfterFormFeed(Ahead(Break));
        size_t Run = OwnText ? 1 : 0;
        size_t E = Break + 1;
        // Blank lines, and lines of only form feeds (a page left empty, as
        // after a title page), stand before the header run.
        if (!OwnText)
            while (E < Count && (IsLayoutBlank(Ahead(E)) || !HasText(Ahead(E))))
                ++E;
        while (Run <= CMaxHeaderLines && E < Count && !IsLayoutBlank(Ahead(E))) {
            ++Run;
            ++E;
        }
        if (Run > CMaxHeaderLines || !HeaderHoldsFurniture(Break, E, OwnText))
            return {Break, OwnText};
        return {E < Count ? E : Count - 1, false};
    }

    // The header run below the page-break line at Break (the text after the
    // form feed when OwnText, and the lines before E) holds a header line, or
    // no text at all.
    bool HeaderHoldsFurniture(size_t Break, size_t E, bool OwnText) const
    {
        const std::string_view BreakLine = Ahead(Break);
        if (OwnText && FFurniture.IsHeaderLine(std::string_view(BreakLine).substr(BreakLine.find(CFormFeed) + 1)))
            return true;
        bool Text = OwnText;
        for (size_t I = Break + 1; I < E; ++I) {
            if (!HasText(Ahead(I)))
                continue;
            if (FFurniture.IsHeaderLine(Ahead(I)))
                return true;
            Text = true;
        }
        return !Text;
    }

    std::vector<TLine>& FLines;
    TPageBreakPlaces FPlaces;
    const size_t FCount;
    size_t FKept = 0;
    size_t FNext = 0;
    // For each kept line: where the run of blank lines ending at it starts
    // (its own index + 1 when it is not blank), so that a walk up passes a
    // long blank run in one step and the whole pass stays linear.
    std::vector<size_t> FBlankFrom;
    // The lines holding a form feed, by their index before any is moved.
    const std::vector<size_t> FFormFeeds;
    // Learnt from the lines before any is moved.
    const TPageFurniture FFurniture;
};

// Reduces every run of blank lines to its first line, and deletes the lines
// of Gaps (ranges in order) in the same pass.
template <class TLine>
void CollapseBlankRuns(std::vector<TLine>& L, const TLineRanges& Gaps = {})
{
    size_t Kept = 0;
    size_t Gap = 0;
    for (size_t I = 0; I < L.size(); ++I) {
        if (Gap < Gaps.size() && I == Gaps[Gap].first) {
            I = Gaps[Gap++].second - 1;
            continue;
        }
        if (IsBlankLine(L[I]) && Kept > 0 && IsBlankLine(L[Kept - 1]))
            continue;
        if (Kept != I)
            L[Kept] = std::move(L[I]);
        ++Kept;
    }
    L.erase(L.begin() + static_cast<std::ptrdiff_t>(Kept), L.end());
}

} // namespace

TPageBreakPlaces RemovePageBreaks(TDocumentLines& Lines)
{
    TPageBreakRemover Remover(Lines.Lines(), FormFeedLines(Lines.Lines()));
    Remover.Run();
    return Remover.TakePlaces();
}

TPageBreakPlaces RemovePageBreaks(TDocumentLineViews& Lines)
{
    TPageBreakRemover Remover(Lines.Lines(), FormFeedLines(Lines.Text(), Lines.Lines()));
    Remover.Run();
    return Remover.TakePlaces();
}

void JoinParagraphsAcrossPageBreaks(TDocumentLines& Lines, const TPageBreakPlaces& Places)
{
    JoinRunOnParagraphs(Lines.Lines(), Places, Lines.GetEncoding());
}

void JoinParagraphsAcrossPageBreaks(TDocumentLineViews& Lines, const TPageBreakPlaces& Places)
{
    JoinRunOnParagraphs(Lines.Lines(), Places, Lines.GetEncoding());
}

void CollapseBlankLines(TDocumentLines& Lines)
{
    CollapseBlankRuns(Lines.Lines());
}

void CollapseBlankLines(TDocumentLineViews& Lines)
{
    CollapseBlankRuns(Lines.Lines());
}

// The joins and the collapse in one pass over the lines.
void NormaliseDocument(TDocumentLines& Lines)
{
    const TPageBreakPlaces Places = RemovePageBreaks(Lines);
    CollapseBlankRuns(Lines.Lines(), RunOnGaps(Lines.Lines(), Places, Lines.GetEncoding()));
}

void NormaliseDocument(TDocumentLineViews& Lines)
{
    const TPageBreakPlaces Places = RemovePageBreaks(Lines);
    CollapseBlankRuns(Lines.Lines(), RunOnGaps(Lines.Lines(), Places, Lines.GetEncoding()));
}
