#include "document/AllHeadings.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "document/HeadingCandidates.h"
#include "document/SectionIndex.h"
#include "platform/CodePage.h"

namespace {

// A two-line title's first line is at least this long: a shorter heading
// would not have been broken.
constexpr size_t CMinTwoLineTitle = 40;

// The column-0 rule holds in a document with at least this many "N.  Title"
// headings and one "N.M.  Title" heading at column 0.
constexpr size_t CMinColumnZeroSections = 3;
constexpr size_t CMinColumnZeroSubsections = 1;

bool IsTrimmed(unsigned char C) { return C <= 32; }

size_t IndentOf(std::string_view Line)
{
    size_t P = 0;
    while (P < Line.size() && IsTrimmed(static_cast<unsigned char>(Line[P])))
        ++P;
    return P;
}

// The usual unnumbered headings, compared in any letter case.
constexpr std::array<std::string_view, 62> CUnnumberedHeadings = {
    "Abstract", "Status of This Memo", "Status of This Document", "Copyright Notice",
    "Copyright Statement", "Full Copyright Statement", "Table of Contents", "Contents",
    "Acknowledgements", "Acknowledgments", "Acknowledgement", "Acknowledgment",
    "Contributors", "Contributing Authors", "Author's Address", "Authors' Addresses",
    "Author's Addresses", "Authors' Address", "Authors Addresses", "Author Address",
    "Authors' Information", "Editor's Address", "Editors' Addresses", "Index",
    "References", "Normative References", "Informative References", "Informational References",
    "Bibliography", "Security Considerations", "IANA Considerations", "Privacy Considerations",
    "Introduction", "Intellectual Property", "Intellectual Property Statement",
    "Intellectual Property Rights", "Editor's Note", "Editors' Note", "Editorial Note",
    "Note to Readers", "Preface", "Foreword", "Glossary", "Terminology", "Conventions",
    "Requirements Language", "Notational Conventions", "Conventions Used in This Document",
    "Overview", "Summary", "Conclusion", "Conclusions", "Changes", "Change Log",
    "Disclaimer", "Notices", "Appendices", "Contact Information", "Abbreviations",
    "Definitions", "Implementation Status", "Working Group Information",
};

// A title does not start with the punctuation of lists, formulas and
// diagrams ("0 -- time stamps", "1 + 2", "2 | 3").
bool StartsTitle(char C)
{
    return std::string_view("-+=*|~/\\_:;,.)]}>").find(C) == std::string_view::npos;
}

// The longest of the usual unnumbered headings.
constexpr size_t CMaxUnnumberedHeading = 40;

bool HoldsDotLeader(std::string_view Line) { return Line.find("...") != std::string_view::npos; }

} // namespace

bool ParseNumberedHeading(std::string_view Line, TNumberedHeading& Heading)
{
    Heading.Path.clear();
    Heading.Title.clear();
    Heading.HasLetter = false;
    Heading.EndsInPeriod = false;
    size_t P = IndentOf(Line);
    Heading.Indent = P;
    uint32_t Value = 0;
    for (;;) {
        const size_t Start = P;
        if (!ParseNumberToken(Line, P, Value))
            break;
        const bool Letter = Line[Start] >= 'A' && Line[Start] <= 'Z';
        const char Terminator = Line[P - 1];
        // A letter needs a period or two spaces after it, and after a period
        // no letter ("A.ISI.EDU" is a host name).
        const bool LetterAfterPeriod = Terminator == '.' && P < Line.size() &&
                                       ((Line[P] >= 'a' && Line[P] <= 'z') || (Line[P] >= 'A' && Line[P] <= 'Z'));
        if (Letter && ((Terminator == ' ' && (P >= Line.size() || Line[P] != ' ')) || LetterAfterPeriod)) {
            P = Start;
            break;
        }
        if (Heading.Path.size() == CMaxHeadingDepth) {
            Heading.Path.clear();
            return false;
        }
        Heading.Path.push_back(Value);
        Heading.HasLetter = Heading.HasLetter || Letter;
        Heading.EndsInPeriod = Terminator == '.';
        if (Terminator == ' ')
            break;
    }
    if (Heading.Path.empty())
        return false;
    if (P < Line.size() && Line[P] == '.')
        ++P;
    while (P < Line.size() && IsTrimmed(static_cast<unsigned char>(Line[P])))
        ++P;
    Heading.TitleColumn = P;
    Heading.Title = TrimControls(Line.substr(P));
    // A title starts with no punctuation of lists or diagrams and holds no run
    // of three spaces (columns of a table or a diagram): "0 -- time stamps
    // only" and "4.  ESTABLISHED -->   <SEQ=101>" are no headings.
    // A lone letter before two spaces is the first word of justified prose
    // when the title goes on with words two spaces apart ("A  problem  which
    // occasionally arises").
    const bool LoneLetter = Heading.Path.size() == 1 && Heading.HasLetter;
    if (!Heading.Title.empty() && (!StartsTitle(Heading.Title.front()) || Heading.Title.find("   ") != std::string::npos ||
                                   (LoneLetter && Heading.Title.find("  ") != std::string::npos))) {
        Heading.Path.clear();
        return false;
    }
    return true;
}

