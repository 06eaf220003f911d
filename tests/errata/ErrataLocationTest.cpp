// Where errata stand: original texts found in their sections of a small
// document (blanks and line ends equal, the first lines enough), and real
// errata in real RFCs.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "document/MemoryContents.h"
#include "document/Normalisation.h"
#include "errata/ErrataLocation.h"
#include "platform/TextFiles.h"

namespace {

// Sets what locating needs and leaves the other fields at their defaults. The fixed Id and RFC
// play no part in the expected places.
TErratum Erratum(const char* Section, const char* Orig)
{
    TErratum E;
    E.Id = 1;
    E.RFC = 1;
    E.Section = Section;
    E.OrigText = Orig;
    return E;
}

// The expected places and ranges below are indexes into this list, so a line put in or taken out
// shifts them. "This is the first paragraph of" stands at 4 and again at 15 to show that the
// section decides which one is found, and A.1 has no "Appendix A" heading above it.
const std::vector<std::string> CDocument = {
    "Title",                                        // 0
    "",                                             // 1
    "1.  Introduction",                             // 2
    "",                                             // 3
    "   This is the first paragraph of the",        // 4
    "   introduction, with some words.",            // 5
    "",                                             // 6
    "1.1.  Terms",                                  // 7
    "",                                             // 8
    "   The key words in this",                     // 9
    "   document are to be read.",                  // 10
    "",                                             // 11
    "2.  Protocol",                                 // 12
    "",                                             // 13
    "   A client sends a request; a server",        // 14
    "   answers.  This is the first paragraph of",  // 15
    "   nothing.",                                  // 16
    "",                                             // 17
    "A.1.  Example",                                // 18
    "",                                             // 19
    "   Example text here.",                        // 20
    "",                                             // 21
};

} // namespace

TEST(ErrataLocation, FindsTheOriginalTextInItsSection)
{
    TDocumentLines Lines;
    Lines.Assign(CDocument);
    TMemoryContentsTree Tree;
    TMemoryContentsView View;
    // The contents have to be built before the locator is used, since sections are looked up in
    // Tree. View is filled as well but not needed here.
    BuildContents(Lines, Tree, View);
    // A place holds the first and the last line, both included: {4, 5} covers two lines and {9, 9}
    // one. Words are compared across line ends, so a text broken after "first" still matches a
    // document that breaks after "the". An empty optional means that the text was not found.
    const struct {
        const char* Name;
        const char* Section;
        const char* Orig;
        std::optional<TErratumPlace> Place;
    } Cases[] = {
        {"as the lines are, CR LF", "1", "   This is the first paragraph of the\r\n   introduction, with some words.",
         TErratumPlace{4, 5}},
        {"lines broken elsewhere, a trailing dot", "1.", "This is the first\r\nparagraph of the introduction, with",
         TErratumPlace{4, 5}},
        {"LF alone and tabs", "1", "This\tis the first paragraph of the\nintroduction,  with some words.",
         TErratumPlace{4, 5}},
        {"in a subsection of the section", "1", "The key words in this\r\ndocument are", TErratumPlace{9, 10}},
        {"a subsection's own", "Section 1.1", "The key words in this", TErratumPlace{9, 9}},
        {"only in another section", "2", "The key words in this\r\ndocument are", std::nullopt},
        // The first occurrence in the section, not the one of section 1.
        {"the same words again later", "2", "This is the first paragraph of", TErratumPlace{15, 15}},
        {"the document as a whole", "GLOBAL", "A client sends a request;", TErratumPlace{14, 14}},
        {"a section the tree lacks", "7.3", "Example text here.", TErratumPlace{20, 20}},
        {"an appendix without its own heading", "Appendix A", "Example text here.", TErratumPlace{20, 20}},
        {"three lines found, the fourth differs", "2",
         "   A client sends\r\n   a request; a server\r\n\r\n   answers.\r\n   Then other words.",
         TErratumPlace{14, 15}},
        {"the second line differs", "1", "This is the first paragraph of the\r\nintroduction, with other words.",
         std::nullopt},
        {"an ellipsis first", "1", "...\r\n\r\n   The key words in this", TErratumPlace{9, 9}},
        {"words left out", "1", "The key words [...] read.", TErratumPlace{9, 9}},
        {"the last word cut off", "1.1", "document are to be re", TErratumPlace{10, 10}},
        {"a word cut off before the last", "1.1", "document ar to be read.", std::nullopt},
        {"not in the document", "", "Nothing of the kind.", std::nullopt},
        {"no words", "1", " \r\n\r\n ", std::nullopt},
        {"an empty text", "1", "", std::nullopt},
    };
    // Where the tree has the section, the search stays inside it: words of 1.1 are found for "1"
    // but not for "2". For "GLOBAL" or an unknown number such as "7.3" the whole document is
    // searched. Three matching lines are enough, so a differing fourth does no harm, while a text
    // of two lines fails when its second differs. An ellipsis at the start is skipped, and one
    // further on ends the part compared. Just the last word may be cut short: "re" matches
    // "read.", but "ar" before "to" does not match "are".
    const TErrataLocator Locator(Lines, Tree);
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // The erratum needs a name of its own here, because the result points to it and a
        // temporary would be gone by the time of the checks.
        const TErratum E = Erratum(Case.Section, Case.Orig);
        const TLocatedErratum Found = Locator.Locate(E);
        // Compares addresses: the result refers to the caller's erratum and not to a copy.
        EXPECT_EQ(Found.Erratum, &E);
        EXPECT_EQ(Found.Place, Case.Place);
    }
}

