// Documents written as XML text and parsed back give the same tree.
#include <gtest/gtest.h>

#include <string>

#include "tests/xml/TextTreeDump.h"

using xmltest::Dump;
using xmltest::NewDocument;
using xmltest::Parse;
using xmltest::ParseStream;

namespace {

// A document in the shapes the program writes: typed attributes, element
// texts with escapes, a comment, an instruction and a CDATA section; with
// LineBreaks, texts of several lines ending in CR LF, as head lines do.
IXmlDocument SampleDocument(bool KeepWhitespace, bool LineBreaks)
{
    IXmlDocument Doc = NewDocument(KeepWhitespace);
    IXmlElement Root = Doc->NewDocument("1.0", "windows-1251", "RFCCache");
    Root->SetAttribute("dir", "C:\\RFC & \"drafts\" <old>");
    Root->SetIntAttribute("count", -42);
    Root->SetBoolAttribute("sorted", true);
    Root->SetFloatAttribute("ratio", 0.5);
    for (int I = 0; I < 3; ++I) {
        IXmlElement File = Root->AppendElement("file");
        File->SetAttribute("name", "rfc" + std::to_string(I) + ".txt");
        const std::string Break = LineBreaks ? "\r\n" : " ";
        File->SetText("Network Working Group" + Break + "Request for Comments: " + std::to_string(I) + Break +
                      "\xCF\xF0\xE8\xEC\xE5\xF0 & <tags> \"quoted\" it's" + Break);
    }
    Root->AppendElement("empty");
    Root->AppendElement("value")->SetText("a > b");
    IXmlElement Nested = Root->AppendElement("nested");
    Nested->AppendElement("inner")->AppendElement("leaf")->SetAttribute("tab", "\t");
    Nested->AppendComment(" note -- here ");
    Nested->AppendProcessingInstruction("pi", "data ? more");
    Nested->AppendCDATA("<raw & text>]]");
    return Doc;
}

// The root element's tree (the declaration is held as data when made and as
// attributes when read, and is compared through the text instead).
std::string RootDump(const IXmlDocument& Doc)
{
    std::string Out;
    xmltest::DumpNode(Out, *Doc->GetDocumentElement());
    return Out;
}

TEST(XmlTextRoundTrip, IndentedTextReadsBackAsTheSameTree)
{
    IXmlDocument Doc = SampleDocument(false, false);
    const std::string Text = Doc->GetXml();
    IXmlDocument Back = Parse(Text);
    EXPECT_EQ(RootDump(Back), RootDump(Doc));
    EXPECT_EQ(Back->GetXml(), Text);
    EXPECT_EQ(RootDump(ParseStream(Text, 5)), RootDump(Doc));
}

TEST(XmlTextRoundTrip, CompactTextReadsBackAsTheSameTree)
{
    IXmlDocument Doc = SampleDocument(true, true);
    Doc->GetDocumentElement()->AppendText(" \r\n ");
    const std::string Text = Doc->GetXml();
    IXmlDocument Back = Parse(Text, true);
    EXPECT_EQ(RootDump(Back), RootDump(Doc));
    EXPECT_EQ(Back->GetXml(), Text);
    EXPECT_EQ(RootDump(ParseStream(Text, 5, true)), RootDump(Doc));
}

TEST(XmlTextRoundTrip, IndentedLayoutPutsTheEndTagIndentIntoTextsOfSeveralLines)
{
    // The end tag of an element whose text has line breaks goes on a line of
    // its own, indented; below the top level that indentation is read back as
    // part of the text, and a text without a final line break gains one.
    IXmlDocument Doc = NewDocument();
    IXmlElement Root = Doc->AppendElement("r");
    Root->AppendElement("a")->SetText("l1\r\nl2\r\n");
    Root->AppendElement("b")->SetText("l1\r\nl2");
    IXmlDocument Back = Parse(Doc->GetXml());
    EXPECT_EQ(Dump(*Back), "r(a('l1\r\nl2\r\n\t') b('l1\r\nl2\r\n\t'))");
    // At the top level there is no indentation to pick up.
    IXmlDocument Top = NewDocument();
    Top->AppendElement("a")->SetText("l1\r\nl2\r\n");
    EXPECT_EQ(Dump(*Parse(Top->GetXml())), "a('l1\r\nl2\r\n')");
}

TEST(XmlTextRoundTrip, ValuesComeBackAsStringsThatTheTypedGettersRead)
{
    IXmlDocument Back = Parse(SampleDocument(false, true)->GetXml());
    IXmlElement Root = Back->GetDocumentElement();
    EXPECT_EQ(Root->GetAttributeType("count"), varString);
    EXPECT_EQ(Root->GetIntAttribute("count", 0), -42);
    EXPECT_TRUE(Root->GetBoolAttribute("sorted", false));
    EXPECT_EQ(Root->GetFloatAttribute("ratio", 0), 0.5);
    EXPECT_EQ(Root->GetAttribute("dir"), "C:\\RFC & \"drafts\" <old>");
}

TEST(XmlTextRoundTrip, SplitCDataSectionsReadBackAsTheSameText)
{
    for (const std::string Data : {"a]]>b", "]]>", "]]>]]>x", "]]]]>>"}) {
        SCOPED_TRACE(Data);
        IXmlDocument Doc = NewDocument();
        IXmlElement A = Doc->AppendElement("a");
        A->AppendCDATA(Data);
        IXmlDocument Back = Parse(Doc->GetXml());
        std::string Joined;
        for (const TXmlNode* Section : *Back->GetDocumentElement()->GetExistingChildList()) {
            ASSERT_EQ(Section->GetNodeType(), ntCDATASection);
            Joined += static_cast<const TXmlCDATASection*>(Section)->GetData();
        }
        EXPECT_EQ(Joined, Data);
    }
}

TEST(XmlTextRoundTrip, InstructionsReadAndWrittenStayTheSame)
{
    for (const std::string Text : {"<?pi x?>", "<?pi?>", "<?pi  a b ?>"}) {
        SCOPED_TRACE(Text);
        const std::string Once = Parse(Text)->GetXml();
        EXPECT_EQ(Parse(Once)->GetXml(), Once);
    }
    EXPECT_EQ(Parse("<?pi x?>")->GetXml(), "<?pi x?>");
}

TEST(XmlTextRoundTrip, EveryByteSurvivesInTextsAndAttributeValues)
{
    // Every byte from 1 to 255 in element text and attribute values.
    std::string Bytes;
    for (int C = 1; C < 256; ++C)
        Bytes.push_back(static_cast<char>(C));
    IXmlDocument Doc = NewDocument(true);
    IXmlElement A = Doc->AppendElement("a");
    A->SetAttribute("v", Bytes);
    A->SetText(Bytes);
    IXmlDocument Back = Parse(Doc->GetXml(), true);
    EXPECT_EQ(Back->GetDocumentElement()->GetAttribute("v"), Bytes);
    EXPECT_EQ(Back->GetDocumentElement()->GetText(), Bytes);
}

} // namespace