bool ParseAppendixHeading(std::string_view Line, std::vector<uint32_t>& Path)
{
    const std::string_view Text = TrimControls(Line);
    const size_t WordEnd = Text.find(' ');
    if (WordEnd == std::string_view::npos)
        return false;
    const std::string_view Word = Text.substr(0, WordEnd);
    if (!AnsiSameText(Word, "appendix") && !AnsiSameText(Word, "annex"))
        return false;
    size_t P = WordEnd;
    while (P < Text.size() && Text[P] == ' ')
        ++P;
    if (P >= Text.size() || Text[P] < 'A' || Text[P] > 'Z')
        return false;
    std::vector<uint32_t> Components{static_cast<unsigned char>(Text[P])};
    ++P;
    // Subsection numbers after the letter: "Appendix F.1.2.  Title".
    while (P + 1 < Text.size() && Text[P] == '.' && Text[P + 1] >= '0' && Text[P + 1] <= '9') {
        size_t End = P + 1;
        uint64_t Value = 0;
        for (; End < Text.size() && Text[End] >= '0' && Text[End] <= '9'; ++End) {
            Value = Value * 10 + static_cast<uint64_t>(Text[End] - '0');
            if (Value > CMaxComponent)
                return false;
        }
        if (Components.size() == CMaxHeadingDepth)
            return false;
        Components.push_back(static_cast<uint32_t>(Value));
        P = End;
    }
    std::string_view Title;
    if (P == Text.size()) {
        Title = {};
    } else if (Text[P] == '.' || Text[P] == ':' || Text[P] == '-') {
        Title = TrimControls(Text.substr(P + 1));
    } else if (Text[P] == ' ' && P + 1 < Text.size() && (Text[P + 1] == ' ' || Text[P + 1] == '-' || Text[P + 1] == ':')) {
        Title = TrimControls(Text.substr(P + 1));
        if (!Title.empty() && (Title.front() == '-' || Title.front() == ':'))
            Title = TrimControls(Title.substr(1));
    } else {
        return false;
    }
    // A sentence: ending in a period, or going on in lower case ("Appendix A.1 and appendix B").
    if (!Title.empty() && (Title.back() == '.' || (Title.front() >= 'a' && Title.front() <= 'z')))
        return false;
    // A contents line: a page number set off at the end.
    const size_t LastGap = Title.rfind("  ");
    if (LastGap != std::string_view::npos) {
        const std::string_view Last = TrimControls(Title.substr(LastGap));
        if (!Last.empty() && Last.find_first_not_of("0123456789") == std::string_view::npos)
            return false;
    }
    Path = std::move(Components);
    return true;
}

bool IsUnnumberedHeading(std::string_view Line)
{
    const std::string_view Text = TrimControls(Line);
    if (Text.size() > CMaxUnnumberedHeading)
        return false;
    for (const std::string_view Heading : CUnnumberedHeadings)
        if (AnsiSameText(Text, Heading))
            return true;
    return false;
}

bool IsDeferredTitle(std::string_view Title)
{
    if (Title.empty())
        return true;
    const char Last = Title.back();
    if (Last == '.' || Last == ',' || Last == ';' || Last == ':')
        return true;
    return Title.front() >= 'a' && Title.front() <= 'z';
}

