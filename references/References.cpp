#include "references/References.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <unordered_map>

#include "document/AllHeadings.h"
#include "platform/AsciiClasses.h"
#include "platform/CodePage.h"

namespace {

bool IsTagChar(char C)
{
    if (IsAsciiLetterOrDigit(C))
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
constexpr std::string_view CThisDocument[] = {"this document", "this specification", "this memo", "this RFC"};

// The header lines whose lists of bare numbers name RFCs ("Obsoletes: 5077, 5246").
constexpr std::string_view CHeaderLists[] = {"Obsoletes:", "Updates:"};

// The longest quoted title read between a section and the document it is
// of ("Section 5.8 ("Retry Packet Integrity") of [QUIC-TLS]"): a few words.
constexpr size_t CMaxQuotedTitle = 100;

// The headings that open the table of contents (any letter case).
constexpr std::string_view CContentsHeadings[] = {"Table of Contents", "Contents"};

// The last words of a references section's heading (any letter case).
constexpr std::string_view CReferencesWords[] = {"References", "Bibliography"};

size_t IndentOf(const std::string& Line)
{
    size_t Column = 0;
    while (Column < Line.size() && IsBlankOrTab(Line[Column]))
        ++Column;
    return Column;
}

// True when Title (a heading as written) ends in one of CReferencesWords as a word of its own.
bool IsReferencesHeading(std::string_view Title)
{
    while (!Title.empty() && (Title.back() == ':' || Title.back() == '.' || IsBlankOrTab(Title.back())))
        Title.remove_suffix(1);
    for (const std::string_view Word : CReferencesWords) {
        if (Title.size() < Word.size() || !AnsiSameText(Title.substr(Title.size() - Word.size()), Word))
            continue;
        const size_t Before = Title.size() - Word.size();
        if (Before == 0 || IsBlankOrTab(Title[Before - 1]))
            return true;
    }
    return false;
}

// Title without a number in front ("4.1.2.  Client Hello", "Appendix A.  Title", "APPENDIX B: Title").
std::string_view WithoutNumber(std::string_view Title)
{
    size_t P = 0;
    const size_t WordEnd = Title.find(' ');
    if (WordEnd != std::string_view::npos &&
        (AnsiSameText(Title.substr(0, WordEnd), "appendix") || AnsiSameText(Title.substr(0, WordEnd), "annex"))) {
        P = WordEnd;
        while (P < Title.size() && IsBlankOrTab(Title[P]))
            ++P;
    }
    const size_t Number = P;
    // Components of digits or one capital letter, joined and perhaps ended by periods.
    for (;;) {
        const size_t Component = P;
        while (P < Title.size() && IsAsciiDigit(Title[P]))
            ++P;
        if (P == Component && P < Title.size() && IsAsciiUpper(Title[P]))
            ++P;
        if (P == Component || P >= Title.size() || Title[P] != '.')
            break;
        ++P;
    }
    if (P < Title.size() && (Title[P] == ':' || Title[P] == '-'))
        ++P;
    if (P == Number || (P < Title.size() && !IsBlankOrTab(Title[P])))
        return Title;
    while (P < Title.size() && IsBlankOrTab(Title[P]))
        ++P;
    return Title.substr(P);
}

// The first word of Text: up to a blank, without punctuation at its end.
std::string_view FirstWord(std::string_view Text)
{
    std::string_view Word = Text.substr(0, Text.find(' '));
    while (!Word.empty() && !IsAsciiLetterOrDigit(Word.back()))
        Word.remove_suffix(1);
    return Word;
}

bool IsContentsHeading(std::string_view Title)
{
    for (const std::string_view Heading : CContentsHeadings)
        if (AnsiSameText(Title, Heading))
            return true;
    return false;
}

class TScanner final {
public:
    TScanner(const TDocumentLines& Lines, const IContentsTree& Tree) : FDocument(Lines), FLines(Lines.Lines()), FTree(Tree) {}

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
    // Moves past a quoted title, with a blank before it and perhaps in
    // parentheses: ` "Title"` or ` ("Title")`, on at most two lines.
    bool SkipQuotedTitle(TTextPoint& P) const;

    // "RFC n" at P: on success Number is n and P moves past its digits.
    bool MatchRfc(TTextPoint& P, uint32_t& Number) const;
    // An RFC number of digits alone at P, on its line.
    bool MatchNumber(TTextPoint& P, uint32_t& Number) const;
    // "[TAG]" at P: on success Tag is TAG and P moves past the bracket.
    bool MatchTag(TTextPoint& P, std::string& Tag) const;
    // A number path at P, on its line: on success Path is it and P moves past it.
    bool MatchPath(TTextPoint& P, std::string& Path) const;

    // The RFC a citation of Tag names for a section: its entry's RFC, or n for
    // a tag "RFCn" or "RFC-n" without an entry; 0 for none.
    uint32_t TagRfc(const std::string& Tag) const;

    // The headings of the document: which lines head a section, where the
    // references sections and the table of contents are.
    void FindStructure();
    void FindEntries();
    uint32_t FirstRfcOfEntry(size_t Line, size_t TagEnd) const;

    // A reference starting at P; true (and P past what it read) when one was read.
    bool ScanRfc(TTextPoint& P);
    bool ScanRfcList(TTextPoint& P);
    bool ScanCitation(TTextPoint& P);
    bool ScanCitationList(TTextPoint& P);
    bool ScanSection(TTextPoint& P);
    // The numbers of a header line "Obsoletes: 5077, 5246" at the start of
    // line P.Line, perhaps continued on the next lines.
    bool ScanHeaderList(TTextPoint& P);
    // A table of contents line "1.2.  Title ..... 5" at the start of line P.Line.
    bool ScanContentsLine(TTextPoint& P);

    void Add(TTextPoint Start, TTextPoint End, TReferenceTarget Target, uint32_t SectionRfc);
    // Adds a reference to RFC Number from Start to End and moves Start to End.
    void AddRfc(TTextPoint& Start, TTextPoint End, uint32_t Number);
    // The reference of a citation of Tag from Start to End: its entry, or an
    // RFC for an entry-less "[RFCn]"; false (and nothing added) for neither.
    bool AddCitation(TTextPoint Start, TTextPoint End, const std::string& Tag);

    const TDocumentLines& FDocument;
    const std::vector<std::string>& FLines;
    const IContentsTree& FTree;
    std::unordered_map<std::string, TEntry> FEntries;
    std::vector<TReference> FFound;
    // Where the last reference that names a document for a following
    // "RFC n, Section x" ended, and that document (0: names none).
    bool FHasLast = false;
    TTextPoint FLastEnd;
    uint32_t FLastRfc = 0;

    // Per line: the column where a heading's text starts, npos for a line that heads no section.
    std::vector<size_t> FHeadingColumn;
    // Per line: inside a references section (a heading ending in "References" or "Bibliography").
    std::vector<bool> FInReferences;
    bool FHasReferences = false;
    // The lines of the table of contents, from its heading to the next heading.
    size_t FContentsBegin = 0;
    size_t FContentsEnd = 0;
    // The document's first block of non-blank lines (its header).
    size_t FHeadBegin = 0;
    size_t FHeadEnd = 0;
    // Per line: it opens a reference entry ("[TAG]" or, in a references section, "1.").
    std::vector<bool> FEntryLine;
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
    while (Column < Next.size() && IsBlankOrTab(Next[Column]))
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

bool TScanner::SkipQuotedTitle(TTextPoint& P) const
{
    TTextPoint Q = P;
    if (!SkipSpace(Q))
        return false;
    const bool Parenthesised = CharAt(Q) == '(';
    if (Parenthesised)
        ++Q.Column;
    if (CharAt(Q) != '"')
        return false;
    ++Q.Column;
    const size_t FirstLine = Q.Line;
    for (size_t Count = 0;; ++Count) {
        if (Count > CMaxQuotedTitle)
            return false;
        if (Q.Column >= LineAt(Q.Line).size()) {
            if (Q.Line > FirstLine || Q.Line + 1 >= FLines.size() || IsBlankLine(LineAt(Q.Line + 1)) || !SkipSpace(Q))
                return false;
            continue;
        }
        const char C = CharAt(Q);
        ++Q.Column;
        if (C == '"')
            break;
    }
    if (Parenthesised) {
        if (CharAt(Q) != ')')
            return false;
        ++Q.Column;
    }
    P = Q;
    return true;
}

bool TScanner::MatchNumber(TTextPoint& P, uint32_t& Number) const
{
    const std::string& Line = LineAt(P.Line);
    uint32_t Value = 0;
    const size_t End = DigitsAt(Line, P.Column, CMaxRfcDigits, Value);
    if (End == P.Column || Value == 0)
        return false;
    if (End < Line.size() && IsAsciiLetterOrDigit(Line[End]))
        return false;
    Number = Value;
    P.Column = End;
    return true;
}

bool TScanner::MatchRfc(TTextPoint& P, uint32_t& Number) const
{
    const std::string& Line = LineAt(P.Line);
    if (!SeriesNameAt(Line, P.Column, TDocumentSeries::dsRfc))
        return false;
    TTextPoint Q{P.Line, P.Column + 3};
    // "RFC 1", "RFC-1", "RFC1", a line break before the number, and "RFC# 1", "RFC #1".
    const char After = CharAt(Q);
    if (After == ' ' || After == '-')
        ++Q.Column;
    else if (Q.Column >= Line.size() && !SkipSpace(Q))
        return false;
    if (CharAt(Q) == '#' && (After == ' ' || After == '#')) {
        ++Q.Column;
        if (After == '#' && CharAt(Q) == ' ')
            ++Q.Column;
    }
    uint32_t Value = 0;
    if (!MatchNumber(Q, Value))
        return false;
    Number = Value;
    P = Q;
    return true;
}

bool TScanner::MatchTag(TTextPoint& P, std::string& Tag) const
{
    const std::string& Line = LineAt(P.Line);
    if (CharAt(P) != '[')
        return false;
    size_t End = P.Column + 1;
    // "[RFC 2475]": the one tag with a blank inside.
    if (Line.compare(End, 4, "RFC ") == 0 && End + 4 < Line.size() && IsAsciiDigit(Line[End + 4]))
        End += 4;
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
        if (At < Line.size() && IsAsciiDigit(Line[At])) {
            while (At < Line.size() && IsAsciiDigit(Line[At]))
                ++At;
            return true;
        }
        if (At < Line.size() && IsAsciiUpper(Line[At])) {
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
    if (After < Line.size() && IsAsciiLetterOrDigit(Line[After]))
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
    if (Digits.starts_with('-') || Digits.starts_with(' '))
        Digits.remove_prefix(1);
    if (Digits.size() > CMaxRfcDigits)
        return 0;
    return ParseDecimal(Digits).value_or(0);
}

void TScanner::FindStructure()
{
    const size_t Count = FLines.size();
    FHeadingColumn.assign(Count, std::string::npos);
    FInReferences.assign(Count, false);
    const std::vector<TFoundHeading> Headings = FindAllHeadings(FDocument);
    // The section a references heading opens goes on over its subsections
    // ("12.  References" over "12.1.  Normative References").
    bool Inside = false;
    std::vector<uint32_t> Opened;
    for (size_t H = 0; H < Headings.size(); ++H) {
        const TFoundHeading& Heading = Headings[H];
        const size_t Next = H + 1 < Headings.size() ? Headings[H + 1].Line : Count;
        const bool Below = Inside && !Opened.empty() && Heading.Kind != TFoundHeading::TKind::hkUnnumbered &&
                           Heading.Path.size() > Opened.size() &&
                           std::equal(Opened.begin(), Opened.end(), Heading.Path.begin());
        // A numbered list item read as a heading ("1.  Postel, J., ...", a
        // deferred title) is an entry of the list, not the section's end.
        const bool Entry = Inside && Heading.Deferred && Heading.Kind == TFoundHeading::TKind::hkNumbered;
        if (Below || Entry) {
            // The section goes on.
        } else if (IsReferencesHeading(Heading.Text)) {
            Inside = true;
            Opened = Heading.Path;
        } else {
            Inside = false;
        }
        if (!Entry)
            FHeadingColumn[Heading.Line] = IndentOf(FLines[Heading.Line]);
        if (Inside) {
            FHasReferences = true;
            for (size_t Line = Heading.Line; Line < Next; ++Line)
                FInReferences[Line] = true;
        }
    }
    // The table of contents: from its heading (a line of its own, centred or
    // not) to the next heading.
    for (size_t Line = 1; Line + 1 < Count; ++Line) {
        if (!IsBlankLine(FLines[Line - 1]) || !IsBlankLine(FLines[Line + 1]) ||
            !IsContentsHeading(TrimControls(FLines[Line])))
            continue;
        FContentsBegin = Line + 1;
        FContentsEnd = Count;
        for (const TFoundHeading& Heading : Headings) {
            if (Heading.Line > Line) {
                FContentsEnd = Heading.Line;
                break;
            }
        }
        break;
    }
    while (FHeadBegin < Count && IsBlankLine(FLines[FHeadBegin]))
        ++FHeadBegin;
    FHeadEnd = FHeadBegin;
    while (FHeadEnd < Count && !IsBlankLine(FLines[FHeadEnd]))
        ++FHeadEnd;
}

void TScanner::FindEntries()
{
    // Entry-shaped lines: the first non-blank text is "[TAG]" followed by a
    // blank or the line's end; in a references section also a number and a
    // period ("1.  Author, Title"), which a citation "[1]" names when no
    // "[1]" entry is there. Where the document has references sections,
    // only their lines hold entries.
    FEntryLine.assign(FLines.size(), false);
    std::vector<std::pair<size_t, size_t>> Shaped; // line, column after the tag
    std::unordered_map<std::string, TEntry> Numbered;
    std::string Tag;
    for (size_t I = 0; I < FLines.size(); ++I) {
        if (FHasReferences && !FInReferences[I])
            continue;
        const std::string& Line = FLines[I];
        TTextPoint P{I, IndentOf(Line)};
        if (MatchTag(P, Tag) && (P.Column >= Line.size() || IsBlankOrTab(Line[P.Column]))) {
            Shaped.emplace_back(I, P.Column);
            FEntryLine[I] = true;
            FEntries[Tag].Line = I; // the last such line of a tag is its entry
            continue;
        }
        if (!FInReferences[I])
            continue;
        size_t End = P.Column;
        while (End < Line.size() && IsAsciiDigit(Line[End]) && End - P.Column < CMaxRfcDigits)
            ++End;
        if (End == P.Column || End >= Line.size() || Line[End] != '.' ||
            (End + 1 < Line.size() && !IsBlankOrTab(Line[End + 1])))
            continue;
        Shaped.emplace_back(I, End + 1);
        FEntryLine[I] = true;
        Numbered[Line.substr(P.Column, End - P.Column)].Line = I;
    }
    for (auto& [Number, Entry] : Numbered)
        FEntries.try_emplace(Number, Entry);
    // Shaped is in line order: each entry's line is found by a binary search.
    for (auto& [EntryTag, Entry] : FEntries) {
        const auto Found = std::lower_bound(Shaped.begin(), Shaped.end(), std::make_pair(Entry.Line, size_t(0)));
        if (Found != Shaped.end() && Found->first == Entry.Line)
            Entry.Rfc = FirstRfcOfEntry(Found->first, Found->second);
    }
}

uint32_t TScanner::FirstRfcOfEntry(size_t Line, size_t TagEnd) const
{
    // The entry's text runs to the next entry-shaped line or blank line.
    for (size_t I = Line; I < FLines.size(); ++I) {
        const std::string& Text = FLines[I];
        if (I > Line && (IsBlankLine(Text) || FEntryLine[I]))
            break;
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

bool TScanner::AddCitation(TTextPoint Start, TTextPoint End, const std::string& Tag)
{
    const auto Found = FEntries.find(Tag);
    if (Found != FEntries.end()) {
        TReferenceTarget Target;
        Target.Tag = Tag;
        Target.EntryLine = Found->second.Line;
        Add(Start, End, std::move(Target), Found->second.Rfc);
        return true;
    }
    const uint32_t Rfc = TagRfc(Tag);
    if (Rfc == 0)
        return false;
    AddRfc(Start, End, Rfc);
    return true;
}

bool TScanner::ScanRfc(TTextPoint& P)
{
    if (ScanRfcList(P))
        return true;
    TTextPoint End = P;
    uint32_t Number = 0;
    if (!MatchRfc(End, Number))
        return false;
    AddRfc(P, End, Number);
    return true;
}

bool TScanner::ScanRfcList(TTextPoint& P)
{
    // "RFCs 5705 and 6066", "RFCs 5077, 5246, and 6961": the word with the
    // first number, then each further number alone.
    const std::string& Line = LineAt(P.Line);
    if (Line.compare(P.Column, 4, "RFCs") != 0 || (P.Column > 0 && IsAsciiLetterOrDigit(Line[P.Column - 1])))
        return false;
    TTextPoint Q{P.Line, P.Column + 4};
    uint32_t Number = 0;
    if (!SkipSpace(Q) || !MatchNumber(Q, Number))
        return false;
    AddRfc(P, Q, Number);
    for (;;) {
        bool Joined = false;
        for (const std::string_view Joiner : CListJoiners) {
            TTextPoint R = Q;
            if (!SkipText(R, Joiner))
                continue;
            TTextPoint Start = R;
            if (MatchNumber(R, Number)) {
                AddRfc(Start, R, Number);
                Q = R;
                Joined = true;
            }
            break;
        }
        if (!Joined)
            break;
    }
    P = Q;
    return true;
}

bool TScanner::ScanHeaderList(TTextPoint& P)
{
    const std::string& Line = LineAt(P.Line);
    TTextPoint Q = P;
    bool Keyword = false;
    for (const std::string_view Word : CHeaderLists)
        Keyword = Keyword || SkipWord(Q, Word);
    if (!Keyword)
        return false;
    while (Q.Column < Line.size() && IsBlankOrTab(Line[Q.Column]))
        ++Q.Column;
    TTextPoint End = Q;
    uint32_t Number = 0;
    if (!MatchNumber(End, Number))
        return false;
    for (;;) {
        AddRfc(Q, End, Number);
        // The next number: after ", " or " and " on the line, or, after a
        // comma that ends the list's part of the line (the rest is the
        // header's right column), at the start of the next header line.
        bool Joined = false;
        for (const std::string_view Joiner : {std::string_view(", and "), std::string_view(" and "), std::string_view(", ")}) {
            TTextPoint R = Q;
            if (R.Column < LineAt(R.Line).size() && SkipText(R, Joiner) && R.Line == Q.Line) {
                End = R;
                if (MatchNumber(End, Number)) {
                    Q = R;
                    Joined = true;
                }
                break;
            }
        }
        if (Joined)
            continue;
        const std::string& Current = LineAt(Q.Line);
        if (CharAt(Q) != ',' || Q.Line + 1 >= FHeadEnd)
            break;
        const size_t AfterComma = Q.Column + 1;
        const bool EndsList = AfterComma >= Current.size() ||
                              (Current.compare(AfterComma, 2, "  ") == 0) ||
                              IndentOf(Current.substr(AfterComma)) == Current.size() - AfterComma;
        const std::string& Next = LineAt(Q.Line + 1);
        const size_t Indent = IndentOf(Next);
        if (!EndsList || Indent == 0 || Indent >= Next.size() || !IsAsciiDigit(Next[Indent]))
            break;
        TTextPoint R{Q.Line + 1, Indent};
        End = R;
        if (!MatchNumber(End, Number))
            break;
        Q = R;
    }
    P = Q;
    return true;
}

bool TScanner::ScanContentsLine(TTextPoint& P)
{
    // "   1.2.  Title ....... 5", "Appendix A.  Title", "   1.1    Purpose.....7":
    // the number (with the word "Appendix" or "Annex" before a letter), a
    // title, perhaps a dot leader and a page number.
    const std::string& Line = LineAt(P.Line);
    const size_t Start = IndentOf(Line);
    TTextPoint Q{P.Line, Start};
    const size_t WordEnd = Line.find(' ', Start);
    bool HasWord = false;
    if (WordEnd != std::string::npos) {
        const std::string_view Word = std::string_view(Line).substr(Start, WordEnd - Start);
        if (AnsiSameText(Word, "appendix") || AnsiSameText(Word, "annex")) {
            HasWord = true;
            Q.Column = WordEnd;
            while (Q.Column < Line.size() && Line[Q.Column] == ' ')
                ++Q.Column;
            if (!IsAsciiUpper(CharAt(Q)))
                return false;
        }
    }
    std::string Path;
    if (!MatchPath(Q, Path))
        return false;
    // A lone letter needs its period ("A.  Title"), so that "A title" is no entry.
    if (!HasWord && Path.size() == 1 && IsAsciiUpper(Path[0]) && CharAt(Q) != '.')
        return false;
    if (CharAt(Q) == '.' || (HasWord && CharAt(Q) == ':'))
        ++Q.Column;
    if (CharAt(Q) != ' ')
        return false;
    // The title's end: before the page number, the dot leader and blanks.
    std::string_view Rest = std::string_view(Line).substr(Q.Column);
    size_t End = Rest.size();
    while (End > 0 && IsBlankOrTab(Rest[End - 1]))
        --End;
    size_t Page = End;
    while (Page > 0 && (IsAsciiDigit(Rest[Page - 1]) || std::string_view("ivxlc").find(Rest[Page - 1]) != std::string_view::npos))
        --Page;
    if (Page < End && (Page == 0 || Rest[Page - 1] == ' ' || Rest[Page - 1] == '.'))
        End = Page;
    while (End > 0 && (Rest[End - 1] == '.' || IsBlankOrTab(Rest[End - 1])))
        --End;
    size_t TitleStart = 0;
    while (TitleStart < End && IsBlankOrTab(Rest[TitleStart]))
        ++TitleStart;
    if (TitleStart >= End)
        return false;
    // The entry must name the section's heading (its first word), so that a
    // contents that numbers subsections within their sections ("1." under
    // "2.") links none.
    const TContentsNode* Section = FindSectionByPath(FTree, Path);
    if (Section == nullptr || !AnsiSameText(FirstWord(Rest.substr(TitleStart, End - TitleStart)),
                                            FirstWord(WithoutNumber(Section->GetTitle()))))
        return false;
    TReferenceTarget Target;
    Target.Section = std::move(Path);
    const TTextPoint Begin{P.Line, Start};
    const TTextPoint Finish{P.Line, Q.Column + End};
    FFound.push_back({Begin, Finish, std::move(Target)});
    FHasLast = false;
    P = Finish;
    return true;
}

bool TScanner::ScanCitation(TTextPoint& P)
{
    TTextPoint End = P;
    std::string Tag;
    if (!MatchTag(End, Tag))
        return ScanCitationList(P);
    const auto Found = FEntries.find(Tag);
    if (Found != FEntries.end() && Found->second.Line == P.Line && IndentOf(LineAt(P.Line)) == P.Column) {
        // The entry's own tag, when it is the first text of its line, is no link.
        P = End;
        return true;
    }
    if (!AddCitation(P, End, Tag))
        return false;
    P = End;
    return true;
}

bool TScanner::ScanCitationList(TTextPoint& P)
{
    // "[3,4]", "[3, 4]", "[RFC2119, RFC8174]": each tag a citation of its own.
    const std::string& Line = LineAt(P.Line);
    struct TMember {
        size_t Start;
        size_t End;
    };
    std::vector<TMember> Members;
    size_t At = P.Column + 1;
    for (;;) {
        const size_t Start = At;
        while (At < Line.size() && IsTagChar(Line[At]) && At - Start < CMaxCitationTag)
            ++At;
        if (At == Start || At >= Line.size())
            return false;
        Members.push_back({Start, At});
        if (Line[At] == ']')
            break;
        if (Line[At] != ',')
            return false;
        ++At;
        if (At < Line.size() && Line[At] == ' ')
            ++At;
    }
    if (Members.size() < 2)
        return false;
    bool Any = false;
    for (const TMember& Member : Members)
        Any = AddCitation({P.Line, Member.Start}, {P.Line, Member.End}, Line.substr(Member.Start, Member.End - Member.Start)) || Any;
    if (!Any)
        return false;
    P.Column = At + 1;
    return true;
}

bool TScanner::ScanSection(TTextPoint& P)
{
    const std::string& Line = LineAt(P.Line);
    if (P.Column > 0 && IsAsciiLetter(Line[P.Column - 1]))
        return false;
    // A heading's own number ("Appendix A.  Title") is no reference.
    if (FHeadingColumn[P.Line] == P.Column)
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
    if (!SkipSpace(Q))
        return false;
    // A second blank, as justified text has.
    if (Q.Line == P.Line && CharAt(Q) == ' ')
        ++Q.Column;
    if (!MatchPath(Q, Path))
        return false;

    // The spans: the keyword with the first path, then each further path alone.
    struct TSpan {
        TTextPoint Start;
        TTextPoint End;
        std::string Path;
    };
    std::vector<TSpan> Spans{{P, Q, Path}};
    // A singular keyword takes a list only when "and" or "or" joins it
    // ("Section 8.3 and 8.4"), not after a comma alone ("Section 2.1, 3 cases").
    bool AndOr = false;
    TTextPoint ListEnd = Q;
    size_t KeptSpans = 1;
    for (;;) {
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
                if (Joiner != ", ")
                    AndOr = true;
                if (Keyword->Plural || AndOr) {
                    ListEnd = Q;
                    KeptSpans = Spans.size();
                }
            }
            break;
        }
        if (!Joined)
            break;
    }
    Spans.resize(KeptSpans);
    Q = ListEnd;

    // What joins the sections to a document: " of " or " in ", after a
    // period that ends the number ("Section 6.4. of") or a quoted title.
    enum class TJoin { jNone, jOf, jIn };
    TJoin Join = TJoin::jNone;
    TTextPoint Named = Q;
    const auto TryJoin = [&](TTextPoint From) {
        TTextPoint T = From;
        if (SkipText(T, " of ")) {
            Join = TJoin::jOf;
        } else if (T = From, SkipText(T, " in ")) {
            // "in" names a document only when one follows: "in RFC n", "in [TAG]".
            TTextPoint R = T;
            uint32_t Number = 0;
            std::string Tag;
            if (MatchRfc(R, Number)) {
                Join = TJoin::jIn;
            } else {
                R = T;
                if (MatchTag(R, Tag))
                    Join = TJoin::jIn;
            }
        }
        if (Join != TJoin::jNone)
            Named = T;
        return Join != TJoin::jNone;
    };
    if (!TryJoin(Q)) {
        TTextPoint T = Q;
        if (CharAt(T) == '.') {
            ++T.Column;
            TryJoin(T);
        } else if (SkipQuotedTitle(T)) {
            TryJoin(T);
        }
    }

    // Whose sections: the document named after them, or a directly
    // preceding "RFC n" or "[TAG]" (a comma between or not), else this document's.
    bool Linked = true;
    bool ThisDocument = true;
    uint32_t Rfc = 0;
    if (Join != TJoin::jNone) {
        TTextPoint R = Named;
        std::string Tag;
        uint32_t Number = 0;
        bool This = false;
        for (const std::string_view Words : CThisDocument) {
            TTextPoint W = Named;
            if (Join == TJoin::jOf && SkipText(W, Words) && !IsAsciiLetterOrDigit(CharAt(W)))
                This = true;
        }
        if (MatchRfc(R, Number)) {
            ThisDocument = false;
            Rfc = Number;
        } else if (R = Named, MatchTag(R, Tag) && TagRfc(Tag) != 0) {
            ThisDocument = false;
            Rfc = TagRfc(Tag);
        } else if (!This) {
            Linked = false;
        }
    } else if (FHasLast) {
        for (const std::string_view Between : {std::string_view(", "), std::string_view(" ")}) {
            TTextPoint AfterLast = FLastEnd;
            if (SkipText(AfterLast, Between) && AfterLast == P) {
                ThisDocument = false;
                Rfc = FLastRfc;
                Linked = Rfc != 0;
                break;
            }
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
    FindStructure();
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
        // The lines read whole: header lists and table of contents entries.
        if (Column == 0) {
            TTextPoint P{LineIndex, 0};
            const bool InHead = LineIndex >= FHeadBegin && LineIndex < FHeadEnd;
            const bool InContents = LineIndex >= FContentsBegin && LineIndex < FContentsEnd;
            if ((InHead && ScanHeaderList(P)) || (InContents && ScanContentsLine(P))) {
                LineIndex = P.Line;
                Column = P.Column;
            }
        }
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
            if (Next != 1 && Column > 0 && IsAsciiLetter(Data[Column - 1])) {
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

} // namespace

std::vector<TReference> FindReferences(const TDocumentLines& Lines, const IContentsTree& Tree)
{
    return TScanner(Lines, Tree).Run();
}

std::string FormatTarget(const TReferenceTarget& Target)
{
    std::string Text;
    if (Target.Series != TDocumentSeries::dsThis)
        Text = DocNumberWord({Target.Series, Target.Number});
    if (!Target.Section.empty())
        Text += "#section-" + Target.Section;
    else if (!Target.Tag.empty())
        Text += "#ref-" + Target.Tag;
    return Text;
}

std::string DescribeTarget(const TReferenceTarget& Target)
{
    std::string Text;
    if (Target.Series == TDocumentSeries::dsRfc)
        Text = RfcFileName(Target.Number);
    else if (Target.Series != TDocumentSeries::dsThis)
        Text = DocNumberText({Target.Series, Target.Number});
    std::string Place;
    // A lettered path ("A", "B.2") is an appendix's.
    if (!Target.Section.empty())
        Place = std::string(IsAsciiUpper(Target.Section[0]) ? "appendix " : "section ") + Target.Section;
    else if (!Target.Tag.empty())
        Place = "reference [" + Target.Tag + "]";
    if (!Text.empty() && !Place.empty())
        Text += ", ";
    return Text + Place;
}

TContentsNode* FindSectionByPath(const IContentsTree& Tree, std::string_view Path)
{
    TContentsNode* Node = nullptr;
    size_t I = 0;
    while (true) {
        uint32_t Value = 0;
        if (I < Path.size() && IsAsciiUpper(Path[I]) && (I + 1 == Path.size() || Path[I + 1] == '.')) {
            Value = static_cast<unsigned char>(Path[I]);
            ++I;
        } else {
            const size_t Start = I;
            uint64_t Number = 0;
            while (I < Path.size() && IsAsciiDigit(Path[I])) {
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