TEST(ErrataLocation, NamesTheSectionNodeOrNoneForTheWholeDocument)
{
    TDocumentLines Lines;
    Lines.Assign(CDocument);
    TMemoryContentsTree Tree;
    TMemoryContentsView View;
    BuildContents(Lines, Tree, View);
    const TErrataLocator Locator(Lines, Tree);
    const struct {
        const char* Section;
        std::optional<size_t> HeadingLine;
        std::pair<size_t, size_t> Range;
    } Cases[] = {
        {"1", 2, {2, 12}},
        {"1.1.", 7, {7, 12}},
        {"2", 12, {12, 18}},
        {"A.1", 18, {18, 22}},
        // The appendix node only holds A.1: its lines start at the node before it.
        {"Appendix A", 0, {12, 22}},
        {"GLOBAL", std::nullopt, {0, 22}},
        {"3", std::nullopt, {0, 22}},
        {"", std::nullopt, {0, 22}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Section);
        const TContentsNode* Node = ErratumSectionNode(Tree, Erratum(Case.Section, ""));
        // A node has to exist exactly where a heading line is expected. The assertion ends the
        // test on a mismatch, so the optional is not read while empty.
        ASSERT_EQ(Node != nullptr, Case.HeadingLine.has_value());
        if (Node != nullptr) {
            EXPECT_EQ(Node->GetLine(), *Case.HeadingLine);
        }
        // Node may be null here, which stands for the whole document and gives {0, 22}.
        EXPECT_EQ(Locator.SectionLines(Node), Case.Range);
    }
}

