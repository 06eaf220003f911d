#include "references/References.h"

#include <cstring>
#include <optional>
#include <unordered_map>

namespace {

bool IsDigit(char C)
{
    return C >= '0' && C <= '9';
}

bool IsLetter(char C)
{
    return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z');
}

bool IsCapital(char C)
{
    return C >= 'A' && C <= 'Z';
}

bool IsLetterOrDigit(char C)
{
    return IsLetter(C) || IsDigit(C);
}

bool IsBlank(char C)
{
    return C == ' ' || C == '\t';
}

bool IsTagChar(char C)
{
    if (IsLetterOrDigit(C))
        return true;
    switch (C) {
    case '-':
    case '_':
    case '.':
    case '/':
    case ':':
    case '+':
        return true;
    default:
        return false;
    }
}

// A reference entry: its line and the RFC its text names first (0 for none).
struct TEntry {
    size_t Line = 0;
    uint32_t Rfc = 0;
};

// The section keywords; a plural one may be followed by a list of paths.
struct TKeyword {
    std::string_view Word;
    bool Plural;
};

// Longer words first, so that "Sections" is not read as "Section".
constexpr TKeyword CKeywords[] = {
    {"Sections", true}, {"sections", true}, {"Appendices", true}, {"Section", false},
    {"section", false}, {"Appendix", false}, {"appendix", false},
};

// What joins the paths of a list, longer forms first; a space may be a line break.
constexpr std::string_view CListJoiners[] = {", and ", ", or ", " and ", " or ", ", "};

// What may follow " of " and still mean a section of this document.
constexpr std::string_view CThisDocument[] = {"this document", "this specification"};

class TScanner final {
public:
    TScanner(const TDocumentLines& Lines, const IContentsTree& Tree) : FLines(Lines.Lines()), FTree(Tree) {}

    std::vector<TReference> Run();

private:
    const std::string& LineAt(size_t Index) const { return FLines[Index]; }
    char CharAt(TTextPoint P) const
    {
        const std::string& Line = LineAt(P.Line);
        return P.Column < Line.size() ? Line[P.Column] : '\0';
    }

    // Moves past one space, or past a line break and the next line's leading blanks.
    bool SkipSpace(TTextPoint& P) const;
    // Moves past Text, where each space of Text may be a line break with leading blanks.
    bool SkipText(TTextPoint& P, std::string_view Text) const;
    // Moves past Word when it is on the line at P.
    bool SkipWord(TTextPoint& P, std::string_view Word) const;

    // "RFC n" at P: on success Number is n and P moves past its digits.
    bool MatchRfc(TTextPoint& P, uint32_t& Number) const;
    // "[TAG]" at P: on success Tag is TAG and P moves past the bracket.
    bool MatchTag(TTextPoint& P, std::string& Tag) const;
    // A number path at P, on its line: on success Path is it and P moves past it.
    bool MatchPath(TTextPoint& P, std::string& Path) const;

    // The RFC a citation of Tag names for a section: its entry's RFC, or n for
    // a tag "RFCn" or "RFC-n" without an entry; 0 for none.
    uint32_t TagRfc(const std::string& Tag) const;

    void FindEntries();
    uint32_t FirstRfcOfEntry(size_t Line, size_t TagEnd) const;

    // A reference starting at P; true (and P past what it read) when one was read.
    bool ScanRfc(TTextPoint& P);
    bool ScanCitation(TTextPoint& P);
    bool ScanSection(TTextPoint& P);

    void Add(TTextPoint Start, TTextPoint End, TReferenceTarget Target, uint32_t SectionRfc);
    // Adds a reference to RFC Number from Start to End and moves Start to End.
    void AddRfc(TTextPoint& Start, TTextPoint End, uint32_t Number);

