// Previews of sections read from an RFC's text: which lines are headings,
// the lines after a heading, page furniture left out, real files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/SectionPreviews.h"

namespace {

// The table sets a line against a section path, and the whole number has to match: "6.1.
// Transfer-Encoding" is no heading for "6", and "6.10.  Other" is none for "6.1", although both
// begin with the path asked for.
TEST(SectionPreviews, HeadingLines)
{
    struct TCase {
        const char* Line;
        const char* Path;
        bool Heading;
    };
    // The dot after the number may be missing, but a title has to follow. A line that ends in a
    // dot leader and a page number is a contents entry and is refused, indented or not. A single
    // letter counts with "Appendix" before it, since prose can begin with "A"; "B.1." has a digit
    // and needs no such word.
    const TCase Cases[] = {
        {"6.1.  Transfer-Encoding", "6.1", true},
        {"6.1 Transfer-Encoding", "6.1", true},
        {"3.1.  Internet Header Format", "3.1", true},
        {"6.1.  Transfer-Encoding", "6", false},
        {"6.10.  Other", "6.1", false},
        {"   6.1.  Transfer-Encoding ....................... 12", "6.1", false},
        {"6.1.  Transfer-Encoding ......................... 12", "6.1", false},
        {"6.1.", "6.1", false},
        {"6.1.2.  Deeper", "6.1", false},
        {"Appendix A.  Collected ABNF", "A", true},
        {"A.  Collected ABNF", "A", false},
        {"A number of things", "A", false},
        {"B.1.  Record Layer", "B.1", true},
        {"Appendix B.1.  Record Layer", "B.1", true},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Line);
        EXPECT_EQ(IsSectionHeadingLine(Case.Line, Case.Path), Case.Heading);
    }
}

TEST(SectionPreviews, LinesAfterAHeading)
{
    const std::vector<std::string> Lines = {
        "2.  Title", "", "", "   one", "   two", "", "", "   three", "   four", "", "3.  Next", "   five"};
    EXPECT_EQ(LinesAfter(Lines, 0, 6), (std::vector<std::string>{"   one", "   two", "", "   three", "   four"}));
    // The limit counts lines given back, not lines passed over: the two leading blanks do not use
    // it up.
    EXPECT_EQ(LinesAfter(Lines, 0, 2), (std::vector<std::string>{"   one", "   two"}));
    EXPECT_EQ(LinesAfter(Lines, 10, 6), (std::vector<std::string>{"   five"}));
    EXPECT_TRUE(LinesAfter(Lines, 11, 6).empty());
}

// A section whose first lines run over a page break: footer, form feed and header go.
TEST(SectionPreviews, PageFurnitureLeftOut)
{
    const std::string Text =
        "RFC 9999                    Example                    May 2026\n\n"
        "1.  Introduction\n\n   Some text.\n\n"
        "2.  Terms\n\n   The first line of the terms\n\n\n\n"
        "Writer                       Informational                 [Page 1]\n"
        "\f\n"
        "RFC 9999                    Example                    May 2026\n\n\n"
        "   goes on here.\n\n3.  Next\n";
    const TSectionPreview Preview = PreviewSectionOfBytes(Text, "2");
    ASSERT_TRUE(Preview.Found);
    EXPECT_EQ(Preview.Heading, "2.  Terms");
    // The blank lines on both sides of the page break go with the furniture, so the two halves of
    // the sentence stand next to each other with no blank entry between them.
    EXPECT_EQ(Preview.Lines, (std::vector<std::string>{"   The first line of the terms", "   goes on here."}));
    EXPECT_FALSE(PreviewSectionOfBytes(Text, "4").Found);
}

TEST(SectionPreviews, SectionsOfRealFiles)
{
    struct TCase {
        const char* File;
        const char* Path;
        const char* Heading;
        const char* FirstLine;
    };
    const TCase Cases[] = {
        {"rfc9112.txt", "6.1", "6.1.  Transfer-Encoding", "   The Transfer-Encoding header field lists the transfer coding names"},
        {"rfc9112.txt", "A", "Appendix A.  Collected ABNF", nullptr},
        {"rfc8446.txt", "B.1", "B.1.  Record Layer", nullptr},
        {"rfc791.txt", "3.1", "3.1.  Internet Header Format", nullptr},
    };
    for (const TCase& Case : Cases) {
        // The std::string in the middle makes the joining work, as two plain character pointers
        // cannot be added.
        SCOPED_TRACE(Case.File + std::string(" ") + Case.Path);
        const TSectionPreview Preview = PreviewSectionOfFile(std::string(LEXTANT_SAMPLE_RFCS) + "/" + Case.File, Case.Path);
        ASSERT_TRUE(Preview.Found);
        EXPECT_EQ(Preview.Heading, Case.Heading);
        // This has to stop the test on an empty preview, because Lines[0] is read below.
        ASSERT_FALSE(Preview.Lines.empty());
        EXPECT_LE(Preview.Lines.size(), CPreviewLines);
        // A null FirstLine means that the row checks the heading alone.
        if (Case.FirstLine != nullptr) {
            EXPECT_EQ(Preview.Lines[0], Case.FirstLine);
        }
        for (const std::string& Line : Preview.Lines)
            EXPECT_EQ(Line.find('\f'), std::string::npos);
    }
}

} // namespace
