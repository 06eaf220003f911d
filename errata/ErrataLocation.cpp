#include "errata/ErrataLocation.h"

#include <algorithm>
#include <string_view>

#include "platform/AsciiClasses.h"
#include "references/References.h"

namespace {

// The words of document lines from a place on, each with its line.
class TWordCursor {
public:
    TWordCursor(const std::vector<std::string>& Lines, size_t Line, size_t End)
        : FLines(&Lines), FLine(Line), FEnd(std::min(End, Lines.size()))
    {
    }

    // The next word and its line; false at the end of the range.
    bool Next(std::string_view& Word, size_t& Line)
    {
        while (FLine < FEnd) {
            const std::string& Text = (*FLines)[FLine];
            while (FColumn < Text.size() && IsAsciiSpace(Text[FColumn]))
                ++FColumn;
            if (FColumn < Text.size()) {
                const size_t Start = FColumn;
                while (FColumn < Text.size() && !IsAsciiSpace(Text[FColumn]))
                    ++FColumn;
                Word = std::string_view(Text).substr(Start, FColumn - Start);
                Line = FLine;
                return true;
            }
            ++FLine;
            FColumn = 0;
        }
        return false;
    }

private:
    const std::vector<std::string>* FLines;
    size_t FLine;
    size_t FEnd;
    size_t FColumn = 0;
};

// "...", "[...]" or the ellipsis character: submitters mark text they left out so.
bool IsEllipsis(std::string_view Word)
{
    return Word == "..." || Word == "[...]" || Word == "\xE2\x80\xA6" || Word == "[\xE2\x80\xA6]";
}

// Word of an original text equals Text of the document; the original's
// last word may be cut off ("7 days" for "7 days.").
bool WordMatches(std::string_view Word, std::string_view Text, bool Last)
{
    return Last ? Text.starts_with(Word) : Text == Word;
}

// The words of an original text, and how many of them its first lines hold.
struct TOriginalWords {
    std::vector<std::string_view> Words;
    size_t Needed = 0;
};

TOriginalWords OriginalWords(std::string_view Text, size_t LinesToMatch)
{
    TOriginalWords Result;
    size_t LinesWithWords = 0;
    bool LineHasWords = false;
    size_t Pos = 0;
    while (Pos < Text.size()) {
        const char C = Text[Pos];
        if (C == '\n' || C == '\r') {
            if (LineHasWords && ++LinesWithWords == LinesToMatch)
                Result.Needed = Result.Words.size();
            LineHasWords = false;
            ++Pos;
            continue;
        }
        if (IsAsciiSpace(C)) {
            ++Pos;
            continue;
        }
        const size_t Start = Pos;
        while (Pos < Text.size() && !IsAsciiSpace(Text[Pos]))
            ++Pos;
        const std::string_view Word = Text.substr(Start, Pos - Start);
        if (IsEllipsis(Word)) {
            // Text left out: what follows is not next to what came before.
            if (Result.Words.empty())
                continue;
            break;
        }
        Result.Words.push_back(Word);
        LineHasWords = true;
    }
    if (Result.Needed == 0 || Result.Needed > Result.Words.size())
        Result.Needed = Result.Words.size();
    return Result;
}

} // namespace

TContentsNode* ErratumSectionNode(const IContentsTree& Tree, const TErratum& Erratum)
{
    const std::string Path = ErratumSectionPath(Erratum.Section);
    return Path.empty() ? nullptr : FindSectionByPath(Tree, Path);
}

TErrataLocator::TErrataLocator(const TDocumentLines& Lines, const IContentsTree& Tree) : FLines(Lines), FTree(Tree)
{
    ForEachContentsNode(Tree, [this](TContentsNode& Node, size_t Depth) {
        FNodes.push_back({&Node, Node.GetLine(), Depth});
    });
}

std::pair<size_t, size_t> TErrataLocator::SectionLines(const TContentsNode* Section) const
{
    const size_t Count = FLines.GetCount();
    if (Section == nullptr)
        return {0, Count};
    const auto Found =
        std::find_if(FNodes.begin(), FNodes.end(), [Section](const TNodeLine& Item) { return Item.Node == Section; });
    if (Found == FNodes.end())
        return {0, Count};
    size_t First = Found->Line;
    // A node that only parents others ("A" above "A.1" without a heading of
    // its own) starts after the node before it, whose text may hold its heading.
    if (First == 0 && Section->GetTitle().empty() && Found != FNodes.begin())
        First = std::prev(Found)->Line;
    // The section ends at the next node not below it; when that one only
    // parents others, at the heading of its first child that has one.
    auto Next = std::find_if(std::next(Found), FNodes.end(),
                             [Found](const TNodeLine& Item) { return Item.Depth <= Found->Depth; });
    Next = std::find_if(Next, FNodes.end(), [First](const TNodeLine& Item) { return Item.Line > First; });
    const size_t End = Next == FNodes.end() ? Count : Next->Line;
    return {std::min(First, Count), std::min(End, Count)};
}

TLocatedErratum TErrataLocator::Locate(const TErratum& Erratum) const
{
    TLocatedErratum Result;
    Result.Erratum = &Erratum;
    Result.Section = ErratumSectionNode(FTree, Erratum);
    const TOriginalWords Original = OriginalWords(Erratum.OrigText, COriginalLinesToMatch);
    if (Original.Words.empty())
        return Result;
    const auto [First, End] = SectionLines(Result.Section);
    TWordCursor Start(FLines.Lines(), First, End);
    std::string_view Word;
    size_t Line = 0;
    while (Start.Next(Word, Line)) {
        if (!WordMatches(Original.Words[0], Word, Original.Words.size() == 1))
            continue;
        // Compare the words from here on without moving Start.
        TWordCursor Compare = Start;
        size_t Matched = 1;
        size_t LastLine = Line;
        std::string_view Next;
        size_t NextLine = 0;
        while (Matched < Original.Words.size() && Compare.Next(Next, NextLine) &&
               WordMatches(Original.Words[Matched], Next, Matched + 1 == Original.Words.size())) {
            ++Matched;
            LastLine = NextLine;
        }
        if (Matched >= Original.Needed) {
            Result.Place = TErratumPlace{Line, LastLine};
            return Result;
        }
    }
    return Result;
}

std::vector<TLocatedErratum> LocateErrata(std::span<const TErratum> Errata, const TDocumentLines& Lines,
                                          const IContentsTree& Tree)
{
    std::vector<TLocatedErratum> Located;
    if (Errata.empty())
        return Located;
    const TErrataLocator Locator(Lines, Tree);
    Located.reserve(Errata.size());
    for (const TErratum& Erratum : Errata)
        Located.push_back(Locator.Locate(Erratum));
    return Located;
}