    const std::vector<std::string>& FLines;
    const IContentsTree& FTree;
    std::unordered_map<std::string, TEntry> FEntries;
    std::vector<TReference> FFound;
    // Where the last reference that names a document for a following
    // "RFC n, Section x" ended, and that document (0: names none).
    bool FHasLast = false;
    TTextPoint FLastEnd;
    uint32_t FLastRfc = 0;
};

bool TScanner::SkipSpace(TTextPoint& P) const
{
    const std::string& Line = LineAt(P.Line);
    if (P.Column < Line.size()) {
        if (Line[P.Column] != ' ')
            return false;
        ++P.Column;
        return true;
    }
    if (P.Line + 1 >= FLines.size())
        return false;
    const std::string& Next = LineAt(P.Line + 1);
    size_t Column = 0;
    while (Column < Next.size() && IsBlank(Next[Column]))
        ++Column;
    P = {P.Line + 1, Column};
    return true;
}

bool TScanner::SkipWord(TTextPoint& P, std::string_view Word) const
{
    const std::string& Line = LineAt(P.Line);
    if (std::string_view(Line).substr(P.Column).starts_with(Word)) {
        P.Column += Word.size();
        return true;
    }
    return false;
}

bool TScanner::SkipText(TTextPoint& P, std::string_view Text) const
{
    TTextPoint Q = P;
    size_t I = 0;
    while (I < Text.size()) {
        if (Text[I] == ' ') {
            if (!SkipSpace(Q))
                return false;
            ++I;
            continue;
        }
        const size_t Space = Text.find(' ', I);
        const std::string_view Word = Text.substr(I, Space == std::string_view::npos ? std::string_view::npos : Space - I);
        if (!SkipWord(Q, Word))
            return false;
        I += Word.size();
    }
    P = Q;
    return true;
}

bool TScanner::MatchRfc(TTextPoint& P, uint32_t& Number) const
{
    const std::string& Line = LineAt(P.Line);
    if (Line.compare(P.Column, 3, "RFC") != 0)
        return false;
    if (P.Column > 0 && IsLetterOrDigit(Line[P.Column - 1]))
        return false;
    TTextPoint Q{P.Line, P.Column + 3};
    const char After = CharAt(Q);
    if (After == ' ' || After == '-')
        ++Q.Column;
    else if (Q.Column >= Line.size() && !SkipSpace(Q))
        return false;
    const std::string& DigitsLine = LineAt(Q.Line);
    size_t End = Q.Column;
    uint32_t Value = 0;
    while (End < DigitsLine.size() && IsDigit(DigitsLine[End]) && End - Q.Column < CMaxRfcDigits) {
        Value = Value * 10 + static_cast<uint32_t>(DigitsLine[End] - '0');
        ++End;
    }
    if (End == Q.Column || Value == 0)
        return false;
    if (End < DigitsLine.size() && IsLetterOrDigit(DigitsLine[End]))
        return false;
    Number = Value;
    P = {Q.Line, End};
    return true;
}

bool TScanner::MatchTag(TTextPoint& P, std::string& Tag) const
{
    const std::string& Line = LineAt(P.Line);
    if (CharAt(P) != '[')
        return false;
    size_t End = P.Column + 1;
    while (End < Line.size() && IsTagChar(Line[End]) && End - P.Column - 1 < CMaxCitationTag)
        ++End;
    const size_t Length = End - P.Column - 1;
    if (Length == 0 || End >= Line.size() || Line[End] != ']')
        return false;
    Tag.assign(Line, P.Column + 1, Length);
    P.Column = End + 1;
    return true;
}

bool TScanner::MatchPath(TTextPoint& P, std::string& Path) const
{
    const std::string& Line = LineAt(P.Line);
    size_t End = P.Column;
    // One component at End: a run of digits or one capital letter.
    const auto Component = [&Line](size_t& At) {
        if (At < Line.size() && IsDigit(Line[At])) {
            while (At < Line.size() && IsDigit(Line[At]))
                ++At;
            return true;
        }
        if (At < Line.size() && IsCapital(Line[At])) {
            ++At;
            return true;
        }
        return false;
    };
    if (!Component(End))
        return false;
    for (;;) {
        size_t Next = End;
        if (Next < Line.size() && Line[Next] == '.') {
            ++Next;
            if (Component(Next)) {
                End = Next;
                continue;
            }
        }
        break;
    }
    // A final period is not part of the path; what follows it must not be a letter or digit either.
    size_t After = End;
    if (After < Line.size() && Line[After] == '.')
        ++After;
    if (After < Line.size() && IsLetterOrDigit(Line[After]))
        return false;
    Path.assign(Line, P.Column, End - P.Column);
    P.Column = End;
    return true;
}

uint32_t TScanner::TagRfc(const std::string& Tag) const
{
    const auto Found = FEntries.find(Tag);
    if (Found != FEntries.end())
        return Found->second.Rfc;
    std::string_view Digits(Tag);
    if (!Digits.starts_with("RFC"))
        return 0;
    Digits.remove_prefix(3);
    if (Digits.starts_with('-'))
        Digits.remove_prefix(1);
    if (Digits.empty() || Digits.size() > CMaxRfcDigits)
        return 0;
    uint32_t Value = 0;
    for (const char C : Digits) {
        if (!IsDigit(C))
            return 0;
        Value = Value * 10 + static_cast<uint32_t>(C - '0');
    }
    return Value;
}

void TScanner::FindEntries()
{
    // Entry-shaped lines: the first non-blank text is "[TAG]" followed by a blank or the line's end.
    std::vector<std::pair<size_t, size_t>> Shaped; // line, column after the tag
    std::string Tag;
    for (size_t I = 0; I < FLines.size(); ++I) {
        const std::string& Line = FLines[I];
        TTextPoint P{I, 0};
        while (P.Column < Line.size() && IsBlank(Line[P.Column]))
            ++P.Column;
        if (!MatchTag(P, Tag) || (P.Column < Line.size() && !IsBlank(Line[P.Column])))
            continue;
        Shaped.emplace_back(I, P.Column);
        FEntries[Tag].Line = I; // the last such line of a tag is its entry
    }
    for (auto& [EntryTag, Entry] : FEntries) {
        for (const auto& [Line, TagEnd] : Shaped) {
            if (Line == Entry.Line) {
                Entry.Rfc = FirstRfcOfEntry(Line, TagEnd);
                break;
            }
        }
    }
}

uint32_t TScanner::FirstRfcOfEntry(size_t Line, size_t TagEnd) const
{
    // The entry's text runs to the next entry-shaped line or blank line.
    std::string Tag;
    for (size_t I = Line; I < FLines.size(); ++I) {
        const std::string& Text = FLines[I];
        if (I > Line) {
            if (IsBlankLine(Text))
                break;
            TTextPoint P{I, 0};
            while (P.Column < Text.size() && IsBlank(Text[P.Column]))
                ++P.Column;
            if (MatchTag(P, Tag) && (P.Column >= Text.size() || IsBlank(Text[P.Column])))
                break;
        }
        for (size_t Column = I == Line ? TagEnd : 0; Column < Text.size(); ++Column) {
            TTextPoint P{I, Column};
            uint32_t Number = 0;
            if (Text[Column] == 'R' && MatchRfc(P, Number))
                return Number;
        }
    }
    return 0;
}

void TScanner::Add(TTextPoint Start, TTextPoint End, TReferenceTarget Target, uint32_t SectionRfc)
{
    FFound.push_back({Start, End, std::move(Target)});
    FHasLast = true;
    FLastEnd = End;
    FLastRfc = SectionRfc;
}

void TScanner::AddRfc(TTextPoint& Start, TTextPoint End, uint32_t Number)
{
    TReferenceTarget Target;
    Target.Series = TDocumentSeries::dsRfc;
    Target.Number = Number;
    Add(Start, End, std::move(Target), Number);
    Start = End;
}

bool TScanner::ScanRfc(TTextPoint& P)
{
    TTextPoint End = P;
    uint32_t Number = 0;
    if (!MatchRfc(End, Number))
        return false;
    AddRfc(P, End, Number);
    return true;
}

bool TScanner::ScanCitation(TTextPoint& P)
{
    TTextPoint End = P;
    std::string Tag;
    if (!MatchTag(End, Tag))
        return false;
    const auto Found = FEntries.find(Tag);
    if (Found != FEntries.end()) {
        const TEntry& Entry = Found->second;
        if (Entry.Line == P.Line) {
            // The entry's own tag, when it is the first text of its line, is no link.
            const std::string& Line = LineAt(P.Line);
            size_t First = 0;
            while (First < Line.size() && IsBlank(Line[First]))
                ++First;
            if (First == P.Column) {
                P = End;
                return true;
            }
        }
        TReferenceTarget Target;
        Target.Tag = Tag;
        Target.EntryLine = Entry.Line;
        Add(P, End, std::move(Target), Entry.Rfc);
        P = End;
        return true;
    }
    const uint32_t Rfc = TagRfc(Tag);
    if (Rfc == 0)
        return false;
    AddRfc(P, End, Rfc);
    return true;
}

bool TScanner::ScanSection(TTextPoint& P)
{
    const std::string& Line = LineAt(P.Line);
    if (P.Column > 0 && IsLetter(Line[P.Column - 1]))
        return false;
    const TKeyword* Keyword = nullptr;
    for (const TKeyword& K : CKeywords) {
        if (std::string_view(Line).substr(P.Column).starts_with(K.Word)) {
            Keyword = &K;
            break;
        }
    }
    if (Keyword == nullptr)
        return false;
    TTextPoint Q{P.Line, P.Column + Keyword->Word.size()};
    std::string Path;
    if (!SkipSpace(Q) || !MatchPath(Q, Path))
        return false;

    // The spans: the keyword with the first path, then each further path alone.
    struct TSpan {
        TTextPoint Start;
        TTextPoint End;
        std::string Path;
    };
    std::vector<TSpan> Spans{{P, Q, Path}};
    while (Keyword->Plural) {
        bool Joined = false;
        for (const std::string_view Joiner : CListJoiners) {
            TTextPoint R = Q;
            if (!SkipText(R, Joiner))
                continue;
            const TTextPoint Start = R;
            if (MatchPath(R, Path)) {
                Spans.push_back({Start, R, Path});
                Q = R;
                Joined = true;
            }
            break;
        }
        if (!Joined)
            break;
    }

    // Whose sections: " of RFC n", " of [TAG]", a directly preceding "RFC n, " or "[TAG], ", else this document's.
    bool Linked = true;
    bool ThisDocument = true;
    uint32_t Rfc = 0;
    TTextPoint Of = Q;
    if (SkipText(Of, " of ")) {
        TTextPoint R = Of;
        std::string Tag;
        uint32_t Number = 0;
        bool This = false;
        for (const std::string_view Words : CThisDocument) {
            TTextPoint W = Of;
            if (SkipText(W, Words) && !IsLetterOrDigit(CharAt(W)))
                This = true;
        }
        if (MatchRfc(R, Number)) {
            ThisDocument = false;
            Rfc = Number;
        } else if (MatchTag(R, Tag) && TagRfc(Tag) != 0) {
            ThisDocument = false;
            Rfc = TagRfc(Tag);
        } else if (!This) {
            Linked = false;
        }
    } else if (FHasLast) {
        TTextPoint AfterLast = FLastEnd;
        if (SkipText(AfterLast, ", ") && AfterLast == P) {
            ThisDocument = false;
            Rfc = FLastRfc;
            Linked = Rfc != 0;
        }
    }

    if (Linked) {
        for (TSpan& Span : Spans) {
            if (ThisDocument && FindSectionByPath(FTree, Span.Path) == nullptr)
                continue;
            TReferenceTarget Target;
            if (!ThisDocument) {
                Target.Series = TDocumentSeries::dsRfc;
                Target.Number = Rfc;
            }
            Target.Section = std::move(Span.Path);
            FFound.push_back({Span.Start, Span.End, std::move(Target)});
        }
    }
    // A section reference names no document for a following one.
    FHasLast = false;
    P = Q;
    return true;
}

// True when the Size bytes at Data (followed by a NUL) hold "section" or "appendix".
bool HasLowerCaseKeyword(const char* Data, size_t Size)
{
    // strstr is the faster search; a line with a NUL inside needs memmem.
    if (std::strlen(Data) == Size)
        return std::strstr(Data, "section") != nullptr || std::strstr(Data, "appendix") != nullptr;
    return memmem(Data, Size, "section", 7) != nullptr || memmem(Data, Size, "appendix", 8) != nullptr;
}

std::vector<TReference> TScanner::Run()
{
    FindEntries();
    // The byte that must follow each byte a reference can start with ('R' of
    // "RFC", 'S' of "Section", 'A' of "Appendix", ...; 1: any byte after '[').
    char Second[256] = {};
    Second[static_cast<unsigned char>('R')] = 'F';
    Second[static_cast<unsigned char>('S')] = 'e';
    Second[static_cast<unsigned char>('s')] = 'e';
    Second[static_cast<unsigned char>('A')] = 'p';
    Second[static_cast<unsigned char>('a')] = 'p';
    Second[static_cast<unsigned char>('[')] = 1;
    size_t LineIndex = 0;
    size_t Column = 0;
    while (LineIndex < FLines.size()) {
        const std::string& Line = FLines[LineIndex];
        const char* const Data = Line.data();
        const size_t Size = Line.size();
        // The bytes to stop at: lower-case starts only on the few lines with a
        // lower-case keyword, as 's' and 'a' are everywhere in text.
        const bool LowerCase = HasLowerCaseKeyword(Data, Size);
        const char* const Stops = LowerCase ? "RSAsa[" : "RSA[";
        bool Moved = false;
        while (Column < Size) {
            // The line's bytes end with a NUL, where strcspn stops at the latest.
            Column += std::strcspn(Data + Column, Stops);
            if (Column >= Size)
                break;
            const char C = Data[Column];
            const char Next = Second[static_cast<unsigned char>(C)];
            if (Next == 0 || (Next != 1 && (Column + 1 >= Size || Data[Column + 1] != Next))) {
                ++Column;
                continue;
            }
            // Keywords and "RFC" must not follow a letter.
            if (Next != 1 && Column > 0 && IsLetter(Data[Column - 1])) {
                ++Column;
                continue;
            }
            TTextPoint P{LineIndex, Column};
            const bool Read = C == 'R' ? ScanRfc(P) : C == '[' ? ScanCitation(P) : ScanSection(P);
            if (!Read) {
                ++Column;
                continue;
            }
            // A reference read ends past its start, perhaps on a later line.
            Column = P.Column;
            if (P.Line != LineIndex) {
                LineIndex = P.Line;
                Moved = true;
                break;
            }
        }
        if (!Moved) {
            ++LineIndex;
            Column = 0;
        }
    }
    return std::move(FFound);
}

std::string SeriesPrefix(TDocumentSeries Series)
{
    switch (Series) {
    case TDocumentSeries::dsRfc:
        return "rfc";
    case TDocumentSeries::dsStd:
        return "std";
    case TDocumentSeries::dsBcp:
        return "bcp";
    case TDocumentSeries::dsFyi:
        return "fyi";
    case TDocumentSeries::dsThis:
        break;
    }
    return {};
}

} // namespace