TEST(ErrataLocation, PlacesRealErrataInRealRFCs)
{
    // Read once, before the loop, as the one file holds the errata of all three RFCs.
    const TErrata Errata = TErrata::ReadFile(std::string(LEXTANT_TEST_DATA) + "/errata/errata.json");
    // The line each erratum's original text starts at, as the document has
    // it (blanks trimmed); null when it is not found.
    const struct {
        uint32_t RFC;
        uint32_t Id;
        const char* Line;
    } Cases[] = {
        {9110, 7105, "B.1.  Changes from RFC 2818"},
        {9110, 7107, "HTTP in use and enabled by an explicit framing mechanism.  For"},
        {9110, 7109, "The 308 (Permanent Redirect) status code indicates that the target"},
        {9110, 7138, "The media type quality factor associated with a given type is"},
        {9110, 7306, "ranges-specifier = range-unit \"=\" range-set"},
        {9110, 7419, "In the fields defined by this document, charset names appear either"},
        {9110, 7530, "The 401 (Unauthorized) status code indicates that the request has not"},
        {9110, 7599, "All 1xx (Informational), 204 (No Content), and 304 (Not Modified)"},
        {9110, 7870, "Likewise, a sender MUST NOT forward a message with a Content-Length"},
        {9110, 8138, "5.  If the request method has been changed to GET or HEAD, remove"},
        {9110, 8268, "The priority of the absolute form of the request URI over the Host"},
        {9110, 8459, "The status code of a response is a three-digit integer code that"},
        {5321, 1543, "SMTP clients that experience a connection close, reset, or other"},
        {5321, 1683, "Additional-Registered-Clauses  = CFWS Atom FWS String"},
        {5321, 1820, "A mailing list may be said to operate by \"redistribution\" rather than"},
        {5321, 1851, "There are circumstances, contrary to the intent of this"},
        {5321, 2467, "IPv6-comp      = [IPv6-hex *5(\":\" IPv6-hex)] \"::\""},
        {5321, 2578, "source routes as described in Appendix C.  Terminals not defined in"},
        {5321, 3447, "When the delivery SMTP server makes the \"final delivery\" of a"},
        {5321, 4055, "This specification does not deal with the verification of return"},
        {5321, 4079, "DATA"},
        {5321, 4198, "code is considered part of the text.  Whenever possible, a receiver-"},
        {5321, 4265, "SMTP servers MUST continue to accept source route syntax as specified"},
        {5321, 4315, "IPv6-full      = IPv6-hex 7(\":\" IPv6-hex)"},
        {5321, 5414, "Quoted-string  = DQUOTE *QcontentSMTP DQUOTE"},
        {5321, 5711, "C: Bill:"},
        {5321, 6561, "Domain         = sub-domain *(\".\" sub-domain)"},
        {8446, 5483, "For X25519 and X448, the contents of the public value are the byte"},
        {8446, 5627, "In TLS versions prior to TLS 1.3, the Server Name Identification"},
        {8446, 5682, "struct {"},
        {8446, 5717, "Figure 3 shows a pair of handshakes in which the first handshake"},
        {8446, 5868, "ECDSA algorithms:  Indicates a signature algorithm using ECDSA"},
        {8446, 6125, nullptr},
        {8446, 6141, "-  The context string"},
        {8446, 6142, "ticket should be discarded immediately.  Clients MUST NOT cache"},
        {8446, 6150, "supporting certificates in the chain.  Note that certificate-based"},
        {8446, 7250, "The client MAY use this PSK for future handshakes by including the"},
        {8446, 8803, "The PSK binder value forms a binding between a PSK and the current"},
    };
    // Counts the rows that met their erratum. Without it, an erratum missing from the results
    // would leave its row unchecked and the test would still pass.
    size_t Checked = 0;
    for (const uint32_t RFC : {9110u, 5321u, 8446u}) {
        SCOPED_TRACE(RFC);
        TDocumentLines Lines;
        Lines.LoadFromFile(std::string(LEXTANT_SAMPLE_RFCS) + "/rfc" + std::to_string(RFC) + ".txt");
        // Normalising comes before the contents are built and the errata located, so that
        // headings, places and the later look-up in Lines use the same line numbers.
        NormaliseDocument(Lines);
        TMemoryContentsTree Tree;
        TMemoryContentsView View;
        BuildContents(Lines, Tree, View);
        for (const TLocatedErratum& Found : LocateErrata(Errata.ForRFC(RFC), Lines, Tree)) {
            for (const auto& Case : Cases) {
                // An erratum without a row is passed over; RFC and Id together pick the row.
                if (Case.RFC != RFC || Case.Id != Found.Erratum->Id)
                    continue;
                SCOPED_TRACE(Case.Id);
                ++Checked;
                // A null line expects a failed search: the erratum is still in the results, but
                // has no place.
                if (Case.Line == nullptr) {
                    EXPECT_FALSE(Found.Place.has_value());
                } else {
                    // Has to hold before Place is read in the next check.
                    ASSERT_TRUE(Found.Place.has_value());
                    // The rows are written without indentation, so the document's line is trimmed
                    // before the two are compared.
                    EXPECT_EQ(TrimControls(Lines[Found.Place->First]), Case.Line);
                }
            }
        }
    }
    // Each row has to be met once. An erratum dropped by the reader or by the locator lowers the
    // count, and one reported twice raises it.
    EXPECT_EQ(Checked, std::size(Cases));
}
