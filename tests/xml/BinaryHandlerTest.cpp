// The streaming read of a binary document: the same records the document
// is built from, handed out in document order, with the same errors.
#include <gtest/gtest.h>

#include <string>

#include "platform/Exceptions.h"
#include "xml/BinXml.h"
#include "xml/Variants.h"
#include "xml/XmlNameTables.h"
#include "xml/XmlNodes.h"

namespace {

// Writes every call as one line of a trace.
class TTraceHandler final : public TBinXmlHandler {
public:
    // The handler keeps only a reference, so the table must outlive it and must already hold the
    // names when the first record arrives, since the calls pass ids and not names.
    explicit TTraceHandler(const TXmlNameTable& Table) : FTable(Table) {}
    std::string Trace;

    // ToString drops the type, so the integer 5 and the string "5" give the same line; the trace
    // checks order and content, not types.
    void StartElement(int32_t NameID, Variant Value) override { Line("element " + Name(NameID) + " " + Value.ToString()); }
    void StartInstruction(int32_t TargetID, std::string Data) override { Line("instruction " + Name(TargetID) + " " + Data); }
    void Attribute(int32_t NameID, Variant Value) override { Line("attribute " + Name(NameID) + "=" + Value.ToString()); }
    void Text(Variant Value) override { Line("text " + Value.ToString()); }
    void CDATASection(std::string Data) override { Line("cdata " + Data); }
    void Comment(std::string Data) override { Line("comment " + Data); }
    // Closes an element or an instruction. Attributes, texts, CDATA sections and comments have no
    // end call, so each gives a single line.
    void EndNode() override { Line("end"); }

private:
    std::string Name(int32_t ID) const { return std::string(FTable.GetName(ID)); }
    void Line(const std::string& Text) { Trace += Text + "\n"; }
    const TXmlNameTable& FTable;
};

// The trace of the binary form Data, or the error's message.
std::string TraceOf(const std::string& Data)
{
    try {
        // The order matters: the names stand before the nodes in the data, and the handler needs
        // them to turn ids into text. On an error the lines gathered so far are dropped and only
        // the message is returned.
        TStrXmlReader Reader(Data);
        const IXmlNameTable Table = CreateNameTable(CDefaultNameTableBuckets);
        Reader.ReadNameTable(*Table);
        TTraceHandler Handler(*Table);
        Reader.ReadNodeBody(Handler, *Table);
        return Handler.Trace;
    } catch (const Exception& E) {
        return "error " + E.Message();
    }
}

std::string SampleBinary()
{
    const IXmlDocument Document = CreateXmlDocument();
    // Parsed from text to cover each kind of record, with texts on both sides of child nodes so
    // that a wrong order would show.
    Document->LoadXml("<?xml version=\"1.0\"?><!--first--><root a=\"1\" b=\"two\"><file name=\"x.txt\">text</file>"
                      "<empty/><mixed>one<![CDATA[<two>]]><inner c=\"3\"/><?pi data?>three</mixed></root>");
    return Document->GetBinaryXml();
}

TEST(BinaryHandler, HandsOutTheRecordsInDocumentOrder)
{
    // The document itself gives no line, so the trace starts with its first child and the final
    // "end" belongs to root. A blank before the line break marks an empty value or empty data.
    EXPECT_EQ(TraceOf(SampleBinary()),
        "instruction xml \n"
        "attribute version=1.0\n"
        "end\n"
        "comment first\n"
        "element root \n"
        "attribute a=1\n"
        "attribute b=two\n"
        "element file \n"
        "attribute name=x.txt\n"
        "text text\n"
        "end\n"
        "element empty \n"
        "end\n"
        "element mixed \n"
        "text one\n"
        "cdata <two>\n"
        "element inner \n"
        "attribute c=3\n"
        "end\n"
        "instruction pi data\n"
        "end\n"
        "text three\n"
        "end\n"
        "end\n");
}

// Every shortened form fails as the document's load does, or reads.
TEST(BinaryHandler, TruncatedDataFailsAsTheDocumentDoes)
{
    const std::string Whole = SampleBinary();
    for (size_t Length = CBinXmlHeaderSize; Length < Whole.size(); ++Length) {
        SCOPED_TRACE(Length);
        const std::string Part = Whole.substr(0, Length);
        std::string DocumentError;
        try {
            // The document's own loader sets the expected result; an empty DocumentError means
            // that this length loaded.
            CreateXmlDocument()->LoadBinaryXml(Part);
        } catch (const Exception& E) {
            DocumentError = E.Message();
        }
        const std::string Trace = TraceOf(Part);
        // rfind with position 0 only tests whether the trace begins with "error ", which no
        // handler line does.
        if (DocumentError.empty())
            EXPECT_EQ(Trace.rfind("error ", 0), std::string::npos) << Trace;
        else
            EXPECT_EQ(Trace, "error " + DocumentError);
    }
}

} // namespace
