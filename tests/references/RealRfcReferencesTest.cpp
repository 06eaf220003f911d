// References of published RFCs: the forms as they really occur.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "document/Contents.h"
#include "document/DocumentLines.h"
#include "document/MemoryContents.h"
#include "document/Normalisation.h"
#include "references/References.h"

namespace {

struct TDocument {
    TDocumentLines Lines;
    TMemoryContentsTree Tree;
    std::vector<TReference> References;

    explicit TDocument(const std::string& Name)
    {
        Lines.LoadFromFile(std::string(LEXTANT_SAMPLE_RFCS) + "/" + Name);
        // Must come before the contents and the references are built: both point into the lines by
        // number, and references by column too.
        NormaliseDocument(Lines);
        TMemoryContentsView View;
        // The tree the viewer shows by default.
        BuildContents(Lines, Tree, View, TContentsMode::cmAllHeadings);
        References = FindReferences(Lines, Tree);
    }

    // The target of the reference whose text starts with Text on the first line holding Context.
    std::string TargetAt(const std::string& Context, const std::string& Text) const
    {
        // Only the first line holding Context is looked at, whatever later lines offer, so a
        // Context has to be specific enough to pick its line.
        for (size_t I = 0; I < Lines.GetCount(); ++I) {
            const size_t At = Lines[I].find(Context);
            if (At == std::string::npos)
                continue;
            // The search starts at Context, so an earlier occurrence in the same line is passed
            // over. If Text is absent, Column is npos, no reference matches, and the answer is
            // "(none)".
            const size_t Column = Lines[I].find(Text, At);
            for (const TReference& R : References) {
                // Only the start is compared: "Section" is enough to find the link over "Section
                // 11.2".
                if (R.Start.Line == I && R.Start.Column == Column)
                    return FormatTarget(R.Target);
            }
            return "(none)";
        }
        // Kept apart from "(none)" so that a mistyped Context cannot satisfy a row that expects no
        // link.
        return "(no such line)";
    }
};

// The documents read so far, each once.
const TDocument& Document(const std::string& Name)
{
    static std::map<std::string, std::unique_ptr<TDocument>> Read;
    // Indexing creates an empty slot for a new name, which is filled through this reference. If
    // reading throws, the slot stays null and the next call tries again. Map nodes do not move and
    // nothing is erased, so documents handed out earlier stay valid.
    std::unique_ptr<TDocument>& Found = Read[Name];
    if (!Found)
        Found = std::make_unique<TDocument>(Name);
    return *Found;
}

TEST(RealRfcReferences, Rfc9110)
{
    // Within this test the variable hides the function of the same name, so the file is read anew
    // here.
    const TDocument Document("rfc9110.txt");
    EXPECT_EQ(Document.TargetAt("attacks (Section 11.2 of [HTTP/1.1])", "Section"), "rfc9112#section-11.2");
    EXPECT_EQ(Document.TargetAt("attacks (Section 11.2 of [HTTP/1.1])", "[HTTP/1.1]"), "#ref-HTTP/1.1");
    EXPECT_EQ(Document.TargetAt("Section 9.5 of [HTTP/1.1] and Section 6.4 of [HTTP/2]", "Section 6.4"),
              "rfc9113#section-6.4");
    // Every reference ends after it starts, and they come in text order without overlapping.
    ASSERT_GT(Document.References.size(), 1000u);
    // The loop would prove nothing on an empty list, which the count above rules out. References
    // may touch, since one's End may equal the next one's Start.
    for (size_t I = 0; I < Document.References.size(); ++I) {
        const TReference& R = Document.References[I];
        EXPECT_LT(R.Start, R.End);
        if (I > 0) {
            EXPECT_LE(Document.References[I - 1].End, R.Start);
        }
    }
}

TEST(RealRfcReferences, FormsOfPublishedRfcs)
{
    struct TCase {
        const char* File;
        const char* Context;
        const char* Text;
        const char* Target;
    };
    // Blanks in a Context matter: the three before "1.  Introduction" skip a heading at the margin
    // and pick the indented contents line. In the row for [66] a middle member, 11.10, must get
    // the RFC that the entry names, just as the last one would.
    const TCase Cases[] = {
        {"rfc8446.txt", "Obsoletes: 5077, 5246, 6961", "6961", "rfc6961"},
        {"rfc8446.txt", "Updates: 5705, 6066", "6066", "rfc6066"},
        {"rfc8446.txt", "This document updates RFCs 5705 and 6066", "6066", "rfc6066"},
        {"rfc9110.txt", "           7538, 7615, 7694", "7694", "rfc7694"},
        {"rfc1035.txt", "Obsoletes: RFCs 882, 883, 973", "973", "rfc973"},
        // A line of code starting with "[sender]" outside the references sections is no entry.
        {"rfc8446.txt", "derived from a [sender]_handshake_traffic_secret.", "[sender]", "(none)"},
        {"rfc8446.txt", "   [sender]_write_key = HKDF", "[sender]", "(none)"},
        {"rfc9000.txt", "Defined in Section 5.8 (\"Retry Packet", "Section 5.8", "rfc9001#section-5.8"},
        {"rfc8881.txt", "Consequently, Sections 11.8, 11.9, 11.10, and 11.11 in [66]", "11.10", "rfc5661#section-11.10"},
        {"rfc9110.txt", "case-insensitive in [RFC2046], Section 4.1.2", "Section 4.1.2", "rfc2046#section-4.1.2"},
        {"rfc733.txt", "Obsoletes:  RFC #561", "RFC #561", "rfc561"},
        // Contents lines link their sections; a heading's own number is no link.
        {"rfc9110.txt", "   1.  Introduction", "1.  Introduction", "#section-1"},
        {"rfc9110.txt", "   Appendix A.  Collected ABNF", "Appendix A.  Collected ABNF", "#section-A"},
        {"rfc8446.txt", "      4.2.11. Pre-Shared Key Extension ....", "4.2.11. Pre-Shared Key Extension", "#section-4.2.11"},
        {"rfc1035.txt", "          2.3.1. Preferred name syntax    ", "2.3.1. Preferred name syntax", "#section-2.3.1"},
        {"rfc8446.txt", "Appendix B.  Protocol Data Structures", "Appendix B", "(none)"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(std::string(Case.File) + ": " + Case.Context);
        EXPECT_EQ(Document(Case.File).TargetAt(Case.Context, Case.Text), Case.Target);
    }
}

TEST(RealRfcReferences, AppendixLinksLandOnTheirHeadings)
{
    const TDocument& Rfc9110 = Document("rfc9110.txt");
    // "Appendix A shows the collected ABNF ..." in section 5.
    EXPECT_EQ(Rfc9110.TargetAt("Appendix A shows the collected ABNF", "Appendix A"), "#section-A");
    // The path is the part of the link after "#section-". The node found must lie on the heading
    // itself, not on the contents line, which bears the same title.
    const TContentsNode* A = FindSectionByPath(Rfc9110.Tree, "A");
    ASSERT_NE(A, nullptr);
    EXPECT_EQ(Rfc9110.Lines[A->GetLine()], "Appendix A.  Collected ABNF");
    const TDocument& Rfc8446 = Document("rfc8446.txt");
    const TContentsNode* B = FindSectionByPath(Rfc8446.Tree, "B.3.1");
    ASSERT_NE(B, nullptr);
    EXPECT_EQ(Rfc8446.Lines[B->GetLine()], "B.3.1.  Key Exchange Messages");
}

TEST(RealRfcReferences, OldStyleRfcNumbers)
{
    const TDocument Document("rfc791.txt");
    // Counts links to whole RFCs only; sections of RFCs and links within the document would not
    // show that the old way of writing numbers is understood.
    const auto Rfc = std::count_if(Document.References.begin(), Document.References.end(), [](const TReference& R) {
        return R.Target.Series == TDocumentSeries::dsRfc && R.Target.Section.empty();
    });
    EXPECT_GT(Rfc, 0);
}

} // namespace