namespace {

// One heading as the walk finds it: its lines stay in the document.
struct THeadingView {
    TFoundHeading::TKind Kind = TFoundHeading::TKind::hkNumbered;
    const std::vector<uint32_t>* Path = nullptr;
    std::string_view First;
    // The second line of a two-line title, trimmed; empty otherwise.
    std::string_view Second;
    size_t Line = 0;
    bool Deferred = false;

    size_t LineCount() const { return Second.empty() ? 1 : 2; }
    std::string Text() const
    {
        std::string Result(First);
        if (!Second.empty()) {
            Result += ' ';
            Result += Second;
        }
        return Result;
    }
};

// Whether the column-0 rule holds: counted over the numbered one-line
// paragraphs at column 0 (a blank line above and below).
bool ColumnZeroRuleHolds(const std::vector<std::string>& L)
{
    size_t Sections = 0;
    size_t Subsections = 0;
    TNumberedHeading Numbered;
    for (size_t C = 1; C + 1 < L.size(); ++C) {
        const std::string& Line = L[C];
        if (Line.empty() || Line[0] < '0' || Line[0] > '9' || !IsBlankLine(L[C - 1]) || !IsBlankLine(L[C + 1]) ||
            HoldsDotLeader(Line) || !ParseNumberedHeading(Line, Numbered) || Numbered.HasLetter)
            continue;
        Sections += Numbered.Path.size() == 1 ? 1 : 0;
        Subsections += Numbered.Path.size() == 2 ? 1 : 0;
        if (Sections >= CMinColumnZeroSections && Subsections >= CMinColumnZeroSubsections)
            return true;
    }
    return false;
}

// Calls Visit for every heading of Lines in document order (the rules of FindAllHeadings).
template <typename TVisit>
void ForEachHeading(const TDocumentLines& Lines, TVisit&& Visit)
{
    const std::vector<std::string>& L = Lines.Lines();
    const size_t Count = L.size();
    const bool ColumnZero = ColumnZeroRuleHolds(L);
    TNumberedHeading Numbered;
    std::vector<uint32_t> Letter;
    THeadingView Heading;
    ForEachHeadingCandidate(L, [&](size_t C) -> size_t {
        const std::string& Line = L[C];
        if (IsBlankLine(Line) || (ColumnZero && IsTrimmed(static_cast<unsigned char>(Line[0]))) || HoldsDotLeader(Line))
            return 1;
        Heading.Line = C;
        Heading.First = TrimControls(Line);
        Heading.Second = {};
        Heading.Deferred = false;
        if (IsBlankLine(L[C + 1])) {
            if (ParseNumberedHeading(Line, Numbered)) {
                Heading.Kind = TFoundHeading::TKind::hkNumbered;
                Heading.Path = &Numbered.Path;
                Heading.Deferred = IsDeferredTitle(Numbered.Title);
            } else if (ParseAppendixHeading(Line, Letter)) {
                Heading.Kind = TFoundHeading::TKind::hkAppendix;
                Heading.Path = &Letter;
            } else if (IsUnnumberedHeading(Line)) {
                Heading.Kind = TFoundHeading::TKind::hkUnnumbered;
                Heading.Path = nullptr;
            } else {
                return 1;
            }
            Visit(std::as_const(Heading));
            return 1;
        }
        // A two-line title: the second line is taken with it, and the walk
        // goes on with the blank line after it.
        if (C + 2 >= Count || !IsBlankLine(L[C + 2]) || Line.size() < CMinTwoLineTitle ||
            IsTrimmed(static_cast<unsigned char>(Line[0])))
            return 1;
        const std::string& Next = L[C + 1];
        const std::string_view NextText = TrimControls(Next);
        if (NextText.empty() || NextText.back() == '.' || HoldsDotLeader(Next) || !ParseNumberedHeading(Line, Numbered) ||
            Numbered.Title.empty() || IndentOf(Next) != Numbered.TitleColumn)
            return 1;
        Heading.Kind = TFoundHeading::TKind::hkNumbered;
        Heading.Path = &Numbered.Path;
        Heading.Second = NextText;
        // The joined title starts as the first line's and ends as the second's.
        Heading.Deferred = IsDeferredTitle(std::string(1, Numbered.Title.front()) + NextText.back());
        Visit(std::as_const(Heading));
        return 2;
    });
}

// The node of each number path while the tree is built, with the heading
// that holds it (none while the node exists only as a parent).
class THeadingNodes final {
public:
    struct TSlot {
        TContentsNode* Node = nullptr;
        size_t Holder = SIZE_MAX;
    };