std::vector<TReference> FindReferences(const TDocumentLines& Lines, const IContentsTree& Tree)
{
    return TScanner(Lines, Tree).Run();
}

std::string FormatTarget(const TReferenceTarget& Target)
{
    std::string Text;
    if (Target.Series != TDocumentSeries::dsThis)
        Text = SeriesPrefix(Target.Series) + std::to_string(Target.Number);
    if (!Target.Section.empty())
        Text += "#section-" + Target.Section;
    else if (!Target.Tag.empty())
        Text += "#ref-" + Target.Tag;
    return Text;
}

std::string DescribeTarget(const TReferenceTarget& Target)
{
    std::string Text;
    switch (Target.Series) {
    case TDocumentSeries::dsRfc:
        Text = RfcFileName(Target.Number);
        break;
    case TDocumentSeries::dsStd:
        Text = "STD " + std::to_string(Target.Number);
        break;
    case TDocumentSeries::dsBcp:
        Text = "BCP " + std::to_string(Target.Number);
        break;
    case TDocumentSeries::dsFyi:
        Text = "FYI " + std::to_string(Target.Number);
        break;
    case TDocumentSeries::dsThis:
        break;
    }
    std::string Place;
    // A lettered path ("A", "B.2") is an appendix's.
    if (!Target.Section.empty())
        Place = std::string(IsCapital(Target.Section[0]) ? "appendix " : "section ") + Target.Section;
    else if (!Target.Tag.empty())
        Place = "reference [" + Target.Tag + "]";
    if (!Text.empty() && !Place.empty())
        Text += ", ";
    return Text + Place;
}

std::string RfcFileName(uint32_t Number)
{
    return "rfc" + std::to_string(Number) + ".txt";
}

TContentsNode* FindSectionByPath(const IContentsTree& Tree, std::string_view Path)
{
    TContentsNode* Node = nullptr;
    size_t I = 0;
    while (true) {
        uint32_t Value = 0;
        if (I < Path.size() && IsCapital(Path[I]) && (I + 1 == Path.size() || Path[I + 1] == '.')) {
            Value = static_cast<unsigned char>(Path[I]);
            ++I;
        } else {
            const size_t Start = I;
            uint64_t Number = 0;
            while (I < Path.size() && IsDigit(Path[I])) {
                Number = Number * 10 + static_cast<uint64_t>(Path[I] - '0');
                if (Number > CMaxComponent)
                    return nullptr;
                ++I;
            }
            if (I == Start)
                return nullptr;
            Value = static_cast<uint32_t>(Number);
        }
        Node = FindChildSection(Tree, Node, Value);
        if (Node == nullptr)
            return nullptr;
        if (I == Path.size())
            return Node;
        if (Path[I] != '.')
            return nullptr;
        ++I;
    }
}
