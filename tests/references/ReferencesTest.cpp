// The rules that find references in document lines, on small documents whose
// contents hold sections 1, 3, 3.2, A and A.1 and whose reference list
// holds [HTTP/1.1] (naming RFC 9112), [URL] (naming no RFC) and [RFC2119].
#include <gtest/gtest.h>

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

    explicit TDocument(TLines Text)
    {
        Lines.Assign(std::move(Text));
        TMemoryContentsView View;
        BuildContents(Lines, Tree, View);
        References = FindReferences(Lines, Tree);
    }
};

std::string Format(const TReference& R, size_t FirstLine)
{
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
    CheckRows({
        {"preceded by a letter", {"XRFC 2616"}, ""},
        {"preceded by a digit", {"1RFC 2616"}, ""},
        {"followed by a letter", {"RFC 2616a"}, ""},
        {"followed by a digit after five", {"RFC 123456"}, ""},
        {"number 0", {"RFC 0 and RFC 000"}, ""},
        {"plural", {"RFCs 2616 and 2617"}, ""},
        {"two spaces", {"RFC  2616"}, ""},
        {"lower case", {"rfc 2616"}, ""},
        {"line break into a blank line", {"RFC", "", "2616"}, ""},
    });
}

TEST(References, SectionsOfThisDocument)
{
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
        {"singular takes no list", {"Section 1 and 3.2"}, "0:0-0:9 #section-1"},
        {"two spaces", {"Section  1"}, ""},
    });
}

TEST(References, PluralsAndLists)
{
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

TEST(References, ReferenceEntries)
{
    TLines Text = CHead;
    Text.insert(Text.end(), CEntries.begin(), CEntries.end());
    const TDocument Document(std::move(Text));
    std::vector<std::string> Links;
    for (const TReference& R : Document.References)
        Links.push_back(Format(R, CHead.size()));
    // The entries' own tags are no links; the RFC numbers in their text are.
    EXPECT_EQ(Links, (std::vector<std::string>{"1:53-1:61 rfc9112", "2:27-2:34 rfc9112", "6:48-6:56 rfc2119"}));
}

TEST(References, CitationTargetsTheEntryLine)
{
    TLines Text = CHead;
    Text.push_back("[URL]");
    Text.insert(Text.end(), CEntries.begin(), CEntries.end());
    const TDocument Document(std::move(Text));
    ASSERT_FALSE(Document.References.empty());
    EXPECT_EQ(Document.References[0].Target.Tag, "URL");
    EXPECT_EQ(Document.References[0].Target.EntryLine, CHead.size() + 1 + 4);
}

TEST(References, FormatAndDescribeTargets)
{
    struct TCase {
        TReferenceTarget Target;
        std::string Formatted;
        std::string Described;
    };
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
