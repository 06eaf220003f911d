// The XML text writer: byte-exact layouts, escaping, the indentation level.
#include <gtest/gtest.h>

#include <string>

#include "tests/xml/TextTreeDump.h"
#include "xml/XmlWriter.h"

using xmltest::Dump;
using xmltest::NewDocument;
using xmltest::Parse;

namespace {

TEST(EscapeXmlText, ReplacesTheFourSpecialCharactersOnly)
{
    std::string Buffer;
    const std::string Text = "a\"b&c<d>e'f\tg\r\nh\x01\xFF";
    // The overload with a buffer builds its result in the caller's string, the other one needs no
    // buffer. Both leave the apostrophe, control characters and bytes above 127 as they are.
    EXPECT_EQ(EscapeXmlText(Text, Buffer), "a&quot;b&amp;c&lt;d&gt;e'f\tg\r\nh\x01\xFF");
    EXPECT_EQ(EscapeXmlText(std::string_view(Text)), "a&quot;b&amp;c&lt;d&gt;e'f\tg\r\nh\x01\xFF");
    // Buffer still holds the previous result here, so the call has to replace the content and not
    // append to it.
    EXPECT_EQ(EscapeXmlText(std::string("&&"), Buffer), "&amp;&amp;");
    EXPECT_EQ(Buffer, "&amp;&amp;");
}

TEST(EscapeXmlText, ReturnsItsInputWithoutACopyWhenNothingIsEscaped)
{
    std::string Buffer;
    const std::string Plain = "it's plain\r\n\x01\xFF";
    // The addresses are compared, not the texts: the result is the input itself and Buffer stays
    // unused. A caller must therefore read the returned reference, not Buffer, and keep the input
    // alive as long as it uses the result.
    EXPECT_EQ(&EscapeXmlText(Plain, Buffer), &Plain);
    EXPECT_TRUE(Buffer.empty());
    const std::string Empty;
    EXPECT_EQ(&EscapeXmlText(Empty, Buffer), &Empty);
}

TEST(EscapeXmlText, FindsSpecialCharactersAndLineBreaksAtEveryPositionOfALongText)
{
    // Runs are scanned in blocks; each position of a text longer than a few
    // blocks, for each special character, a neighbour code and a line break.
    for (const char Special : {'"', '&', '<', '>', '\'', '=', '\r', '\n'}) {
        for (size_t Pos = 0; Pos < 70; ++Pos) {
            std::string Text(70, 'x');
            Text[Pos] = Special;
            std::string Expected = Text.substr(0, Pos);
            switch (Special) {
            case '"': Expected += "&quot;"; break;
            case '&': Expected += "&amp;"; break;
            case '<': Expected += "&lt;"; break;
            case '>': Expected += "&gt;"; break;
            default: Expected += Special;
            }
            Expected += Text.substr(Pos + 1);
            SCOPED_TRACE(Expected);
            EXPECT_EQ(EscapeXmlText(std::string_view(Text)), Expected);
            std::string Buffer;
            EXPECT_EQ(EscapeXmlText(Text, Buffer), Expected);

            IXmlDocument Doc = NewDocument();
            IXmlElement A = Doc->AppendElement("a");
            A->SetText(Text);
            // The attribute value stops right after the special character, which makes it the last
            // one of the value, while in the element text it is followed by 69 - Pos plain ones.
            A->SetAttribute("v", Text.substr(0, Pos + 1));
            const bool Break = Special == '\r' || Special == '\n';
            // Cuts the plain characters after the special one off the escaped text. With '&' at
            // Pos 68, Expected has 68 + 5 + 1 = 74 characters; dropping 70 - 68 - 1 = 1 leaves the
            // 68 x and "&amp;".
            const std::string Attr = Expected.substr(0, Expected.size() - (70 - Pos - 1));
            // A CR or LF in the text sends the end tag to a line of its own. This holds even at
            // Pos 69, where the text ends in the break: a lone CR or LF is not a full CR LF, so
            // the pair is still added.
            EXPECT_EQ(Doc->GetXml(), "\r\n<a v=\"" + Attr + "\">" + Expected + (Break ? "\r\n</a>" : "</a>"));
        }
    }
}

// A configuration-shaped document built the way the program builds it.
IXmlDocument ConfigDocument(bool KeepWhitespace)
{
    // The whitespace flag also selects the layout of GetXml: true gives the compact one, false the
    // indented one.
    IXmlDocument Doc = NewDocument(KeepWhitespace);
    IXmlElement Root = Doc->NewDocument("1.0", "windows-1251", "config");
    Root->AppendElement("placement")->SetAttribute("Left", "10");
    Root->AppendElement("recent")->SetAttribute("file", "a&b");
    return Doc;
}

TEST(XmlTextWriter, WritesTheIndentedLayoutByteForByte)
{
    // The line break belongs in front of an element, not behind it. That is why the text does not
    // end in CR LF, and why the declaration, which comes first, has none before it.
    EXPECT_EQ(ConfigDocument(false)->GetXml(), "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n"
                                               "<config>\r\n"
                                               "\t<placement Left=\"10\"/>\r\n"
                                               "\t<recent file=\"a&amp;b\"/>\r\n"
                                               "</config>");
}

TEST(XmlTextWriter, WritesTheCompactLayoutByteForByte)
{
    EXPECT_EQ(ConfigDocument(true)->GetXml(), "<?xml version=\"1.0\" encoding=\"windows-1251\"?><config>"
                                              "<placement Left=\"10\"/><recent file=\"a&amp;b\"/></config>");
}

TEST(XmlTextWriter, WritesADeclarationReadFromTextLikeOneMadeAsData)
{
    const std::string Declaration = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>";
    IXmlDocument Read = Parse(Declaration + "<config/>");
    EXPECT_EQ(Read->GetXml(), Declaration + "\r\n<config/>");
    // 45 characters of declaration, 2 of line break and 9 of element.
    EXPECT_EQ(Read->GetXml().size(), 56u);
    IXmlDocument Made = NewDocument();
    Made->NewDocument("1.0", "windows-1251", "config");
    EXPECT_EQ(Made->GetXml(), Read->GetXml());
}

// Compact is the text expected from a document that keeps whitespace, Indented the one from a
// document that does not.
struct LayoutRow {
    std::string Name;
    std::string Compact;
    std::string Indented;
};

// Builds the same small tree in a compact and an indented document and
// compares both texts of its first child.
template <class Build>
void ExpectBoth(const LayoutRow& Row, Build BuildInto)
{
    SCOPED_TRACE(Row.Name);
    // BuildInto runs once for each layout, on a new document, so it must build the whole tree each
    // time. The text is taken from the document, so Indented includes the CR LF before a top-level
    // element.
    for (const bool Keep : {true, false}) {
        IXmlDocument Doc = NewDocument(Keep);
        BuildInto(*Doc);
        EXPECT_EQ(Doc->GetXml(), Keep ? Row.Compact : Row.Indented) << (Keep ? "compact" : "indented");
    }
}

// Only elements get a line break from the indented layout. At the top level, texts, CDATA
// sections, comments and instructions are written in place, so their rows have the same text
// twice.
TEST(XmlTextWriter, WritesEachKindOfNode)
{
    ExpectBoth({"empty element", "<a/>", "\r\n<a/>"}, [](TXmlDocument& D) { D.AppendElement("a"); });
    ExpectBoth({"element value", "<a>x&lt;y</a>", "\r\n<a>x&lt;y</a>"},
               [](TXmlDocument& D) { D.AppendElement("a")->SetText("x<y"); });
    ExpectBoth({"typed value", "<a n=\"5\" b=\"1\">-12.25</a>", "\r\n<a n=\"5\" b=\"1\">-12.25</a>"},
               [](TXmlDocument& D) {
                   IXmlElement A = D.AppendElement("a");
                   A->SetIntAttribute("n", 5);
                   A->SetBoolAttribute("b", true);
                   A->SetValue(Variant(-12.25));
               });
    // A null value has a text form of its own and so differs from an element without a value,
    // which is written as <a/>.
    ExpectBoth({"null value", "<a>{{null}}</a>", "\r\n<a>{{null}}</a>"},
               [](TXmlDocument& D) { D.AppendElement("a")->SetValue(Variant::Null()); });
    ExpectBoth({"attribute quotes", "<a v=\"it's &quot;ok&quot;\"/>", "\r\n<a v=\"it's &quot;ok&quot;\"/>"},
               [](TXmlDocument& D) { D.AppendElement("a")->SetAttribute("v", "it's \"ok\""); });
    // An empty text puts no characters between the tags, so the short form is used and the output
    // does not show that a text was appended.
    ExpectBoth({"empty text child", "<a/>", "\r\n<a/>"},
               [](TXmlDocument& D) { D.AppendElement("a")->AppendText(""); });
    ExpectBoth({"text", "x&amp;y", "x&amp;y"}, [](TXmlDocument& D) { D.AppendText("x&y"); });
    ExpectBoth({"cdata", "<![CDATA[<&>]]>", "<![CDATA[<&>]]>"}, [](TXmlDocument& D) { D.AppendCDATA("<&>"); });
    // The terminator "]]>" cannot stand inside a section, so the data is cut after its first
    // bracket: "a]" goes into one section and "]>b" into the next. Joined, they give the original
    // data again.
    ExpectBoth({"cdata split", "<![CDATA[a]]]><![CDATA[]>b]]>", "<![CDATA[a]]]><![CDATA[]>b]]>"},
               [](TXmlDocument& D) { D.AppendCDATA("a]]>b"); });
    ExpectBoth({"cdata only terminator", "<![CDATA[]]]><![CDATA[]>]]>", "<![CDATA[]]]><![CDATA[]>]]>"},
               [](TXmlDocument& D) { D.AppendCDATA("]]>"); });
    // Each terminator is cut separately, which makes three sections with the data "]", "]>]" and
    // "]>".
    ExpectBoth({"cdata twice", "<![CDATA[]]]><![CDATA[]>]]]><![CDATA[]>]]>",
                "<![CDATA[]]]><![CDATA[]>]]]><![CDATA[]>]]>"},
               [](TXmlDocument& D) { D.AppendCDATA("]]>]]>"); });
    ExpectBoth({"comment", "<!-- c -->", "<!-- c -->"}, [](TXmlDocument& D) { D.AppendComment(" c "); });
    ExpectBoth({"instruction", "<?pi x?>", "<?pi x?>"},
               [](TXmlDocument& D) { D.AppendProcessingInstruction("pi", "x"); });
    // Without data or attributes no space follows the target.
    ExpectBoth({"empty instruction", "<?pi?>", "<?pi?>"},
               [](TXmlDocument& D) { D.AppendProcessingInstruction("pi", ""); });
    ExpectBoth({"instruction attributes", "<?pi a=\"&lt;\"?>", "<?pi a=\"&lt;\"?>"},
               [](TXmlDocument& D) { D.AppendProcessingInstruction("pi", "")->SetAttribute("a", "<"); });
    ExpectBoth({"document element only", "<r/>", "\r\n<r/>"}, [](TXmlDocument& D) { D.AppendElement("r"); });
    ExpectBoth({"empty document", "", ""}, [](TXmlDocument&) {});
    ExpectBoth({"document attributes are not written", "<r/>", "\r\n<r/>"}, [](TXmlDocument& D) {
        D.SetAttribute("x", "1");
        D.AppendElement("r");
    });
}

TEST(XmlTextWriter, PlacesEndTagsByTheLineBreaksOfTheContent)
{
    // The content has a line break, so the end tag goes on its own line; as the content does not
    // end in CR LF, the writer adds one.
    ExpectBoth({"break inside", "<a>line1\r\nline2</a>", "\r\n<a>line1\r\nline2\r\n</a>"},
               [](TXmlDocument& D) { D.AppendElement("a")->AppendText("line1\r\nline2"); });
    // The content already ends in CR LF, so no second break is added. The indented result equals
    // that of the row above, and reading it back cannot tell the two texts apart.
    ExpectBoth({"break at the end", "<a>line1\r\nline2\r\n</a>", "\r\n<a>line1\r\nline2\r\n</a>"},
               [](TXmlDocument& D) { D.AppendElement("a")->AppendText("line1\r\nline2\r\n"); });
    ExpectBoth({"LF alone", "<a>x\ny</a>", "\r\n<a>x\ny\r\n</a>"},
               [](TXmlDocument& D) { D.AppendElement("a")->SetText("x\ny"); });
    // Breaks count in any content, here inside a comment, and a CR alone is enough.
    ExpectBoth({"CR in a comment", "<a><!--\r--></a>", "\r\n<a><!--\r-->\r\n</a>"},
               [](TXmlDocument& D) { D.AppendElement("a")->AppendComment("\r"); });
    // One level down the end tag also gets its tab. The text of a already ends in CR LF, so only
    // the tab is added after it, while b has no break and stays on one line.
    ExpectBoth({"nested", "<r><a>l1\r\nl2\r\n</a><b>t</b></r>",
                "\r\n<r>\r\n\t<a>l1\r\nl2\r\n\t</a>\r\n\t<b>t</b>\r\n</r>"},
               [](TXmlDocument& D) {
                   IXmlElement R = D.AppendElement("r");
                   R->AppendElement("a")->SetText("l1\r\nl2\r\n");
                   R->AppendElement("b")->SetText("t");
               });
    // The child element starts a new line even after text, but the text "y" follows it directly.
    // The end tag goes on its own line because of the child, as neither text has a break.
    ExpectBoth({"mixed", "<a>x<b/>y</a>", "\r\n<a>x\r\n\t<b/>y\r\n</a>"},
               [](TXmlDocument& D) {
                   IXmlElement A = D.AppendElement("a");
                   A->AppendText("x");
                   A->AppendElement("b");
                   A->AppendText("y");
               });
    // The end tag moves here because of the child element. The next row has the same attribute
    // with plain text and keeps its end tag on the line, so a break inside the start tag does not
    // count as content.
    ExpectBoth({"break in an attribute only", "<a v=\"\r\n\"><b/></a>", "\r\n<a v=\"\r\n\">\r\n\t<b/>\r\n</a>"},
               [](TXmlDocument& D) {
                   IXmlElement A = D.AppendElement("a");
                   A->SetAttribute("v", "\r\n");
                   A->AppendElement("b");
               });
    ExpectBoth({"break in an attribute, text content", "<a v=\"\r\n\">t</a>", "\r\n<a v=\"\r\n\">t</a>"},
               [](TXmlDocument& D) {
                   IXmlElement A = D.AppendElement("a");
                   A->SetAttribute("v", "\r\n");
                   A->SetText("t");
               });
    ExpectBoth({"deeper levels", "<a><b><c/></b></a>", "\r\n<a>\r\n\t<b>\r\n\t\t<c/>\r\n\t</b>\r\n</a>"},
               [](TXmlDocument& D) { D.AppendElement("a")->AppendElement("b")->AppendElement("c"); });
}

TEST(XmlTextWriter, NodeOutsideAnyDocumentUsesTheIndentedLayout)
{
    IXmlDocument Doc = NewDocument(true);
    // The element is created by a compact document but not yet attached to it. The layout follows
    // the tree the node hangs in when GetXml is called, so the same element gives the compact text
    // after AppendChild.
    IXmlElement Loose = Doc->CreateElement("a");
    Loose->AppendElement("b");
    EXPECT_EQ(Loose->GetXml(), "\r\n<a>\r\n\t<b/>\r\n</a>");
    Doc->AppendChild(Loose);
    EXPECT_EQ(Loose->GetXml(), "<a><b/></a>");
}

TEST(XmlTextWriter, ANodeDeepInATreeIsWrittenAtLevelZero)
{
    IXmlDocument Doc = Parse("<r><a><b><c x='1'/></b></a></r>");
    IXmlNode B = Doc->GetDocumentElement()->SelectSingleNode("a")->SelectSingleNode("b");
    ASSERT_TRUE(B);
    // Levels are counted from the node being written: b lies two levels deep in the document, yet
    // its tag has no tab and its child has one. The single quotes of the input come back as double
    // quotes.
    EXPECT_EQ(B->GetXml(), "\r\n<b>\r\n\t<c x=\"1\"/>\r\n</b>");
    EXPECT_EQ(Doc->GetXml().substr(0, 8), "\r\n<r>\r\n\t");
}

TEST(XmlTextWriter, NodeListsConcatenateTheirItems)
{
    IXmlDocument Doc = Parse("<r><f n='1'/><g/><f n='2'>t</f></r>");
    IXmlNodeList Files = Doc->GetDocumentElement()->SelectNodes("f");
    // The g between the two matches is not in the list. Each item brings its own leading CR LF, so
    // nothing is put between them.
    EXPECT_EQ(Files->GetXml(), "\r\n<f n=\"1\"/>\r\n<f n=\"2\">t</f>");
    EXPECT_EQ(Doc->GetChildNodes()->GetXml(), Doc->GetXml());
}

TEST(XmlTextWriter, EachTextStartsAtIndentationLevelZero)
{
    IXmlDocument Doc = NewDocument();
    IXmlElement E = Doc->AppendElement("l1");
    for (int I = 2; I <= 5; ++I)
        E = E->AppendElement("l" + std::to_string(I));
    E->SetText("x");
    EXPECT_EQ(Doc->GetXml(),
              "\r\n<l1>\r\n\t<l2>\r\n\t\t<l3>\r\n\t\t\t<l4>\r\n\t\t\t\t<l5>x</l5>\r\n\t\t\t</l4>\r\n\t\t</l3>\r\n"
              "\t</l2>\r\n</l1>");
    // A second text from the same tree, now from the root element, must start without tabs again
    // after the first one went four levels deep.
    EXPECT_EQ(Doc->GetDocumentElement()->GetXml().substr(0, 13), "\r\n<l1>\r\n\t<l2>");
}

TEST(XmlTextWriter, IndentationLevelIsRestoredWhenAnErrorInterruptsWriting)
{
    IXmlDocument Doc = NewDocument();
    IXmlElement E = Doc->AppendElement("l1");
    for (int I = 2; I <= 5; ++I)
        E = E->AppendElement("l" + std::to_string(I));
    // A date-time far outside the calendar has no text form.
    E->SetVariantAttribute("when", Variant::FromDateTime(1e300));
    // Shows that the value itself raises the error, so the two failures below come from the
    // attribute on l5, when four levels have already been opened.
    EXPECT_THROW(VariantToXmlText(Variant::FromDateTime(1e300)), EXmlError);
    EXPECT_THROW(Doc->GetXml(), EXmlError);
    EXPECT_THROW(Doc->GetDocumentElement()->GetXml(), EXmlError);
    // The next text starts at level 0 as usual.
    E->RemoveAttribute("when");
    // A level left over from the failed calls would put tabs before <l1>.
    EXPECT_EQ(Doc->GetXml().substr(0, 12), "\r\n<l1>\r\n\t<l2");
}

TEST(XmlTextWriter, WritesTreesDeeperThanTheParserAcceptsWithoutRecursion)
{
    const int Depth = 200000;
    // The compact layout keeps the text small: indented, this depth would need about 200000 *
    // 200000 tabs.
    IXmlDocument Doc = NewDocument(true);
    TXmlNode* Node = Doc.Get();
    // Node is a plain pointer. The handle returned by AppendElement is gone after each statement,
    // and the element lives on through its parent, up to Doc.
    for (int I = 0; I < Depth; ++I)
        Node = Node->AppendElement("e").Get();
    const std::string Text = Doc->GetXml();
    // Each outer element takes 7 characters, 3 for <e> and 4 for </e>; the innermost is <e/> with
    // 4.
    EXPECT_EQ(Text.size(), static_cast<size_t>(Depth - 1) * 7 + 4);
    const size_t Inner = static_cast<size_t>(Depth - 1) * 3;
    // Inner is where the innermost element starts, after 199999 start tags of 3 characters. Going
    // back 3 includes the last of these tags, and 3 + 4 + 4 = 11 characters reach to its end tag.
    EXPECT_EQ(Text.substr(Inner - 3, 11), "<e><e/></e>");
    EXPECT_EQ(Text.find_first_not_of("<e>"), Inner + 2); // the '/' of the innermost "<e/>"
}

} // namespace
