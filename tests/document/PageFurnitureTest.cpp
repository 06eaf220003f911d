// Which lines the page-break walks may take as page footers and headers, and
// what pages cut from published RFCs keep.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "document/DocumentLines.h"
#include "document/Normalisation.h"
#include "document/PageFurniture.h"
#include "platform/TextFiles.h"

namespace {

using TLines = std::vector<std::string>;

struct TLineRow {
    const char* Line;
    bool Expected;
};

TEST(PageFurniture, PageNumberLines)
{
    const TLineRow Rows[] = {
        {"Postel                                                          [Page 5]", true},
        {"Simpson                                                        [Page ii]", true},
        {"Mark Crispin                                                    [page 3]", true},
        {"SUPDUP Display Protocol\t\t\t\t\t\t    Page 2", true},
        {"August 13, 1982               - i -                      RFC #822", true},
        {"                              -iii-", true},
        {"                                   2", true},
        {"                                       viii", true},
        {"Standard for the Format of Text Messages                        9", true},
        {"\f                                   12\f", true},
        // Near misses.
        {"", false},
        {"   the page is full", false},
        {"   see page five", false},
        {"         13.3.2  LI", false},
        {"   ID", false},
        {"   IIII", false},
        {"   12345", false},
        {"     4  SYMBOLS AND ABBREVIATIONS", false},
        {"xCODE  1 ", false},
        {"    BIBLIOGRAPHY................................................  37", false},
        {"     3.2.27   transparent (data):............................. 12", false},
        {"   - a -", false},
    };
    for (const TLineRow& Row : Rows) {
        SCOPED_TRACE(Row.Line);
        EXPECT_EQ(IsPageNumberLine(Row.Line), Row.Expected);
    }
}

TEST(PageFurniture, PageHeaderLines)
{
    const TLineRow Rows[] = {
        {"RFC 791", true},
        {"RFC 2616                        HTTP/1.1                       June 1999", true},
        {"RFC-791", true},
        {"NWG/RFC# 736                                  MRC 31-OCT-77 23:28  422", true},
        {"RFC:  791", true},
        {"September 1981", true},
        {"RFC 1                        Host Software                 7 April 1969", true},
        {"Network Working Group                        Sept. 1978", true},
        {"   MRC 2-Jan-79 01:22", true},
        // Every month, in full and short, in any letter case.
        {"JANUARY 1990", true}, {"February 1990", true}, {"mar 1990", true}, {"April 1990", true},
        {"MAY 1990", true}, {"Jun 1990", true}, {"july 1990", true}, {"Aug. 1990", true},
        {"SEPT 1990", true}, {"Oct 1990", true}, {"November 1990", true}, {"dec. 1990", true},
        {"Section 1990", false}, {"Septembers 1990", false}, {"Ma 1990", false},
        // Near misses.
        {"   the RFCs listed below", false},
        {"   SRFC 12", false},
        {"   May 12 hosts answer", false},
        {"   in March the group met", false},
        {"   1981 and later", false},
        {"   a 1-Jan field", false},
        {"   INTRODUCTION", false},
    };
    for (const TLineRow& Row : Rows) {
        SCOPED_TRACE(Row.Line);
        EXPECT_EQ(IsPageHeaderLine(Row.Line), Row.Expected);
    }
}

TEST(PageFurniture, SignaturesLeaveOutDigitsAndSpaceRuns)
{
    EXPECT_EQ(PageEdgeSignature("  Standard for Text Messages       12  "), "Standard for Text Messages");
    EXPECT_EQ(PageEdgeSignature("6.1.3  Procedure"), ".. Procedure");
    EXPECT_EQ(PageEdgeSignature("\f 7 \t"), "");
    const std::pair<const char*, const char*> Rows[] = {
        {"", ""},
        {"12 ab", "ab"},
        {"a1b", "ab"},
        {"a 1b", "a b"},
        {"a 1 b", "a b"},
        {"a \f\t  b", "a b"},
        {"a12 34b", "a b"},
        {"ab  ", "ab"},
        {"\xE0\xFF 9 \x80", "\xE0\xFF \x80"},
    };
    for (const auto& [Line, Signature] : Rows)
        EXPECT_EQ(PageEdgeSignature(Line), Signature) << Line;
}

// Lines of only spaces and tabs, whatever their length, and lines with one
// other byte at any place (bytes that differ from a space or a tab in one bit too).
TEST(PageFurniture, LayoutBlankLinesHoldOnlySpacesAndTabs)
{
    EXPECT_TRUE(IsLayoutBlank(""));
    for (size_t Length = 1; Length <= 20; ++Length) {
        std::string Line;
        for (size_t I = 0; I < Length; ++I)
            Line += I % 3 == 1 ? '\t' : ' ';
        EXPECT_TRUE(IsLayoutBlank(Line)) << Length;
        for (size_t At = 0; At < Length; ++At)
            for (const char Other : {'x', '\f', '\0', '\x29', '\xA0', '\x89', '\x21', '\x08'}) {
                std::string Changed = Line;
                Changed[At] = Other;
                EXPECT_FALSE(IsLayoutBlank(Changed)) << Length << " " << At << " " << int(Other);
            }
    }
}

// Pages of Count lines each, the header of page P given by Header(P).
template <typename THeader>
TLines Pages(size_t Count, const THeader& Header)
{
    TLines Lines;
    for (size_t P = 0; P < Count; ++P) {
        Lines.push_back("\f");
        Lines.push_back(Header(P));
        Lines.push_back("");
        Lines.push_back("text of the page");
        Lines.push_back("");
    }
    return Lines;
}

TEST(PageFurniture, RunningHeadersRecurOnManyPages)
{
    const TPageFurniture Running(Pages(9, [](size_t P) {
        return "Standard for the Format of Text Messages   (" + std::to_string(P + 1) + ")";
    }));
    EXPECT_TRUE(Running.IsHeaderLine("Standard for the Format of Text Messages   (4)"));
    EXPECT_FALSE(Running.IsFooterLine("Standard for the Format of Text Messages   (4)"));
    EXPECT_FALSE(Running.IsHeaderLine("Standard for the Format"));

    // The same heading text on two pages of nine is no running header.
    const TPageFurniture Recurring(Pages(9, [](size_t P) {
        return P == 2 || P == 6 ? "6." + std::to_string(P) + ".3  Procedure" : "text " + std::string(P + 1, 'x');
    }));
    EXPECT_FALSE(Recurring.IsHeaderLine("6.2.3  Procedure"));
    // Running headers longer than most lines are learnt and recognised too.
    const std::string Long = "Standard " + std::string(300, 'x');
    const TPageFurniture LongRunning(Pages(9, [&](size_t P) { return Long + " " + std::to_string(P + 1); }));
    EXPECT_TRUE(LongRunning.IsHeaderLine(Long + " 12"));
    EXPECT_FALSE(LongRunning.IsHeaderLine(Long + "y 12"));
    // Lines without a letter never count by recurrence.
    const TPageFurniture Punctuation(Pages(4, [](size_t) { return std::string("* * *"); }));
    EXPECT_FALSE(Punctuation.IsHeaderLine("* * *"));
}

// A page boundary cut from a published RFC: after normalisation exactly the
// Furniture lines (in order) are gone; every other line with text is kept.
struct TPageRow {
    const char* File;
    TLines Furniture;
};

// The indices of the lines with text of Original that are missing from
// Normalised, matched in order.
std::vector<size_t> MissingTextLines(const TLines& Original, const TLines& Normalised)
{
    const auto Skipped = [](const std::string& Line) { return Line.find_first_not_of(" \t\f") == std::string::npos; };
    std::vector<size_t> Missing;
    size_t J = 0;
    for (size_t I = 0; I < Original.size(); ++I) {
        if (Skipped(Original[I]))
            continue;
        while (J < Normalised.size() && Skipped(Normalised[J]))
            ++J;
        if (J < Normalised.size() && Normalised[J] == Original[I])
            ++J;
        else
            Missing.push_back(I);
    }
    return Missing;
}

TEST(PageFurniture, RealPagesLoseOnlyTheirFurniture)
{
    const TPageRow Rows[] = {
        // A page number footer; the next page has no header and opens with a heading.
        {"rfc905-page68.txt", {"                                    68"}},
        {"rfc782-page4.txt", {"                                  4"}},
        // Text right above the form feed; the page number heads the next page.
        {"rfc817-page1.txt", {"                                   2"}},
        // No footer; a three-line running header.
        {"rfc733-page8.txt",
         {"Standard for the Format of Text Messages                        9", "III. Syntax", "  B. Lexical Analysis"}},
        // A modern page: footer and header go.
        {"rfc2616-page2.txt",
         {"Fielding, et al.            Standards Track                     [Page 2]",
          "RFC 2616                        HTTP/1.1                       June 1999"}},
    };
    for (const TPageRow& Row : Rows) {
        SCOPED_TRACE(Row.File);
        TDocumentLines Lines;
        Lines.LoadFromFile(std::string(LEXTANT_TEST_DATA "/document/furniture/") + Row.File);
        const TLines Original = Lines.Lines();
        ASSERT_GT(Original.size(), 20u);
        NormaliseDocument(Lines);
        TLines Missing;
        for (const size_t I : MissingTextLines(Original, Lines.Lines()))
            Missing.push_back(Original[I]);
        EXPECT_EQ(Missing, Row.Furniture);
    }
}

// FNV-1a of a text: a fingerprint of a document's normalised lines.
uint64_t Fingerprint(const TLines& Lines)
{
    uint64_t Hash = 0xcbf29ce484222325ull;
    for (const std::string& Line : Lines) {
        for (const char C : Line + '\n') {
            Hash ^= static_cast<unsigned char>(C);
            Hash *= 0x100000001b3ull;
        }
    }
    return Hash;
}

TEST(PageFurniture, ModernRfcsKeepTheirNormalisedLines)
{
    // The lines of the RFCs from RFC 2000 on after the page-break walks and
    // the blank-run collapse (paragraphs not joined), as the walks gave them
    // before footers and headers were tested for page furniture.
    const struct {
        const char* File;
        size_t Lines;
        uint64_t Fingerprint;
    } Rows[] = {
        {"rfc2045.txt", 1434, 0xabca8fc4d6b63184ull},
        {"rfc2119.txt", 98, 0xa981f57a6760bc93ull},
        {"rfc2166.txt", 1431, 0x622bcec0a8fd9174ull},
        {"rfc2324.txt", 427, 0xef56c1ac336100e9ull},
        {"rfc2616.txt", 8289, 0x899a147e16f513eaull},
        {"rfc3075.txt", 3006, 0x54d392740d374386ull},
        {"rfc3261.txt", 12491, 0x8ad5559cef2aeab8ull},
        {"rfc3986.txt", 2767, 0xba17a13b941fecffull},
        {"rfc4180.txt", 327, 0x2b2455422e4f74a1ull},
        {"rfc4634.txt", 5151, 0xae310972981382bfull},
        {"rfc5321.txt", 4360, 0xfb87b8cc8baef59dull},
        {"rfc6455.txt", 3299, 0xe0f3a39e07717791ull},
        {"rfc6876.txt", 2013, 0xbe3dc0ea710629daull},
        {"rfc7230.txt", 4103, 0xef1994eb62b3634bull},
        {"rfc7231.txt", 4693, 0x60552ffb0e2b349dull},
        {"rfc8259.txt", 664, 0x190fcc039280caabull},
        {"rfc8264.txt", 2051, 0xef5b9294d3365d30ull},
        {"rfc8446.txt", 6825, 0x0563b83053acb639ull},
        {"rfc8881.txt", 31824, 0x44fd2ca43c70e157ull},
        {"rfc9000.txt", 8480, 0xf5274ec3fd867225ull},
        {"rfc9110.txt", 10779, 0xe0d2ebb952f2fb26ull},
        {"rfc9112.txt", 2455, 0x41522dd0c3496c1eull},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.File);
        TDocumentLines Lines;
        Lines.LoadFromFile(std::string(LEXTANT_SAMPLE_RFCS) + "/" + Row.File);
        RemovePageBreaks(Lines);
        CollapseBlankLines(Lines);
        EXPECT_EQ(Lines.GetCount(), Row.Lines);
        EXPECT_EQ(Fingerprint(Lines.Lines()), Row.Fingerprint);
    }
}

