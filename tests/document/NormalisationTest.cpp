/*
 * Tests the steps that turn paged text into running text: taking out page breaks with their
 * footers and headers, joining paragraphs that a break cut in two, and collapsing blank runs.
 * Tables of short inputs go through RemovePageBreaks and through TReferencePageBreaks, a plain
 * walk with the same rules, and both must give the expected lines. Random pages and the sample
 * RFCs are then checked by comparing the two. The join tests build a page break around a few lines
 * or look up known lines in RFCs, and check that the joins change no heading.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "document/Contents.h"
#include "document/DocumentLines.h"
#include "document/MemoryContents.h"
#include "document/Normalisation.h"
#include "document/PageFurniture.h"

namespace {

using TLines = std::vector<std::string>;

// Takes the lines by value, so the caller's input stays as it was and can go through the reference
// walk as well.
TLines AfterRemovePageBreaks(TLines Input)
{
    TDocumentLines Lines;
    Lines.Assign(std::move(Input));
    RemovePageBreaks(Lines);
    return Lines.Lines();
}

TLines AfterCollapseBlankLines(TLines Input)
{
    TDocumentLines Lines;
    Lines.Assign(std::move(Input));
    CollapseBlankLines(Lines);
    return Lines.Lines();
}

// The page-break walks written the plain way, deleting from the list with
// every block, to check the one-pass compaction against. A footer or header
// run goes only when it holds a furniture line of the document, or no text.
class TReferencePageBreaks {
public:
    // Works on L in place, one line with a form feed at a time: F is that line, S the first line
    // to delete above it and E the last below it. Each pass either shortens the list or moves P
    // past F, so the loop ends. For a, blank, footer, form feed, header, blank, b it finds F = 3,
    // S = 1 and E = 5, which leaves a and b.
    static void Run(TLines& L)
    {
        // Built once from the uncut lines, before the first erase, so each page is judged by the
        // same furniture however much has been deleted above it.
        const TPageFurniture Furniture(L);
        size_t P = 0;
        for (;;) {
            size_t F = P;
            while (F < L.size() && L[F].find('\f') == std::string::npos)
                ++F;
            if (F >= L.size())
                return;
            bool FooterKeeps = false;
            size_t S = F;
            if (F > 0) {
                // Text before the last form feed makes this line itself part of the footer run,
                // and then no blank lines above it are skipped: the rest of the run is whatever
                // stands directly above.
                const bool Own = TextBefore(L[F]);
                size_t Run = Own ? 1 : 0;
                S = F - 1;
                if (!Own)
                    while (S > 0 && Blank(L[S]))
                        --S;
                while (S > 0 && !Blank(L[S])) {
                    ++Run;
                    --S;
                }
                // The walk stops at index 0 without looking at it, so the first line is counted
                // here. In A, B, form feed the loop counts B and this adds A; the run of 2 is then
                // page text and stays.
                if (S == 0 && !Blank(L[0]))
                    ++Run;
                std::vector<std::string_view> RunText;
                if (Own)
                    RunText.push_back(std::string_view(L[F]).substr(0, L[F].rfind('\f')));
                for (size_t I = S; I < F; ++I)
                    if (!Blank(L[I]))
                        RunText.push_back(L[I]);
                const auto IsFooter = [&Furniture](std::string_view Line) { return Furniture.IsFooterLine(Line); };
                // A footer may have one line only. When it goes, S still points at the blank line
                // above it, if there is one, so that one filler line goes too and further ones
                // stay. When it stays, its text may be on the form-feed line itself; FooterKeeps
                // then protects that line, otherwise deletion starts at F.
                if (Run > 1 || !Removable(RunText, IsFooter)) {
                    FooterKeeps = Own;
                    S = Own ? F + 1 : F;
                }
            }
            bool HeaderKeeps = false;
            // Text after the first form feed is the first line of the header run. A line with text
            // between two form feeds thus counts for both sides.
            const bool Own = TextAfter(L[F]);
            size_t Run = Own ? 1 : 0;
            size_t E = F + 1;
            // Blank lines and lines of only form feeds come before the header.
            if (!Own)
                while (E < L.size() && (Blank(L[E]) || !HasText(L[E])))
                    ++E;
            while (E < L.size() && !Blank(L[E])) {
                ++Run;
                ++E;
            }
            std::vector<std::string_view> RunText;
            if (Own)
                RunText.push_back(std::string_view(L[F]).substr(L[F].find('\f') + 1));
            for (size_t I = F + 1; I < E; ++I)
                if (!Blank(L[I]))
                    RunText.push_back(L[I]);
            // The run went to the end of the list, where no blank line follows to be deleted with
            // it, so E steps back to the last line and the erase stays in range.
            if (E >= L.size())
                E = L.size() - 1;
            const auto IsHeader = [&Furniture](std::string_view Line) { return Furniture.IsHeaderLine(Line); };
            // Up to three lines can be a header. When the run stays, E falls back to F, so the
            // blank lines skipped on the way down stay as well, for instance both blanks above a
            // heading that opens a page.
            if (Run > 3 || !Removable(RunText, IsHeader)) {
                HeaderKeeps = Own;
                E = F;
            }
            // The deleted lines, First to Last inclusive (none when Last < First).
            using TIndex = long long;
            const TIndex Fi = static_cast<TIndex>(F);
            TIndex First = static_cast<TIndex>(S);
            TIndex Last = static_cast<TIndex>(E);
            if (FooterKeeps) {
                First = Fi + 1;
                if (HeaderKeeps)
                    Last = Fi;
            } else if (HeaderKeeps) {
                Last = Fi - 1;
            }
            const bool Deleted = Last >= First;
            if (Deleted)
                L.erase(L.begin() + First, L.begin() + Last + 1);
            // The line that moved up to First is passed over without a look, even when it holds a
            // form feed. The tables expect this: a second form feed directly after a deleted
            // header block stays in the text.
            P = Deleted ? static_cast<size_t>(First) + 1 : F + 1;
        }
    }

private:
    // A form feed makes a line not blank here, whereas HasText below ignores form feeds too. The
    // difference lets the header walk skip lines of only form feeds.
    static bool Blank(const std::string& S) { return S.find_first_not_of(" \t") == std::string::npos; }
    static bool HasText(std::string_view S) { return S.find_first_not_of(" \t\f") != std::string_view::npos; }
    // A run with a furniture line, or one of only form feeds and spaces.
    template <typename TTest>
    static bool Removable(const std::vector<std::string_view>& Run, const TTest& IsFurniture)
    {
        // One furniture line is enough for the whole run, whatever the other lines say. A run
        // without text, an empty one included, is removable as well, so a bare form feed at the
        // end of the list still goes; text without furniture keeps the run.
        bool Text = false;
        for (const std::string_view Line : Run) {
            if (!HasText(Line))
                continue;
            if (IsFurniture(Line))
                return true;
            Text = true;
        }
        return !Text;
    }
    // Text before, or after, some form feed of the line.
    static bool TextBefore(const std::string& S)
    {
        // Both helpers expect a line that holds a form feed. This one cuts at the last and
        // TextAfter at the first, so for c, form feed, d both are true, and for form feed, b only
        // TextAfter is.
        return S.substr(0, S.rfind('\f')).find_first_not_of(" \t\f") != std::string::npos;
    }
    static bool TextAfter(const std::string& S)
    {
        return S.substr(S.find('\f') + 1).find_first_not_of(" \t\f") != std::string::npos;
    }
};

struct TRow {
    const char* Name;
    TLines Input;
    TLines Expected;
};

// Each row is checked twice, so the expected lines also vouch for the reference walk that the
// random and RFC tests rely on. The label on the second check tells which of the two failed.
void CheckRows(const std::vector<TRow>& Rows)
{
    for (const TRow& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        EXPECT_EQ(AfterRemovePageBreaks(Row.Input), Row.Expected);
        TLines Reference = Row.Input;
        TReferencePageBreaks::Run(Reference);
        EXPECT_EQ(Reference, Row.Expected) << "reference walk";
    }
}

// Footer and header lines of the fixtures: page furniture by their page
// number, RFC number or date.
const std::string CFoot = "Author  [Page 1]";
const std::string CFoot2 = "Author  [Page 2]";
const std::string CHead = "RFC 1  Title  1969";
const std::string CHead2 = "RFC 1  Title  1969 (2)";

TEST(RemovePageBreaks, UsualPageLayouts)
{
    // The three-line header is the longest that can go: there F is 3, S is 1 and E is 7, so a and
    // b end up with no blank line between them. A blank line is left only where the page had more
    // than one above its footer, as in the typical break.
    CheckRows({
        {"no form feed", {"a", "", "b", "   "}, {"a", "", "b", "   "}},
        {"empty list", {}, {}},
        {"typical break: lowest filler, footer, form feed, header, blank go",
         {"end of paragraph", "", "", CFoot, "\f", CHead, "", "next"},
         {"end of paragraph", "", "next"}},
        {"three-line header",
         {"a", "", CFoot, "\f", CHead, "Title", "Section 2", "", "b"},
         {"a", "b"}},
        {"blank lines between footer and form feed",
         {"a", "", CFoot, "", "", "\f", "", CHead, "", "b"},
         {"a", "b"}},
        {"page number alone as the footer and as the header",
         {"p1", "", "- 2 -", "", "\f", "3", "", "x"},
         {"p1", "x"}},
        {"form feed on the last line", {"a", "", CFoot, "\f"}, {"a"}},
        {"form feed followed only by blank lines", {"a", "", CFoot, "\f", "", ""}, {"a"}},
        {"short header running to the end", {"a", "", CFoot, "\f", CHead, "h2"}, {"a"}},
        {"two consecutive form-feed lines", {"a", "", CFoot, "\f", "\f", CHead, "", "b"}, {"a", "b"}},
        {"form feed on the second line", {CFoot, "\f", CHead, "", "b"}, {"b"}},
        {"form feed on the first line", {"\f", CHead, "", "b"}, {"b"}},
        {"form feed right after a deleted block is not examined",
         {"a", "", CFoot, "\f", CHead, "", "\f", "b"},
         {"a", "\f", "b"}},
        {"scanning goes on after the unexamined line",
         {"a", "", CFoot, "\f", CHead, "", "x", "y", "", CFoot2, "\f", CHead2, "", "z"},
         {"a", "x", "y", "z"}},
    });
}

TEST(RemovePageBreaks, NeverDeletesPageText)
{
    // The footer limit of one line and the header limit of three are each passed by one here, with
    // para a and para b and with l1 to l4. The page number between two form feeds falls on both
    // sides: as a one-line footer it takes the filler line above with it, yet it also starts a
    // header run of 1 + 3 = 4 lines, so its own line stays.
    CheckRows({
        {"space-only filler lines count as blank in the walks",
         {"para", "    ", CFoot, "\f", CHead, " \t", "next"},
         {"para", "next"}},
        {"header on the form-feed line: no blank skipped below it",
         {"text", "", "", "Simpson  [Page 1]", "\fRFC 1661  PPP  July 1994", "", "1. Intro", "", "More"},
         {"text", "", "1. Intro", "", "More"}},
        {"footer on the form-feed line: no blank skipped above it",
         {"text", "", "Author [Page 1]\f", "RFC 9  Title", "", "next"},
         {"text", "next"}},
        {"last paragraph of two lines is page text; blanks above the break stay",
         {"p1", "", "para a", "para b", "", "\f", CHead, "", "x"},
         {"p1", "", "para a", "para b", "", "x"}},
        {"first paragraph of four lines is page text",
         {"a", "", CFoot, "\f", "", "l1", "l2", "l3", "l4", "", "b"},
         {"a", "", "l1", "l2", "l3", "l4", "", "b"}},
        {"page text without any blank line after the form feed",
         {"a", "", CFoot, "\f", "t1", "t2", "t3", "t4"},
         {"a", "t1", "t2", "t3", "t4"}},
        {"text before the form feed ending a longer run keeps the line",
         {"p1", "p2\f", CHead, "", "next"},
         {"p1", "p2\f", "next"}},
        {"text after the form feed starting a longer run keeps the line",
         {"a", "", CFoot, "\fl1", "l2", "l3", "l4"},
         {"a", "\fl1", "l2", "l3", "l4"}},
        {"both sides page text: nothing deleted, the next break still found",
         {"p1", "p2\fl1", "l2", "l3", "l4", "", CFoot, "\f", CHead, "", "x"},
         {"p1", "p2\fl1", "l2", "l3", "l4", "x"}},
        {"text between two form feeds counts on both sides",
         {"a", "", "\fmid\f", "l2", "l3", "l4", "", "b"},
         {"a", "", "\fmid\f", "l2", "l3", "l4", "", "b"}},
        {"a page number between two form feeds ending a footer, starting a longer run",
         {"a", "", "\f7\f", "l2", "l3", "l4", "", "b"},
         {"a", "\f7\f", "l2", "l3", "l4", "", "b"}},
        {"a page number between two form feeds in a short footer and header",
         {"a", "", "\f[Page 4]\f", "", "b"},
         {"a", "b"}},
        {"the first line counts in the footer run",
         {"A", "B", "\f", CHead, "", "x"},
         {"A", "B", "x"}},
        {"a long blank run above a long footer run stays",
         {"A", "B", "", "", "", "\f", CHead, "", "C"},
         {"A", "B", "", "", "", "C"}},
    });
}

TEST(RemovePageBreaks, KeepsShortRunsThatAreNoFurniture)
{
    // A run within the length limits still stays when it has text and no furniture line. In the
    // row with plain words on both sides, S and E both fall back to F = 3, so just the form-feed
    // line is deleted.
    CheckRows({
        {"a one-line last paragraph without a footer stays",
         {"p1", "", "para", "", "\f", CHead, "", "x"},
         {"p1", "", "para", "", "x"}},
        {"a heading opening a page without a header stays",
         {"p1", "", CFoot, "\f", "", "", "6.18.2.2  Procedure for classes 1 and 3", "", "x"},
         {"p1", "", "", "6.18.2.2  Procedure for classes 1 and 3", "", "x"}},
        {"text right above the form feed stays, the page number below goes",
         {"p1", "not the protocol but the operating system.", "\f", "2", "", "x"},
         {"p1", "not the protocol but the operating system.", "x"}},
        {"neither side furniture: both runs stay, the bare form-feed line goes",
         {"a", "", "last words", "\f", "first words", "", "b"},
         {"a", "", "last words", "first words", "", "b"}},
        {"text between two form feeds that is no page number stays",
         {"a", "", "\fmid\f", "", "b"},
         {"a", "", "\fmid\f", "", "b"}},
        {"a header run of text with one furniture line goes whole",
         {"a", "", CFoot, "\f", "Standard for Messages      9", "III. Syntax", "  B. Lexical Analysis", "", "b"},
         {"a", "b"}},
    });
}

TEST(RemovePageBreaks, MatchesThePlainWalkOnRandomPages)
{
    // 11 of the 20 pieces hold a form feed, so breaks often stand side by side and their runs
    // overlap. The empty line stands three times, so that runs are also cut often.
    const std::string Pieces[] = {"", "", "", " ", "\t ", "x", "y z", "[Page 3]", "RFC 9", "\f", "\f", "a\f", "\fb",
                                  "c\fd", "\f\f", "\fe\f", " \f \f", "7\f", "\fMay 1990", "\fiv\f"};
    std::mt19937 Random(12345);
    std::uniform_int_distribution<size_t> Piece(0, std::size(Pieces) - 1);
    std::uniform_int_distribution<size_t> Length(0, 24);
    for (int Round = 0; Round < 20000; ++Round) {
        TLines Input(Length(Random));
        for (std::string& Line : Input)
            Line = Pieces[Piece(Random)];
        TLines Reference = Input;
        TReferencePageBreaks::Run(Reference);
        const TLines Result = AfterRemovePageBreaks(Input);
        if (Result != Reference) {
            std::string Shown;
            for (const std::string& Line : Input)
                Shown += "[" + Line + "]";
            FAIL() << "input " << Shown;
        }
    }
}

TEST(RemovePageBreaks, MatchesThePlainWalkOnRealRfcs)
{
    size_t Files = 0;
    for (const auto& Entry : std::filesystem::directory_iterator(LEXTANT_SAMPLE_RFCS)) {
        if (Entry.path().extension() != ".txt")
            continue;
        SCOPED_TRACE(Entry.path().filename().string());
        TDocumentLines Lines;
        Lines.LoadFromFile(Entry.path().string());
        // Copied before RemovePageBreaks changes Lines, so both walks start from the same text.
        TLines Reference = Lines.Lines();
        TReferencePageBreaks::Run(Reference);
        RemovePageBreaks(Lines);
        EXPECT_EQ(Lines.Lines(), Reference);
        ++Files;
    }
    EXPECT_GT(Files, 10u);
}

TEST(CollapseBlankLines, KeepsTheFirstLineOfEachBlankRun)
{
    // Blank means the empty string here, unlike in the page-break walk, where spaces and tabs
    // count as blank too. So two lines of one space both stay, while the two empty lines after
    // them become one.
    const TRow Rows[] = {
        {"empty list", {}, {}},
        {"three blank lines at the start", {"", "", "", "a"}, {"", "a"}},
        {"middle and end", {"a", "", "", "b", "", "", ""}, {"a", "", "b", ""}},
        {"only blank lines", {"", ""}, {""}},
        {"lines of spaces and form feeds are not blank", {"a", " ", " ", "", "", "\f", "\f"}, {"a", " ", " ", "", "\f", "\f"}},
        {"nothing to do", {"a", "", "b"}, {"a", "", "b"}},
    };
    for (const TRow& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        EXPECT_EQ(AfterCollapseBlankLines(Row.Input), Row.Expected);
    }
}

TEST(NormaliseDocument, RemovesPageBreaksThenCollapses)
{
    TDocumentLines Lines;
    Lines.Assign({"", "", "End.", "", "", "", CFoot, "\f", CHead, "", "", "Next", "", ""});
    NormaliseDocument(Lines);
    EXPECT_EQ(Lines.Lines(), (TLines{"", "End.", "", "Next", ""}));
}

} // namespace

namespace {

// A page break as the old formatter left it: the last lines of a page, the
// padding and the footer, the form feed, the next page's header and its blank
// line, then the first lines of the next page.
TLines AcrossABreak(const TLines& Above, const TLines& Below)
{
    TLines Lines = {"   Some text of the page before, long enough to fill the line up to the",
                    "   right margin of seventy-two columns, as running text does.", ""};
    // More running text, so that the document's margin and indentation show.
    for (int I = 0; I < 12; ++I) {
        Lines.push_back("   The lines of this paragraph are filled to the right margin of the");
        Lines.push_back("   page by the formatter, and the last line of a paragraph is short.");
        Lines.push_back("");
    }
    Lines.insert(Lines.end(), Above.begin(), Above.end());
    // Of these eight lines RemovePageBreaks takes those from the third blank line to the first one
    // after the header. Three blank lines remain and collapse to one, so whether a blank line is
    // left in the end depends on the join alone.
    for (const char* Line : {"", "", "", "Author                  Standards Track                     [Page 4]", "\f",
                             "RFC 9999                   A Sample Title                  January 2001", "", ""})
        Lines.push_back(Line);
    Lines.insert(Lines.end(), Below.begin(), Below.end());
    return Lines;
}

// The lines around the page break after normalisation: from the last line of
// Above to the first line of Below.
TLines AroundTheBreak(TLines Input, const std::string& Last, const std::string& First)
{
    TDocumentLines Lines;
    Lines.Assign(std::move(Input));
    NormaliseDocument(Lines);
    const TLines& L = Lines.Lines();
    // Finds the first line equal to Last, so a row's last line above the break must not occur
    // earlier in the text. First is searched from there on. A missing line gives a marker that no
    // row expects, so the comparison fails with a readable message instead of reading past the
    // end.
    const auto From = std::find(L.begin(), L.end(), Last);
    const auto To = std::find(From, L.end(), First);
    if (From == L.end() || To == L.end())
        return {"(lines not found)"};
    return TLines(From, To + 1);
}

struct TJoinRow {
    const char* Name;
    TLines Above;
    TLines Below;
    // True when the two lines around the break must touch, false when one blank line must stay
    // between them.
    bool RunsOn;
};

} // namespace

TEST(JoinParagraphsAcrossPageBreaks, DecidesFromTheTextAroundTheBreak)
{
    // Several rows hold the rules against each other, so a change made for one has to keep its
    // counterpart. After a filled line INTRODUCTION is a heading, but ACE4_EXECUTE. ends a
    // sentence; 4.5. with a title starts a section, but 3.2 of [RFC9110]. finishes a reference.
    // Below matters beyond its first line too, since in these rows a blank line follows it.
    const TJoinRow Rows[] = {
        {"a sentence filled to the margin goes on in lower case",
         {"   The transfer-length of a message is the length of the message-body as"},
         {"   it appears in the message; that is, after any transfer-codings have"},
         true},
        {"a filled line without a sentence end goes on with a capital",
         {"   Note that the proxy MAY forward the request on to another proxy or the"},
         {"   Server specified by the absoluteURI, as described in this section."},
         true},
        {"a word broken at its hyphen goes on",
         {"   Messages MUST NOT include both a Content-Length header field and a non-"},
         {"   identity transfer-coding."},
         true},
        {"a paragraph ending at the page foot: a sentence end short of the margin",
         {"   the message-body."},
         {"   The next paragraph starts here and runs on to fill the line and more."},
         false},
        {"a sentence end that fills the line, then a capital: a new paragraph",
         {"   this sentence ends exactly where the line is full, at the margin here."},
         {"   Another paragraph begins on the next page, as paragraphs often do."},
         false},
        {"a heading at the top of a page",
         {"   the last words of the section before, filled up to the right margin"},
         {"4.5.  General Header Fields", "", "   There are a few header fields."},
         false},
        {"a heading at the foot of a page",
         {"4.4.  Message Length"},
         {"   The transfer-length of a message is the length of the message-body as"},
         false},
        {"a heading in capitals at the top of a page",
         {"   the last words of the section before, filled up to the right margin"},
         {"   INTRODUCTION", "", "   Text."},
         false},
        {"a list item goes on in its text column",
         {"   3.  If a Content-Length header field (section 14.13) is present, its"},
         {"       decimal value in OCTETs represents both the entity-length and the"},
         true},
        {"a list item's further line goes on in its indentation",
         {"   *  The first item of the list, which takes more than one line of text", "      and goes on to fill"},
         {"      the second line too."},
         true},
        {"a new list item after the page break",
         {"   *  The first item of the list, which takes more than one line to be", "      said in full."},
         {"   *  The second item."},
         false},
        {"a new list item after a filled line of the item before",
         {"   o  An item whose last line is filled to the margin by the words it has"},
         {"   o  Another item."},
         false},
        {"a contents list without blank lines goes on",
         {"   1.  Introduction", "   2.  Overview", "     2.1.  Terms"},
         {"   3.  Protocol", "   4.  Security Considerations"},
         true},
        {"a figure goes on in its indentation",
         {"      +--------+          +--------+", "      | Client |          | Server |"},
         {"      +--------+          +--------+", "           Figure 1: Two Boxes"},
         true},
        {"a figure's first line after text",
         {"   The exchange is shown below, as the figure on the next page shows it;"},
         {"      +--------+          +--------+"},
         false},
        {"a figure's last line before text",
         {"      +--------+          +--------+", "      | Client |          | Server |", "      +--------+----------+--------+"},
         {"   The figure above shows the two parties of the exchange in this case."},
         false},
        {"a caption under a figure",
         {"      +--------+          +--------+", "      | Client |          | Server |", "      +--------+----------+--------+"},
         {"                      Figure 2: The Two Parties"},
         false},
        {"code goes on with a closing brace",
         {"   struct {", "       uint8 major;", "       uint8 minor;"},
         {"   } ProtocolVersion;"},
         true},
        {"a word kept with its number does not fit: the line is filled",
         {"         Permission to delete the file or directory.  See the note in"},
         {"         Section 6.2.1.3.2 for information on ACE4_DELETE and the others."},
         true},
        {"a name in capitals that ends a filled sentence is no heading",
         {"      other than OWNER@ and EVERYONE@ SHOULD NOT be granted the right of"},
         {"      ACE4_EXECUTE.", "", "   More text."},
         true},
        {"the rows of a box go on",
         {"   |  The first row of a box that holds a sentence of the notes.     |"},
         {"   |  The second row of the box.                                     |"},
         true},
        {"the lines of an address go on",
         {"   Roy T. Fielding (editor)", "   Adobe"},
         {"   345 Park Ave", "   San Jose, CA 95110"},
         true},
        {"the fields under an address start a group of their own",
         {"   Roy T. Fielding (editor)", "   Adobe"},
         {"   Email: fielding@gbiv.com"},
         false},
        {"a contents list goes on with a line left of its items",
         {"   14. Security Considerations", "   15. References", "     15.1.  Normative References"},
         {"   Acknowledgements", "   Authors' Addresses"},
         true},
        {"a contents list's last line after the break",
         {"   14. Security Considerations", "   15. References", "     15.1.  Normative References"},
         {"   Authors' Addresses", "", "1.  Introduction"},
         true},
        {"the first heading after a contents list with page numbers",
         {"   15. References ............................................... 40", "   16. APPENDIX - CLARIFICATIONS ...................................  3"},
         {"   1. Introduction", "", "   The text of the introduction."},
         false},
        {"a heading in capitals after a contents list",
         {"     14.2   ................................................. 145", "     14.6   Claims of Conformance Shall State................ 146"},
         {"     INTRODUCTION", "", "     The Transport Protocol Standard is one of a set of International"},
         false},
        {"a heading-like line after a filled line of a paragraph is no heading",
         {"   A server that receives such a request handles it as defined in Section"},
         {"   3.2 of [RFC9110].", "", "   More text."},
         true},
        {"a numbered heading after a filled line of text stays a heading",
         {"      Table 6. (2nd of 2 pages) Allocation of procedures within classes"},
         {"      8  PROCEDURES FOR CLASS 0. SIMPLE CLASS", "", "      Text."},
         false},
        {"an algorithm's steps go on",
         {"        (9)  Correct the header:", "             IHL <- (((OIHL*4)-(length of options not copied))+3)/4;"},
         {"             TL <- OTL - NFB*8 - (OIHL-IHL)*4);", "             FO <- OFO + NFB;  MF <- OMF;"},
         true},
        {"a definition list's term goes on with its definition",
         {"   client:"},
         {"      An endpoint that initiates a TLS connection, which it does by sending", "      a ClientHello."},
         true},
    };
    for (const TJoinRow& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        TLines Expected = {Row.Above.back()};
        if (!Row.RunsOn)
            Expected.push_back("");
        Expected.push_back(Row.Below.front());
        EXPECT_EQ(AroundTheBreak(AcrossABreak(Row.Above, Row.Below), Row.Above.back(), Row.Below.front()), Expected);
    }
}

// The join deletes only blank lines, on the views of a document's bytes as on
// its own lines, and only at page breaks.
TEST(JoinParagraphsAcrossPageBreaks, DeletesOnlyBlankLinesAtBreaks)
{
    TLines Input = AcrossABreak({"   The transfer-length of a message is the length of the message-body as"},
                                {"   it appears in the message; that is, after any transfer-codings have", "",
                                 "   A later paragraph without a break before it runs on to fill the line",
                                 "", "   and this one is no continuation of it across a page break."});
    // Only the break removal, without joins or collapsing, so it holds each text line that
    // normalisation must still have, in the same order.
    const TLines Walked = AfterRemovePageBreaks(Input);
    TDocumentLines Lines;
    Lines.Assign(Input);
    NormaliseDocument(Lines);
    std::string Bytes;
    for (const std::string& Line : Input)
        Bytes += Line + "\n";
    TDocumentLineViews Views;
    Views.LoadFromBytes(Bytes);
    NormaliseDocument(Views);
    // Stops here on a different count, since the loop below reads Views by the indices of Lines.
    ASSERT_EQ(Views.GetCount(), Lines.GetCount());
    for (size_t I = 0; I < Lines.GetCount(); ++I)
        EXPECT_EQ(Views[I], Lines[I]) << I;
    // The text lines are those of the walk, in order; one gap fewer.
    const auto Text = [](const TLines& L) {
        TLines T;
        for (const std::string& Line : L)
            if (!IsLayoutBlank(Line))
                T.push_back(Line);
        return T;
    };
    EXPECT_EQ(Text(Lines.Lines()), Text(Walked));
    // This line ends without a full stop and the next text starts in lower case, which at a page
    // break could pass for one paragraph. There is no break here, so the blank line must stay.
    const auto Gap = std::find(Lines.Lines().begin(), Lines.Lines().end(),
                               "   A later paragraph without a break before it runs on to fill the line");
    ASSERT_NE(Gap, Lines.Lines().end());
    EXPECT_EQ(*(Gap + 1), "");
}

TEST(JoinParagraphsAcrossPageBreaks, NothingToJoinWithoutPlaces)
{
    TDocumentLines Lines;
    Lines.Assign({"   a line", "", "   continued in lower case"});
    JoinParagraphsAcrossPageBreaks(Lines, {});
    EXPECT_EQ(Lines.Lines(), (TLines{"   a line", "", "   continued in lower case"}));
    // Places past the end or at the first line are passed over.
    JoinParagraphsAcrossPageBreaks(Lines, {0, 1, 3, 99});
    // Place 1, the blank line between the two texts, is the one that took effect, so three lines
    // become two.
    EXPECT_EQ(Lines.Lines(), (TLines{"   a line", "   continued in lower case"}));
}

// A title page followed by an empty page: the header of the next page goes
// although the title page has no footer of its own.
TEST(RemovePageBreaks, AHeaderAfterAnEmptyPageGoes)
{
    CheckRows({
        {"two form feeds, a blank line, then the header",
         {"                   Marina del Rey, California  90291", "\f", "\f", "", "September 1981",
          "                                                       Internet Protocol", "", "", "  TABLE OF CONTENTS"},
         {"                   Marina del Rey, California  90291", "", "  TABLE OF CONTENTS"}},
        {"form feeds with blanks between, then a one-line header",
         {"last", "", "\f", "  ", "\f", "", "RFC 9", "", "next"},
         {"last", "", "next"}},
        {"text after the empty page stays, and the form feed after the deleted one",
         {"last", "\f", "\f", "", "first words", "more", "words", "here", "", "next"},
         {"last", "\f", "", "first words", "more", "words", "here", "", "next"}},
    });
}

// Page breaks of published RFCs: the last line of text above each and the
// first below, and whether the normalised text has a blank line between.
TEST(JoinParagraphsAcrossPageBreaks, PublishedPageBreaks)
{
    // Above and Below are whole lines with their leading spaces, because std::find compares entire
    // strings. The first line equal to Above is the one checked, so it has to be the one at the
    // page break.
    const struct {
        const char* File;
        const char* Above;
        const char* Below;
        bool RunsOn;
    } Rows[] = {
        // rfc2616 section 4.4: a list item goes on in its text column.
        {"rfc2616.txt", "     if these two lengths are different (i.e., if a Transfer-Encoding",
         "     header field is present). If a message is received with both a", true},
        {"rfc2616.txt", "   forward the request on to another proxy or directly to the server",
         "   specified by the absoluteURI. In order to avoid request loops, a", true},
        // A contents list without blank lines.
        {"rfc2616.txt", "   10.3.7   306 (Unused) .............................................64",
         "   10.3.8   307 Temporary Redirect ...................................65", true},
        // Justified text; an algorithm's steps.
        {"rfc791.txt", "  In the ARPANET case, for example, the internet module would call on a",
         "  local net module which would add the 1822 leader [2] to the internet", true},
        {"rfc791.txt", "             IHL <- (((OIHL*4)-(length of options not copied))+3)/4;",
         "             TL <- OTL - NFB*8 - (OIHL-IHL)*4);", true},
        // The title page ends; a figure's caption; a paragraph ends at the foot of the page.
        {"rfc791.txt", "                   Marina del Rey, California  90291", "                           TABLE OF CONTENTS",
         false},
        {"rfc791.txt", "                                Figure 2", "2.3.  Function Description", false},
        {"rfc791.txt", "  be thought of as a self destruct time limit.",
         "  The Options provide for control functions needed or useful in some", false},
        {"rfc793.txt", "                   Marina del Rey, California  90291", "                           TABLE OF CONTENTS",
         false},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(std::string(Row.File) + ": " + Row.Above);
        TDocumentLines Lines;
        Lines.LoadFromFile(std::string(LEXTANT_SAMPLE_RFCS) + "/" + Row.File);
        NormaliseDocument(Lines);
        const TLines& L = Lines.Lines();
        const auto At = std::find(L.begin(), L.end(), Row.Above);
        ASSERT_NE(At, L.end());
        // Keeps both reads below in range, At + 1 for the joined case and At + 2 for the line
        // after the blank one.
        ASSERT_LT(At + 2, L.end());
        if (Row.RunsOn) {
            EXPECT_EQ(*(At + 1), Row.Below);
        } else {
            EXPECT_EQ(*(At + 1), "");
            EXPECT_EQ(*(At + 2), Row.Below);
        }
    }
}

// Joining paragraphs changes no heading: on every sample RFC both contents
// trees read the same with the joins as without them.
TEST(JoinParagraphsAcrossPageBreaks, KeepsEveryHeadingOfTheSampleRfcs)
{
    // Flattens a contents tree to text, one line per node with its depth, component and title, so
    // two trees compare as strings and a difference shows up readably. Nodes and View are new for
    // each call, so nothing carries over from one mode to the next.
    const auto Tree = [](TDocumentLines& Lines, TContentsMode Mode) {
        TMemoryContentsTree Nodes;
        TMemoryContentsView View;
        BuildContents(Lines, Nodes, View, Mode);
        std::string Out;
        ForEachContentsNode(Nodes, [&Out](TContentsNode& Node, size_t Depth) {
            Out += std::to_string(Depth) + ' ' + std::to_string(Node.GetComponent()) + ' ' + Node.GetTitle() + '\n';
        });
        return Out;
    };
    size_t Files = 0;
    size_t Joined = 0;
    for (const auto& Entry : std::filesystem::directory_iterator(LEXTANT_SAMPLE_RFCS)) {
        if (Entry.path().extension() != ".txt")
            continue;
        SCOPED_TRACE(Entry.path().filename().string());
        TDocumentLines Apart;
        Apart.LoadFromFile(Entry.path().string());
        // Break removal and collapsing without the join, as the counterpart to the full
        // normalisation in Whole. Both start from a fresh load of the same file, since the steps
        // change the list in place.
        RemovePageBreaks(Apart);
        CollapseBlankLines(Apart);
        TDocumentLines Whole;
        Whole.LoadFromFile(Entry.path().string());
        NormaliseDocument(Whole);
        // Adds the number of lines the joins took out of this file. The subtraction relies on the
        // joins only deleting lines, so that Whole is never longer than Apart.
        Joined += Apart.GetCount() - Whole.GetCount();
        for (const TContentsMode Mode : {TContentsMode::cmSections, TContentsMode::cmAllHeadings})
            EXPECT_EQ(Tree(Whole, Mode), Tree(Apart, Mode));
        ++Files;
    }
    EXPECT_GT(Files, 50u);
    // Without joins both trees would be equal for no reason worth testing, so the samples together
    // must have lost more than 100 lines to them.
    EXPECT_GT(Joined, 100u);
}
