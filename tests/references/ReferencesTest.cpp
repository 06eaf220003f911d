// The rules that find references in document lines, on small documents whose
// contents hold sections 1, 3, 3.2, A and A.1 and whose reference list
// holds [HTTP/1.1] (naming RFC 9112), [URL] (naming no RFC) and [RFC2119].
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "document/Contents.h"
#include "document/DocumentLines.h"
#include "document/MemoryContents.h"
#include "references/References.h"

namespace {

using TLines = std::vector<std::string>;

const TLines CHead = {
    "Head",
    "",
    "1.  Introduction",
    "",
    "3.  Terms",
    "",
    "3.2.  More terms",
    "",
    "A.  Extra",
    "",
    "A.1.  Detail",
    "",
};

// No heading introduces this list, so the rule for documents without a references section applies:
// lines starting with a tag are entries. The leading blank line parts it from the Body. [URL]
// stands at index 4, which the test of entry lines counts on.
const TLines CEntries = {
    "",
    "   [HTTP/1.1] Fielding, R., Ed., \"HTTP/1.1\", STD 99, RFC 9112,",
    "              DOI 10.17487/RFC9112, June 2022.",
    "",
    "   [URL]      WHATWG, \"URL\", <https://url.spec.whatwg.org/>.",
    "",
    "   [RFC2119]  Bradner, S., \"Key words\", BCP 14, RFC 2119.",
};

struct TDocument {
    TDocumentLines Lines;
    TMemoryContentsTree Tree;
    std::vector<TReference> References;