// Old RFCs whose pages lack a footer or a header keep every line of text:
// what goes is page numbers and running headers, each missing line a
// furniture line or the next line of a run that starts with one.
TEST(PageFurniture, OldRfcsLoseNoBodyText)
{
    const struct {
        const char* File;
        const char* Kept;
        size_t Missing;
    } Rows[] = {
        {"rfc905.txt", "     6.18.2.2  Procedure for classes 1 and 3", 163},
        {"rfc782.txt", "2.0  THE VTM MODEL", 21},
        {"rfc733.txt", "field-name  =  fnatom *( LWSP-char [fnatom] )", 101},
        {"rfc817.txt", "not the protocol but the operating system.", 25},
        {"rfc814.txt", "identifiers inside a host implementation of TCP/IP.", 13},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.File);
        TDocumentLines Lines;
        Lines.LoadFromFile(std::string(LEXTANT_SAMPLE_RFCS) + "/" + Row.File);
        const TLines Original = Lines.Lines();
        const TPageFurniture Furniture(Original);
        NormaliseDocument(Lines);
        size_t Found = 0;
        for (const std::string& Line : Lines.Lines())
            Found += Line == Row.Kept ? 1 : 0;
        EXPECT_GE(Found, 1u) << Row.Kept;
        const std::vector<size_t> Missing = MissingTextLines(Original, Lines.Lines());
        EXPECT_EQ(Missing.size(), Row.Missing);
        std::vector<bool> Gone(Original.size(), false);
        for (const size_t I : Missing) {
            Gone[I] = true;
            const std::string& Line = Original[I];
            const bool InRun = I > 0 && Gone[I - 1];
            EXPECT_TRUE(Furniture.IsFooterLine(Line) || Furniture.IsHeaderLine(Line) || InRun) << "text lost: " << Line;
        }
    }
}

} // namespace