    explicit THeadingNodes(IContentsTree& Tree) : FTree(Tree) {}

    TSlot& FindOrAdd(const std::vector<uint32_t>& Path)
    {
        TSlot* Slot = nullptr;
        for (const uint32_t Component : Path) {
            TContentsNode* Parent = Slot ? Slot->Node : nullptr;
            const auto [Found, Added] = FSlots.try_emplace({Parent, Component});
            if (Added)
                Found->second.Node = FTree.AddChild(Parent, Component);
            Slot = &Found->second;
        }
        return *Slot;
    }

private:
    IContentsTree& FTree;
    std::unordered_map<TSectionKey, TSlot, TSectionKeyHash> FSlots;
};

} // namespace

std::vector<TFoundHeading> FindAllHeadings(const TDocumentLines& Lines)
{
    std::vector<TFoundHeading> Headings;
    ForEachHeading(Lines, [&Headings](const THeadingView& View) {
        TFoundHeading Heading;
        Heading.Kind = View.Kind;
        if (View.Path)
            Heading.Path = *View.Path;
        Heading.Text = View.Text();
        Heading.Line = View.Line;
        Heading.LineCount = View.LineCount();
        Heading.Deferred = View.Deferred;
        Headings.push_back(std::move(Heading));
    });
    return Headings;
}

void BuildAllHeadingsContents(const TDocumentLines& Lines, IContentsTree& Tree, IContentsView& View)
{
    Tree.ClearNodes();
    const TEditBracket Bracket(View);
    // The headings that hold a node: where they stand, and whether a later one may take it.
    struct THolder {
        size_t Line;
        size_t LineCount;
        bool Deferred;
        bool Holds;
    };
    std::vector<THolder> Holders;
    THeadingNodes Nodes(Tree);
    ForEachHeading(Lines, [&](const THeadingView& Heading) {
        TContentsNode* Node = nullptr;
        if (Heading.Kind == TFoundHeading::TKind::hkUnnumbered) {
            Node = Tree.AddChild(nullptr, 0);
            Tree.SetUnnumbered(*Node);
        } else {
            THeadingNodes::TSlot& Slot = Nodes.FindOrAdd(*Heading.Path);
            if (Slot.Holder != SIZE_MAX) {
                THolder& Earlier = Holders[Slot.Holder];
                if (!Earlier.Deferred || Heading.Deferred)
                    return;
                Earlier.Holds = false;
            }
            Slot.Holder = Holders.size();
            Node = Slot.Node;
        }
        Holders.push_back({Heading.Line, Heading.LineCount(), Heading.Deferred, true});
        Tree.SetHeading(*Node, Heading.Text(), Heading.Line);
    });
    // A level the document has no heading for (13.1 above 13.1.1) shows its number.
    std::vector<std::string> Numbers;
    ForEachContentsNode(Tree, [&Tree, &Numbers](TContentsNode& Node, size_t Depth) {
        Numbers.resize(Depth);
        const uint32_t Component = Node.GetComponent();
        // Letters number appendices, which stand at the top.
        const bool Letter = Depth == 0 && Component >= 'A' && Component <= 'Z';
        std::string Number = Letter ? std::string(1, static_cast<char>(Component)) : std::to_string(Component);
        if (Depth > 0)
            Number = Numbers.back() + "." + Number;
        if (Node.IsNumbered() && Node.GetTitle().empty() && Node.GetLine() == 0)
            Tree.SetHeading(Node, Number, 0);
        Numbers.push_back(std::move(Number));
    });
    std::vector<size_t> Emphasised;
    Emphasised.reserve(Holders.size() + 8);
    for (const THolder& Holder : Holders)
        if (Holder.Holds)
            for (size_t Line = Holder.Line; Line < Holder.Line + Holder.LineCount; ++Line)
                Emphasised.push_back(Line);
    // Holders come in document order; one that took over a node came later
    // than the one it replaced, so the list is in order already.
    for (const size_t Line : Emphasised)
        View.EmphasiseLine(Line);
}
