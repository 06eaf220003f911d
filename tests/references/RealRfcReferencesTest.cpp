// References of published RFCs: the forms as they really occur.
#include <gtest/gtest.h>

#include <algorithm>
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
        NormaliseDocument(Lines);
        TMemoryContentsView View;
        BuildContents(Lines, Tree, View);
        References = FindReferences(Lines, Tree);
    }

    // The target of the reference whose text starts with Text on the first line holding Context.
    std::string TargetAt(const std::string& Context, const std::string& Text) const
    {
        for (size_t I = 0; I < Lines.GetCount(); ++I) {
            const size_t At = Lines[I].find(Context);
            if (At == std::string::npos)
                continue;
            const size_t Column = Lines[I].find(Text, At);
            for (const TReference& R : References) {
                if (R.Start.Line == I && R.Start.Column == Column)
                    return FormatTarget(R.Target);
            }
            return "(none)";
        }
        return "(no such line)";
    }
};

TEST(RealRfcReferences, Rfc9110)
{
    const TDocument Document("rfc9110.txt");
    EXPECT_EQ(Document.TargetAt("attacks (Section 11.2 of [HTTP/1.1])", "Section"), "rfc9112#section-11.2");
    EXPECT_EQ(Document.TargetAt("attacks (Section 11.2 of [HTTP/1.1])", "[HTTP/1.1]"), "#ref-HTTP/1.1");
    EXPECT_EQ(Document.TargetAt("Section 9.5 of [HTTP/1.1] and Section 6.4 of [HTTP/2]", "Section 6.4"),
              "rfc9113#section-6.4");
    // Every reference ends after it starts, and they come in text order without overlapping.
    ASSERT_GT(Document.References.size(), 1000u);
    for (size_t I = 0; I < Document.References.size(); ++I) {
        const TReference& R = Document.References[I];
        EXPECT_LT(R.Start, R.End);
        if (I > 0) {
            EXPECT_LE(Document.References[I - 1].End, R.Start);
        }
    }
}

TEST(RealRfcReferences, OldStyleRfcNumbers)
{
    const TDocument Document("rfc791.txt");
    const auto Rfc = std::count_if(Document.References.begin(), Document.References.end(), [](const TReference& R) {
        return R.Target.Series == TDocumentSeries::dsRfc && R.Target.Section.empty();
    });
    EXPECT_GT(Rfc, 0);
}

} // namespace
