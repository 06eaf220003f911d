/*
 * Turns a document's numbered heading lines into a tree of sections and offers the parsing, title
 * and tree-walking helpers for that work. A candidate line passes through ParseHeading, which
 * reads its number path token by token. The path then selects a chain of nodes, adding those that
 * do not exist yet, and the last node receives the title and line. Clearing the tree comes first,
 * since a node that already has a title refuses a later heading. The contents mode decides between
 * this builder and the all-headings one.
 */
#include "document/Contents.h"

#include <utility>

#include "document/AllHeadings.h"
#include "document/HeadingCandidates.h"
#include "document/SectionIndex.h"

namespace {

bool IsTrimmed(unsigned char C) { return C <= 32; }

} // namespace

// The result is a view into the caller's bytes, so it lives only as long as they do. A line of
// nothing but blanks and controls gives an empty view.
std::string_view TrimControls(std::string_view S)
{
    size_t Begin = 0;
    size_t End = S.size();
    while (Begin < End && IsTrimmed(static_cast<unsigned char>(S[Begin])))
        ++Begin;
    while (End > Begin && IsTrimmed(static_cast<unsigned char>(S[End - 1])))
        --End;
    return S.substr(Begin, End - Begin);
}

void IContentsTree::SetHeading(TContentsNode& Node, std::string Title, size_t Line)
{
    Node.FTitle = std::move(Title);
    Node.FLine = Line;
    HeadingChanged(Node);
}

bool ParseNumberToken(std::string_view Line, size_t& Position, uint32_t& Value)
{
    size_t P = Position;
    uint64_t V = 0;
    if (P < Line.size() && Line[P] >= 'A' && Line[P] <= 'Z') {
        V = static_cast<unsigned char>(Line[P]);
        ++P;
    } else {
        const size_t Start = P;
        for (; P < Line.size() && Line[P] >= '0' && Line[P] <= '9'; ++P) {
            V = V * 10 + static_cast<uint64_t>(Line[P] - '0');
            // Checked at each digit, so a very long run of digits cannot overflow V.
            if (V > CMaxComponent)
                return false;
        }
        if (P == Start)
            return false;
    }
    if (P >= Line.size() || (Line[P] != '.' && Line[P] != ' '))
        return false;
    Value = static_cast<uint32_t>(V);
    Position = P + 1;
    return true;
}

bool ParseHeading(std::string_view Line, std::vector<uint32_t>& Path, std::string& Title)
{
    Path.clear();
    Title.clear();
    size_t P = 0;
    while (P < Line.size() && IsTrimmed(static_cast<unsigned char>(Line[P])))
        ++P;
    uint32_t Value = 0;
    while (ParseNumberToken(Line, P, Value)) {
        if (Path.size() == CMaxHeadingDepth) {
            Path.clear();
            return false;
        }
        Path.push_back(Value);
    }
    if (Path.empty())
        return false;
    if (P < Line.size() && Line[P] == '.')
        ++P;
    Title = TrimControls(Line.substr(P));
    return true;
}

std::string NormaliseTitle(std::string_view Title, TTextEncoding Encoding)
{
    std::string Result(Title);
    // In UTF-8, bytes above 127 are parts of longer sequences, so only ASCII letters may be
    // changed one byte at a time.
    if (Encoding == TTextEncoding::teUtf8) {
        for (char& C : Result)
            if (C >= 'A' && C <= 'Z')
                C = static_cast<char>(C - 'A' + 'a');
    } else {
        for (char& C : Result)
            C = static_cast<char>(AnsiLowerChar(static_cast<unsigned char>(C)));
    }
    if (!Result.empty() && Result[0] >= 'a' && Result[0] <= 'z')
        Result[0] = static_cast<char>(Result[0] - 'a' + 'A');
    return Result;
}

TContentsNode* FindChildSection(const IContentsTree& Tree, const TContentsNode* Parent, uint32_t Value)
{
    const size_t Count = Tree.GetChildCount(Parent);
    for (size_t I = 0; I < Count; ++I) {
        TContentsNode* Child = Tree.GetChild(Parent, I);
        // Unnumbered nodes carry component 0 too, so the number test keeps them from being taken
        // for a section 0.
        if (Child->GetComponent() == Value && Child->IsNumbered())
            return Child;
    }
    return nullptr;
}

TContentsNode& FindOrAddSection(IContentsTree& Tree, TContentsNode* Parent, uint32_t Value)
{
    TContentsNode* Child = FindChildSection(Tree, Parent, Value);
    return Child ? *Child : *Tree.AddChild(Parent, Value);
}

void BuildContents(const TDocumentLines& Lines, IContentsTree& Tree, IContentsView& View)
{
    Tree.ClearNodes();
    const TEditBracket Bracket(View);
    const std::vector<std::string>& L = Lines.Lines();
    std::vector<uint32_t> Path;
    std::string Title;
    TSectionIndex Sections(Tree);
    // Whatever a candidate turns out to be, the walk goes on with the line after it.
    ForEachHeadingCandidate(L, [&](size_t C) -> size_t {
        const std::string& Line = L[C];
        if (Line.find("...") != std::string::npos || !IsBlankLine(L[C + 1]))
            return 1;
        if (!ParseHeading(Line, Path, Title))
            return 1;
        TContentsNode* Node = nullptr;
        for (const uint32_t Component : Path)
            Node = &Sections.FindOrAdd(Node, Component);
        // The first heading with a title keeps the node. One added only as a parent, or by a
        // heading without a title, is still open to a later heading.
        if (!Node->GetTitle().empty())
            return 1;
        Tree.SetHeading(*Node, NormaliseTitle(Title, Lines.GetEncoding()), C);
        View.EmphasiseLine(C);
        return 1;
    });
}

void BuildContents(const TDocumentLines& Lines, IContentsTree& Tree, IContentsView& View, TContentsMode Mode)
{
    if (Mode == TContentsMode::cmAllHeadings)
        BuildAllHeadingsContents(Lines, Tree, View);
    else
        BuildContents(Lines, Tree, View);
}

void ForEachContentsNode(const IContentsTree& Tree,
                         const std::function<void(TContentsNode& Node, size_t Depth)>& Visit)
{
    FindContentsNode(Tree, nullptr, [&Visit](TContentsNode& Node, size_t Depth) {
        Visit(Node, Depth);
        return false;
    });
}

// Walks depth first, parents before their children, and stops at the first node that passes Test.
// Root itself is not tested; its children have depth 0, and a null Root starts at the top level.
TContentsNode* FindContentsNode(const IContentsTree& Tree, const TContentsNode* Root,
                                const std::function<bool(TContentsNode& Node, size_t Depth)>& Test)
{
    // An explicit stack of (parent, next child index): a document can nest deeper than the call stack.
    std::vector<std::pair<const TContentsNode*, size_t>> Stack;
    Stack.emplace_back(Root, 0);
    while (!Stack.empty()) {
        auto& [Parent, Next] = Stack.back();
        if (Next >= Tree.GetChildCount(Parent)) {
            Stack.pop_back();
            continue;
        }
        // Next must advance before the push below, which may move the stack's storage and leave
        // both references dangling.
        TContentsNode* Child = Tree.GetChild(Parent, Next++);
        if (Test(*Child, Stack.size() - 1))
            return Child;
        Stack.emplace_back(Child, 0);
    }
    return nullptr;
}