    explicit TDocument(TLines Text, TContentsMode Mode = TContentsMode::cmSections)
    {
        // The lines are taken without normalising, so the columns expected below can be counted in
        // the strings as written.
        Lines.Assign(std::move(Text));
        TMemoryContentsView View;
        BuildContents(Lines, Tree, View, Mode);
        // Needs the finished tree, since a section of this document is linked only if the tree has
        // it.
        References = FindReferences(Lines, Tree);
    }
};

std::string Format(const TReference& R, size_t FirstLine)
{
    // End is one past the last character: in "See RFC 2616." the link starts at column 4, is 8
    // long and prints as "0:4-0:12". FirstLine must not exceed the reference's line, as the
    // subtraction is unsigned.
    return std::to_string(R.Start.Line - FirstLine) + ':' + std::to_string(R.Start.Column) + '-'
         + std::to_string(R.End.Line - FirstLine) + ':' + std::to_string(R.End.Column) + ' ' + FormatTarget(R.Target);
}

// The references of Body set between the head and the reference list, with
// lines counted from Body's first; one "L:C-L:C TARGET" per reference, joined by "; ".
std::string BodyLinks(const TLines& Body)
{
    TLines Text = CHead;
    Text.insert(Text.end(), Body.begin(), Body.end());
    Text.insert(Text.end(), CEntries.begin(), CEntries.end());
    const TDocument Document(std::move(Text));
    std::string Out;
    for (const TReference& R : Document.References) {
        if (R.Start.Line < CHead.size() || R.Start.Line >= CHead.size() + Body.size())
            continue;
        if (!Out.empty())
            Out += "; ";
        Out += Format(R, CHead.size());
    }
    return Out;
}

struct TRow {
    const char* Name;
    TLines Body;
    std::string Links;
};

void CheckRows(const std::vector<TRow>& Rows)
{
    for (const TRow& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        EXPECT_EQ(BodyLinks(Row.Body), Row.Links);
    }
}

TEST(References, RfcNumbers)
{
    CheckRows({
        {"space", {"See RFC 2616."}, "0:4-0:12 rfc2616"},
        {"nothing between", {"RFC2119 words"}, "0:0-0:7 rfc2119"},
        {"hyphen", {"(RFC-791)"}, "0:1-0:8 rfc791"},
        {"leading zeros", {"RFC 0793"}, "0:0-0:8 rfc793"},
        {"five digits", {"RFC 12345"}, "0:0-0:9 rfc12345"},
        {"line break with leading blanks", {"   defined in RFC", "      9110 and"}, "0:14-1:10 rfc9110"},
        {"after a slash", {"DOI 10.17487/RFC9112"}, "0:13-0:20 rfc9112"},
        {"two in a line", {"RFC 1 or RFC 2"}, "0:0-0:5 rfc1; 0:9-0:14 rfc2"},
    });
}

TEST(References, RfcNumbersThatAreNot)
{
    // A number that does not fit is refused whole: "RFC 123456" must not give rfc12345, nor "RFC
    // 2616a" rfc2616.
    CheckRows({
        {"preceded by a letter", {"XRFC 2616"}, ""},
        {"preceded by a digit", {"1RFC 2616"}, ""},
        {"followed by a letter", {"RFC 2616a"}, ""},
        {"followed by a digit after five", {"RFC 123456"}, ""},
        {"number 0", {"RFC 0 and RFC 000"}, ""},
        {"plural word without a number", {"RFCs 2616x and RFCs are"}, ""},
        {"two spaces", {"RFC  2616"}, ""},
        {"lower case", {"rfc 2616"}, ""},
        {"line break into a blank line", {"RFC", "", "2616"}, ""},
    });
}

TEST(References, SectionsOfThisDocument)
{
    // A path must exist in the tree and is never shortened to one that does: "Section 3.2a" does
    // not link 3.2. The final period stays outside, so "Section 3.2." ends at column 11. After the
    // singular word a comma alone makes no list, since "3 cases" is no section.
    CheckRows({
        {"section", {"See Section 3.2 here."}, "0:4-0:15 #section-3.2"},
        {"lower case", {"in section 1,"}, "0:3-0:12 #section-1"},
        {"final period", {"Section 3.2."}, "0:0-0:11 #section-3.2"},
        {"appendix with letter paths", {"Appendix A.1 and appendix A"}, "0:0-0:12 #section-A.1; 0:17-0:27 #section-A"},
        {"line break inside", {"   as Section", "   3.2 says"}, "0:6-1:6 #section-3.2"},
        {"of this document", {"Section 3.2 of this document"}, "0:0-0:11 #section-3.2"},
        {"of this specification", {"Section 1 of this", "   specification"}, "0:0-0:9 #section-1"},
        {"dead paths", {"Section 9, Section 3.7, Section B, Section 1.0"}, ""},
        {"followed by a letter", {"Section 3.2a, Section 3.x, Section 3A"}, ""},
        {"preceded by a letter", {"Subsection 3.2, subsection 1"}, ""},
        {"singular takes no list after a comma alone", {"Section 1, 3 cases"}, "0:0-0:9 #section-1"},
        {"three spaces", {"Section   1"}, ""},
    });
}

TEST(References, PluralsAndLists)
{
    // The first link takes in the word, later ones only their number: columns 0-10 and 15-18 for
    // "Sections 1 and 3.2". A dead member drops out without ending the list. With "of RFC 9110"
    // behind it, the whole list belongs to that RFC, and 5 and 6 are linked although this document
    // has neither.
    CheckRows({
        {"and", {"Sections 1 and 3.2"}, "0:0-0:10 #section-1; 0:15-0:18 #section-3.2"},
        {"commas and a final and", {"sections 1, 3, and 3.2"},
         "0:0-0:10 #section-1; 0:12-0:13 #section-3; 0:19-0:22 #section-3.2"},
        {"or", {"Sections 3 or 1"}, "0:0-0:10 #section-3; 0:14-0:15 #section-1"},
        {"comma or", {"Sections 3, 1, or 3.2"},
         "0:0-0:10 #section-3; 0:12-0:13 #section-1; 0:18-0:21 #section-3.2"},
        {"appendices", {"Appendices A and A.1"}, "0:0-0:12 #section-A; 0:17-0:20 #section-A.1"},
        {"list over a line break", {"Sections 1 and", "   3.2"}, "0:0-0:10 #section-1; 1:3-1:6 #section-3.2"},
        {"dead member left out", {"Sections 1, 7, and 3"}, "0:0-0:10 #section-1; 0:19-0:20 #section-3"},
        {"of another RFC", {"Sections 5 and 6 of RFC 9110"},
         "0:0-0:10 rfc9110#section-5; 0:15-0:16 rfc9110#section-6; 0:20-0:28 rfc9110"},
    });
}

TEST(References, SectionsOfOtherDocuments)
{
    // Sections of another RFC are not looked up in this document's tree, so 7.1.2 is linked. A tag
    // leads to the RFC its entry names, or, without an entry, to the number in the tag itself.
    // Where "of" leads to no RFC, the section gets no link at all: "Section 3 of the base
    // specification" must not land in section 3 here.
    CheckRows({
        {"of RFC n", {"Section 3.2 of RFC 9110"}, "0:0-0:11 rfc9110#section-3.2; 0:15-0:23 rfc9110"},
        {"of RFC n over a line break", {"Section 7.1.2 of", "   RFC 9110"},
         "0:0-0:13 rfc9110#section-7.1.2; 1:3-1:11 rfc9110"},
        {"of a tag whose entry names an RFC", {"(Section 11.2 of [HTTP/1.1])"},
         "0:1-0:13 rfc9112#section-11.2; 0:17-0:27 #ref-HTTP/1.1"},
        {"of a tag whose entry names none", {"Section 2 of [URL]"}, "0:13-0:18 #ref-URL"},
        {"of a tag RFCn without an entry", {"Section 4 of [RFC9999]"}, "0:0-0:9 rfc9999#section-4; 0:13-0:22 rfc9999"},
        {"of anything else", {"Section 4.e of the Trust Legal Provisions, Section 3 of the base specification"}, ""},
        {"of an unknown tag", {"Section 3 of [NOPE]"}, ""},
        {"RFC n, Section", {"RFC 2616, Section 14.1"}, "0:0-0:8 rfc2616; 0:10-0:22 rfc2616#section-14.1"},
        {"[TAG], Section", {"[HTTP/1.1], Section 9.5"}, "0:0-0:10 #ref-HTTP/1.1; 0:12-0:23 rfc9112#section-9.5"},
        {"[TAG], Section over a line break", {"[HTTP/1.1],", "   Section 9.5"},
         "0:0-0:10 #ref-HTTP/1.1; 1:3-1:14 rfc9112#section-9.5"},
        {"[TAG], Section of a tag naming no RFC", {"[URL], Section 3"}, "0:0-0:5 #ref-URL"},
        {"not directly preceded", {"RFC 2616 and Section 1"}, "0:0-0:8 rfc2616; 0:13-0:22 #section-1"},
    });
}

TEST(References, Citations)
{
    // An entry wins over the RFC number: [RFC2119] links to the list, while [RFC2616], which has
    // no entry, links to the RFC. Where a Body line and a later list line start with the same tag,
    // the later one is the entry and the earlier one a citation of it.
    CheckRows({
        {"tag with an entry", {"see [HTTP/1.1]."}, "0:4-0:14 #ref-HTTP/1.1"},
        {"RFC tag with an entry", {"[RFC2119]"}, "0:0-0:9 #ref-RFC2119"},
        {"RFC tag without an entry", {"see [RFC2616] and [RFC-1034]"}, "0:4-0:13 rfc2616; 0:18-0:28 rfc1034"},
        {"unknown tag", {"[NOPE] and [RFC2616x]"}, ""},
        {"RFC number inside an unknown tag", {"[NOPE RFC 1]"}, "0:6-0:11 rfc1"},
        {"earlier line starting with a tag", {"   [RFC2119] says so"}, "0:3-0:12 #ref-RFC2119"},
        {"tag too long", {"[" + std::string(41, 'x') + "]"}, ""},
    });
}

TEST(References, RfcListsAndOtherRfcForms)
{
    // A member that is no valid number ends the list but keeps what came before: "RFCs 1 and
    // 123456" still gives rfc1. In "RFC #561  (NIC #18516)" the second number sign does not follow
    // "RFC" and yields nothing.
    CheckRows({
        {"RFCs and", {"RFCs 5705 and 6066"}, "0:0-0:9 rfc5705; 0:14-0:18 rfc6066"},
        {"commas and a final and", {"obsoletes RFCs 5077, 5246, and 6961."},
         "0:10-0:19 rfc5077; 0:21-0:25 rfc5246; 0:31-0:35 rfc6961"},
        {"over a line break", {"   RFCs 1034,", "   1035 and 1123"}, "0:3-0:12 rfc1034; 1:3-1:7 rfc1035; 1:12-1:16 rfc1123"},
        {"a member that is no number ends the list", {"RFCs 1 and 123456"}, "0:0-0:6 rfc1"},
        {"number sign after", {"RFC# 606 and RFC#607"}, "0:0-0:8 rfc606; 0:13-0:20 rfc607"},
        {"number sign before", {"RFC #561  (NIC #18516)"}, "0:0-0:8 rfc561"},
        {"near miss: two number signs", {"RFC ## 1"}, ""},
    });
}

bool IsDigitAt(const std::string& Line, size_t Column)
{
    // The size is tested first, so a column at or past the end of the line is simply no digit.
    return Column < Line.size() && Line[Column] >= '0' && Line[Column] <= '9';
}

TEST(References, HeaderListsOfBareNumbers)
{
    struct TCase {
        const char* Name;
        TLines Head;
        std::string Links;
    };
    // A list goes on to the next line only after a comma: "7230," leads to 7538, while "Updates:
    // 2616" leaves the 2617 below it alone. Text in the right column is passed over, even a year
    // as in "August 2018". Numbers after "IENs" belong to another series and are not linked.
    const TCase Cases[] = {
        {"obsoletes and updates",
         {"Internet Engineering Task Force (IETF)                       E. Rescorla",
          "Request for Comments: 8446                                       Mozilla",
          "Obsoletes: 5077, 5246, 6961                                  August 2018", "Updates: 5705, 6066",
          "Category: Standards Track"},
         "2:11-2:15 rfc5077; 2:17-2:21 rfc5246; 2:23-2:27 rfc6961; 3:9-3:13 rfc5705; 3:15-3:19 rfc6066"},
        {"a list continued on the next line, the right column beside it",
         {"Request for Comments: 9110                                         Adobe",
          "Obsoletes: 2818, 7230,                                           Fastly",
          "           7538, 7694                                   J. Reschke, Ed.", "Updates: 3864"},
         "1:11-1:15 rfc2818; 1:17-1:21 rfc7230; 2:11-2:15 rfc7538; 2:17-2:21 rfc7694; 3:9-3:13 rfc3864"},
        {"RFCs before the numbers", {"Network Working Group", "Updates:  RFCs 777, 760", "Updates:  IENs 109, 128"},
         "1:10-1:18 rfc777; 1:20-1:23 rfc760"},
        {"a remark after the number", {"Obsoletes: 2616 (if approved)", "ISSN: 2070-1721"}, "0:11-0:15 rfc2616"},
        {"near miss: a number run on", {"Updates: 2616a, 12"}, ""},
        {"near miss: a continuation line without a comma before", {"Updates: 2616", "         2617"}, "0:9-0:13 rfc2616"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TLines Text = Case.Head;
        // The same lines in the body are no header.
        Text.insert(Text.end(), {"", "1.  Introduction", ""});
        // The repeated lines begin three lines after the end of the header, below a numbered
        // heading, which makes them body text.
        Text.insert(Text.end(), Case.Head.begin(), Case.Head.end());
        const TDocument Document(std::move(Text));
        std::string Out;
        for (const TReference& R : Document.References) {
            // References in the repeated lines are judged by the digit check below instead.
            if (R.Start.Line >= Case.Head.size())
                continue;
            Out += (Out.empty() ? "" : "; ") + Format(R, 0);
        }
        EXPECT_EQ(Out, Case.Links);
        // In the body no bare number is a reference (but for the members of a list after "RFCs").
        const bool RfcsList = std::any_of(Case.Head.begin(), Case.Head.end(),
                                          [](const std::string& Line) { return Line.find("RFCs") != std::string::npos; });
        // A link whose first character is a digit is a bare number, as other forms start with a
        // word or a bracket. The case with "RFCs 777, 760" is left out, because 760 is rightly
        // linked there wherever the line stands.
        for (const TReference& R : Document.References) {
            if (R.Start.Line >= Case.Head.size() && !RfcsList) {
                EXPECT_FALSE(IsDigitAt(Document.Lines[R.Start.Line], R.Start.Column)) << Format(R, 0);
            }
        }
    }
}

TEST(References, MoreSectionForms)
{
    // "in" is weaker than "of": "Section 3.2 in this case" keeps its link into this document. A
    // quoted title is skipped in the search for "of" and stays outside the link, so "Section 5.8"
    // covers columns 0-11 and still gets rfc9112. Unlike a comma alone, a list closed by "and" is
    // followed after the singular word too.
    CheckRows({
        {"in [TAG]", {"Section 5.3 in [HTTP/1.1]"}, "0:0-0:11 rfc9112#section-5.3; 0:15-0:25 #ref-HTTP/1.1"},
        {"in RFC n", {"Section 3 in RFC 9110"}, "0:0-0:9 rfc9110#section-3; 0:13-0:21 rfc9110"},
        {"in a tag naming no RFC", {"Section 5.3 in [URL]"}, "0:15-0:20 #ref-URL"},
        {"in anything else", {"Section 3.2 in this case"}, "0:0-0:11 #section-3.2"},
        {"a tag with a blank", {"Section 3 of [RFC 2475]"}, "0:0-0:9 rfc2475#section-3; 0:13-0:23 rfc2475"},
        {"a full stop before of", {"Section 6.4. of [RFC4825]"}, "0:0-0:11 rfc4825#section-6.4; 0:16-0:25 rfc4825"},
        {"[TAG] Section", {"see [RFC2616] Section 3.2.3"}, "0:4-0:13 rfc2616; 0:14-0:27 rfc2616#section-3.2.3"},
        {"RFC n section", {"RFC 1274 section 9.3.7"}, "0:0-0:8 rfc1274; 0:9-0:22 rfc1274#section-9.3.7"},
        {"a quoted title in parentheses", {"Section 5.8 (\"Retry Packet Integrity\") of [HTTP/1.1]"},
         "0:0-0:11 rfc9112#section-5.8; 0:42-0:52 #ref-HTTP/1.1"},
        {"a quoted title over a line break", {"Section 2 \"Some", "   Terms\" of RFC 9110"},
         "0:0-0:9 rfc9110#section-2; 1:13-1:21 rfc9110"},
        {"near miss: a quoted title and no of", {"Section 3.2 (\"Terms\") says"}, "0:0-0:11 #section-3.2"},
        {"a singular word with a list", {"Section 1 and 3.2"}, "0:0-0:9 #section-1; 0:14-0:17 #section-3.2"},
        {"a singular word with commas and an and", {"Section 3, 1, and 3.2"},
         "0:0-0:9 #section-3; 0:11-0:12 #section-1; 0:18-0:21 #section-3.2"},
        {"two blanks", {"Section  3.2 and Appendix  A.1"}, "0:0-0:12 #section-3.2; 0:17-0:30 #section-A.1"},
        {"of this memo", {"section 3.2 of this memo"}, "0:0-0:11 #section-3.2"},
        {"of this RFC", {"Section 1 of this RFC"}, "0:0-0:9 #section-1"},
    });
}

TEST(References, CitationListsAndTagsWithABlank)
{
    // Members of a list are linked one by one without the brackets: [RFC2119,RFC2616] gives
    // columns 1-8 and 9-16. A single tag includes them, as 4-14 shows for "[RFC 2475]". Two blanks
    // after a comma make the whole bracket no list, so even the known URL gets no link.
    CheckRows({
        {"no blank", {"[RFC2119,RFC2616]"}, "0:1-0:8 #ref-RFC2119; 0:9-0:16 rfc2616"},
        {"a blank after the comma", {"see [URL, HTTP/1.1]."}, "0:5-0:8 #ref-URL; 0:10-0:18 #ref-HTTP/1.1"},
        {"unknown members left out", {"[NOPE, URL]"}, "0:7-0:10 #ref-URL"},
        {"near miss: no member known", {"[NOPE, ALSO]"}, ""},
        {"near miss: two blanks", {"[URL,  NOPE]"}, ""},
        {"a tag with a blank", {"see [RFC 2475]."}, "0:4-0:14 rfc2475"},
        {"near miss: a blank and no number", {"[RFC x]"}, ""},
    });
}

// The links of a whole document as "L:C-L:C TARGET", joined by "; ".
std::string DocumentLinks(TLines Text, TContentsMode Mode = TContentsMode::cmSections)
{
    // Unlike BodyLinks this adds neither head nor entries, so Text must bring its own headings and
    // lines count from 0.
    const TDocument Document(std::move(Text), Mode);
    std::string Out;
    for (const TReference& R : Document.References)
        Out += (Out.empty() ? "" : "; ") + Format(R, 0);
    return Out;
}

TEST(References, EntriesStandInTheReferencesSections)
{
    struct TCase {
        const char* Name;
        TLines Text;
        std::string Links;
    };
    // Once a references section exists, tag lines outside it are no entries: [sender] in section 1
    // stays unlinked. The section takes in its subsections and ends at the next heading of its
    // level, so [A] and [B] are entries and [C], below Appendix A, is not. Numbered lines count
    // only inside it: "1.  Postel" answers to [1], but "2.  A step." in section 1 does not answer
    // to [2].
    const TCase Cases[] = {
        {"a line of code starting with a tag is no entry",
         {"", "1.  Keys", "", "   [sender] denotes the side; see [KEYS].", "", "2.  References", "",
          "   [KEYS]   Author, \"Keys\", RFC 5869.", "", "Appendix A.  Code", "", "   [sender] is none either.", ""},
         "3:34-3:40 #ref-KEYS; 7:28-7:36 rfc5869"},
        {"without a references section every tag line is an entry",
         {"", "1.  Keys", "", "   [sender] denotes the side; see [sender].", ""}, "3:34-3:42 #ref-sender"},
        {"subsections of the references section, to the next appendix",
         {"", "9.  References", "", "9.1.  Normative References", "", "   [A]  One.", "", "9.2.  Informative", "",
          "   [B]  Two.", "", "Appendix A.  Code", "", "   [C] = 1", "", "x [A] [B] [C]", ""},
         "15:2-15:5 #ref-A; 15:6-15:9 #ref-B"},
        {"a heading ending in Bibliography, any level",
         {"", "4.  Text [D]", "", "4.1.  Annotated Bibliography", "", "   [D]  Dee.", ""}, "1:9-1:12 #ref-D"},
        {"near miss: a word ending in References",
         {"", "1.  Cross-References", "", "   [E]  Not an entry? It is: no references section.", "", "see [E]", ""},
         "5:4-5:7 #ref-E"},
        {"entries numbered 1. cited as [1]",
         {"", "1.  Text", "", "   See [1], [2,3] and [2, 3].", "", "REFERENCES", "", "1.  Postel, J., RFC 791.", "",
          "2.  Other.", "", "   3. Third,", "      RFC 792.", ""},
         "3:7-3:10 #ref-1; 3:13-3:14 #ref-2; 3:15-3:16 #ref-3; 3:23-3:24 #ref-2; 3:26-3:27 #ref-3; 7:16-7:23 rfc791; "
         "12:6-12:13 rfc792"},
        {"near miss: numbered lines outside the references section",
         {"", "1.  Text", "", "   See [2].", "", "   2.  A step.", "", "References", "", "   [1]  One.", ""}, ""},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // The tree of all headings is used because several cases turn on a heading without a
        // number, such as "REFERENCES".
        EXPECT_EQ(DocumentLinks(Case.Text, TContentsMode::cmAllHeadings), Case.Links);
    }
}

TEST(References, CitationOfANumberedEntryTargetsItsLine)
{
    const TDocument Document({"", "1.  Text", "", "   See [2].", "", "References", "", "1.  One.", "", "2.  Two.", ""},
                             TContentsMode::cmAllHeadings);
    // Exactly one: the numbers that open the two entries and the heading of section 1 must not be
    // links themselves.
    ASSERT_EQ(Document.References.size(), 1u);
    EXPECT_EQ(Document.References[0].Target.Tag, "2");
    // Lines count from 0, and "2.  Two." is the tenth string.
    EXPECT_EQ(Document.References[0].Target.EntryLine, 9u);
}

TEST(References, AHeadingsOwnNumberIsNoLink)
{
    const TLines Text = {"", "1.  Introduction", "", "   See Appendix A and Section 1.", "", "Appendix A.  Extra",
                         "", "   Text.", "", "Section 2.  Old style", "", "   Text.", ""};
    EXPECT_EQ(DocumentLinks(Text, TContentsMode::cmAllHeadings), "3:7-3:17 #section-A; 3:22-3:31 #section-1");
}

TEST(References, ContentsLinesLinkTheirSections)
{
    const TLines Heads = {"", "1.  Introduction", "", "1.1.  Scope", "", "Appendix A.  Extra", "", "A.1.  More", ""};
    struct TCase {
        const char* Name;
        TLines Contents;
        std::string Links;
    };
    // A link runs from the number to the end of the title and leaves out leaders and page number:
    // "1.  Introduction" is 16 long and covers 3-19. Differences in blanks, capitals or a colon do
    // not matter, as in "APPENDIX A:  Extra". A line needs both a number the tree knows and a
    // title, so "1.  ........ 7" is passed over.
    const TCase Cases[] = {
        {"dot leaders and page numbers",
         {"   1.  Introduction ....................... 2", "      1.1.  Scope .......................... 2",
          "   Appendix A.  Extra ...................... 3", "      A.1.  More . . . . . . . . . . . . . 3"},
         "3:3-3:19 #section-1; 4:6-4:17 #section-1.1; 5:3-5:21 #section-A; 6:6-6:16 #section-A.1"},
        {"no page numbers", {"   1.  Introduction", "     1.1.  Scope", "   Appendix A.  Extra"},
         "3:3-3:19 #section-1; 4:5-4:16 #section-1.1; 5:3-5:21 #section-A"},
        {"old forms", {"1   Introduction ...........7", "  1.1    Scope......8", "APPENDIX A:  Extra     iii"},
         "3:0-3:16 #section-1; 4:2-4:14 #section-1.1; 5:0-5:18 #section-A"},
        {"near miss: sections the tree lacks, unnumbered entries and wrapped titles",
         {"   2.  Missing ......... 4", "   Authors' Addresses ..... 5", "          Scope continued ... 6",
          "   1.  ........ 7"},
         ""},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TLines Text = {"Table of Contents", ""};
        Text.insert(Text.begin(), "");
        Text.insert(Text.end(), Case.Contents.begin(), Case.Contents.end());
        Text.insert(Text.end(), Heads.begin(), Heads.end());
        std::string Links = DocumentLinks(Text, TContentsMode::cmAllHeadings);
        // The string covers the whole document, so it also shows that the headings themselves give
        // no links.
        EXPECT_EQ(Links, Case.Links);
    }
    // The numbered-sections tree titles its nodes in sentence case and has no
    // heading for appendix A: its contents line is no entry of a section, and
    // its "Appendix A" a reference to the node above A.1 as in the text.
    TLines Sections = {"", "Table of Contents", "", "   1.  INTRODUCTION ....... 2", "   Appendix A.  Extra ..... 3",
                       "      A.1.  More ......... 3"};
    Sections.insert(Sections.end(), Heads.begin(), Heads.end());
    EXPECT_EQ(DocumentLinks(Sections, TContentsMode::cmSections), "3:3-3:19 #section-1; 4:3-4:13 #section-A; 5:6-5:16 #section-A.1");
}

TEST(References, ReferenceEntries)
{
    TLines Text = CHead;
    Text.insert(Text.end(), CEntries.begin(), CEntries.end());
    const TDocument Document(std::move(Text));
    std::vector<std::string> Links;
    // Counted from the start of the list. A link in the head would wrap the subtraction to a huge
    // line number and so fail the comparison instead of going unnoticed.
    for (const TReference& R : Document.References)
        Links.push_back(Format(R, CHead.size()));
    // The entries' own tags are no links; the RFC numbers in their text are.
    EXPECT_EQ(Links, (std::vector<std::string>{"1:53-1:61 rfc9112", "2:27-2:34 rfc9112", "6:48-6:56 rfc2119"}));
}

TEST(References, CitationTargetsTheEntryLine)
{
    TLines Text = CHead;
    // A citation that starts its line looks like an entry, so the target must be the later line in
    // the list.
    Text.push_back("[URL]");
    Text.insert(Text.end(), CEntries.begin(), CEntries.end());
    const TDocument Document(std::move(Text));
    ASSERT_FALSE(Document.References.empty());
    EXPECT_EQ(Document.References[0].Target.Tag, "URL");
    // The head has 12 lines, the citation takes one, and [URL] stands at index 4 of the list: 12 +
    // 1 + 4 = 17.
    EXPECT_EQ(Document.References[0].Target.EntryLine, CHead.size() + 1 + 4);
}

TEST(References, FormatAndDescribeTargets)
{
    struct TCase {
        TReferenceTarget Target;
        std::string Formatted;
        std::string Described;
    };
    // The values are series, number, section, tag and entry line. The first character of the
    // section chooses the word: "A.1" is an appendix, "10" a section. The entry line, 40 in one
    // row, appears in neither text, so two targets that differ only there print alike.
    const TCase Cases[] = {
        {{TDocumentSeries::dsRfc, 9112, "3.2", "", 0}, "rfc9112#section-3.2", "rfc9112.txt, section 3.2"},
        {{TDocumentSeries::dsRfc, 2616, "", "", 0}, "rfc2616", "rfc2616.txt"},
        {{TDocumentSeries::dsThis, 0, "A.1", "", 0}, "#section-A.1", "appendix A.1"},
        {{TDocumentSeries::dsThis, 0, "A", "", 0}, "#section-A", "appendix A"},
        {{TDocumentSeries::dsRfc, 9110, "B.2", "", 0}, "rfc9110#section-B.2", "rfc9110.txt, appendix B.2"},
        {{TDocumentSeries::dsThis, 0, "10", "", 0}, "#section-10", "section 10"},
        {{TDocumentSeries::dsThis, 0, "", "HTTP/1.1", 40}, "#ref-HTTP/1.1", "reference [HTTP/1.1]"},
        {{TDocumentSeries::dsStd, 66, "", "", 0}, "std66", "STD 66"},
        {{TDocumentSeries::dsBcp, 14, "", "", 0}, "bcp14", "BCP 14"},
        {{TDocumentSeries::dsFyi, 4, "", "", 0}, "fyi4", "FYI 4"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Formatted);
        EXPECT_EQ(FormatTarget(Case.Target), Case.Formatted);
        EXPECT_EQ(DescribeTarget(Case.Target), Case.Described);
    }
}

TEST(References, AnUnnumberedHeadingIsNoSectionZero)
{
    const TDocument Document({"", "Abstract", "", "0.  Zero", "", "   See Section 0.", ""}, TContentsMode::cmAllHeadings);
    const TContentsNode* Zero = FindSectionByPath(Document.Tree, "0");
    ASSERT_NE(Zero, nullptr);
    EXPECT_EQ(Zero->GetLine(), 3u);
    const TDocument Without({"", "Abstract", "", "   See Section 0.", ""}, TContentsMode::cmAllHeadings);
    EXPECT_EQ(FindSectionByPath(Without.Tree, "0"), nullptr);
    // With no section 0 in the tree, "Section 0" in the text must stay plain as well.
    EXPECT_TRUE(Without.References.empty());
}

TEST(References, FindSectionByPath)
{
    const TDocument Document(CHead);
    const struct {
        const char* Path;
        size_t Line; // 0: none
    } Cases[] = {
        {"1", 2}, {"3.2", 6}, {"A", 8}, {"A.1", 10}, {"03.2", 6}, {"3.3", 0}, {"", 0}, {"3.", 0},
        {".3", 0}, {"AB", 0}, {"a", 0}, {"99999999999", 0},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Path);
        const TContentsNode* Node = FindSectionByPath(Document.Tree, Case.Path);
        EXPECT_EQ(Node == nullptr ? 0 : Node->GetLine(), Case.Line);
    }
}

} // namespace
