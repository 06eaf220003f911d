/*
 * Exercises the XML model's editing and conversion calls: node text and values, child lists and
 * parent links, CDATA and base64 content, and typed attributes. Each test starts from a fresh
 * document with one element called node, changes it through the interface handles, then reads it
 * back by another route such as text, value kind, child index or reference count. Typed values
 * keep their kind in memory but become strings once they pass through text, so many checks store a
 * value one way and read it both ways. Expected failures go through XmlErrorOf, which yields the
 * message to compare.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "xml/XmlValues.h"

namespace {

// GoogleTest builds a new fixture object for each test, so names interned, flags set and nodes
// added in one test do not reach the next.
class XmlOperations : public ::testing::Test {
protected:
    IXmlDocument Doc = NewTestDocument();
    // Made from Doc, so it must stay declared after it: members are initialised in declaration
    // order. It is also the document's first child, which some counts below include.
    IXmlElement Node = Doc->AppendElement("node");
};

} // namespace

// --- text and value ------------------------------------------------------------

TEST_F(XmlOperations, SetTextDropsChildren)
{
    // Three kinds of children go in first, to show that SetText clears them all and not just the
    // text. The child list object itself survives with a count of 0, which is why it can be
    // dereferenced here.
    Node->AppendElement("a");
    Node->AppendText("b");
    Node->AppendComment("c");
    Node->SetText("abc");
    EXPECT_EQ(Node->GetExistingChildList()->GetCount(), 0);
    EXPECT_FALSE(Node->HasChildNodes());
    EXPECT_EQ(Node->GetValueType(), varString);
    EXPECT_EQ(Node->GetText(), "abc");
}

// The pieces are joined with one space each. Had the empty text counted as a piece, there would be
// two spaces between a and b. Text inside child elements is included, and CDATA counts like text.
TEST_F(XmlOperations, JoinedTextSkipsEmptyTextsCommentsAndInstructions)
{
    Node->AppendElement("x")->SetText("a");
    Node->AppendText("");
    Node->AppendComment("comment");
    Node->AppendProcessingInstruction("pi", "data");
    Node->AppendElement("y")->SetText("b");
    Node->AppendCDATA("c");
    EXPECT_EQ(Node->GetText(), "a b c");
    EXPECT_EQ(Node->GetValue().StringValue(), "a b c");
    EXPECT_EQ(Node->GetValueType(), varString);
}

// An element with no value reads as an empty string of string kind, not as null. A stored null is
// different: it has its own kind and a visible text form.
TEST_F(XmlOperations, ElementValueKeepsItsKind)
{
    EXPECT_EQ(Node->GetText(), "");
    EXPECT_EQ(Node->GetValueType(), varString);
    Node->SetValue(Variant(2.5));
    EXPECT_EQ(Node->GetValueType(), varDouble);
    EXPECT_EQ(Node->GetText(), "2.5");
    EXPECT_EQ(Node->GetValue().ToDouble(), 2.5);
    Node->SetValue(Variant::Null());
    EXPECT_EQ(Node->GetText(), "{{null}}");
    EXPECT_EQ(Node->GetValueType(), varNull);
}

// A text node keeps the kind it is given, and a boolean reads as 1. A processing instruction turns
// the same value into True, as its own test shows.
TEST_F(XmlOperations, TextNodeValue)
{
    const IXmlText Text = Node->AppendText("x");
    EXPECT_EQ(Text->GetValueType(), varString);
    Text->SetValue(Variant(true));
    EXPECT_EQ(Text->GetValueType(), varBoolean);
    EXPECT_EQ(Text->GetText(), "1");
    Text->SetText("y");
    EXPECT_EQ(Text->GetValue().StringValue(), "y");
}

// Trimming happens on reading, not on storing: the same two nodes give back their full whitespace
// as soon as the document's flag is switched on.
TEST_F(XmlOperations, CommentAndCDataTrimUnlessWhitespaceIsKept)
{
    const IXmlComment Comment = Node->AppendComment(" \t text \r\n");
    const IXmlCDATASection CData = Node->AppendCDATA("\n data ");
    EXPECT_EQ(Comment->GetText(), "text");
    EXPECT_EQ(CData->GetText(), "data");
    EXPECT_EQ(Comment->GetValueType(), varString);
    Doc->SetKeepWhitespace(true);
    EXPECT_EQ(Comment->GetText(), " \t text \r\n");
    EXPECT_EQ(CData->GetValue().StringValue(), "\n data ");
    // Outside any document the default (trim) applies.
    const IXmlComment Loose = Doc->CreateComment("  loose ");
    // Doc still has whitespace keeping switched on here, so creating a node through a document is
    // not enough for its setting to apply.
    EXPECT_EQ(Loose->GetText(), "loose");
    // SetValue takes the general text.
    Comment->SetValue(Variant(12));
    EXPECT_EQ(Comment->GetData(), "12");
}

// Unlike comments and CDATA, instruction text keeps its outer spaces even with the default
// trimming. A value set on it is stored as text, so the boolean kind is lost.
TEST_F(XmlOperations, ProcessingInstructionText)
{
    const IXmlProcessingInstruction PI = Node->AppendProcessingInstruction("pi", " data ");
    EXPECT_EQ(PI->GetText(), " data ");
    PI->SetValue(Variant(true));
    EXPECT_EQ(PI->GetText(), "True");
    EXPECT_EQ(PI->GetValueType(), varString);
}

TEST_F(XmlOperations, DocumentText)
{
    // The document's text comes from the root element; the comment beside it adds nothing.
    Node->SetText("root text");
    Doc->AppendComment("c");
    EXPECT_EQ(Doc->GetText(), "root text");
    // On a document too, SetText replaces all children, the root element included. What remains is
    // a single text node, so there is no document element any more.
    Doc->SetText("only");
    const IXmlNodeList Children = Doc->GetChildNodes();
    ASSERT_EQ(Children->GetCount(), 1);
    EXPECT_EQ(Children->GetItem(0)->GetNodeType(), ntText);
    EXPECT_EQ(Doc->GetText(), "only");
    EXPECT_EQ(Doc->GetValueType(), varString);
    EXPECT_FALSE(Doc->GetDocumentElement());
}

// --- children ----------------------------------------------------------------------

TEST_F(XmlOperations, InsertBeforeAndReplaceChild)
{
    const IXmlElement A = Node->AppendElement("a");
    const IXmlElement C = Node->AppendElement("c");
    const IXmlElement B = Doc->CreateElement("b");
    Node->InsertBefore(B, C);
    // The list is fetched once and used to the end of the test, so it must follow later insertions
    // and replacements rather than be a snapshot.
    const IXmlNodeList Children = Node->GetChildNodes();
    ASSERT_EQ(Children->GetCount(), 3);
    EXPECT_EQ(Children->GetItem(1).Get(), B.Get());
    EXPECT_EQ(B->GetParentNode().Get(), Node.Get());

    // A reference child of another node, or none: at the end.
    const IXmlElement Other = Doc->CreateElement("other");
    const IXmlElement Foreign = Other->AppendElement("f");
    const IXmlElement D = Doc->CreateElement("d");
    Node->InsertBefore(D, Foreign);
    EXPECT_EQ(Children->GetItem(3).Get(), D.Get());
    const IXmlElement E = Doc->CreateElement("e");
    Node->InsertBefore(E, nullptr);
    EXPECT_EQ(Children->GetItem(4).Get(), E.Get());

    const IXmlElement X = Doc->CreateElement("x");
    Node->ReplaceChild(X, A);
    EXPECT_EQ(Children->GetItem(0).Get(), X.Get());
    EXPECT_FALSE(A->GetParentNode());
    // One reference is left, the local handle A, which proves that the child list released its own
    // when X took the place.
    EXPECT_EQ(A->GetRefCount(), 1);
    Node->ReplaceChild(A, Foreign); // not a child: nothing happens
    // The five are X, B, C, D and E. With a reference node that is not a child, the new node is
    // not appended either, unlike InsertBefore, which falls back to the end.
    EXPECT_EQ(Children->GetCount(), 5);
    EXPECT_FALSE(A->GetParentNode());
}

// The result is the index the child had before removal, or -1 for a node that is not in the list,
// null included. B sat at index 1 behind A.
TEST_F(XmlOperations, RemoveChild)
{
    const IXmlElement A = Node->AppendElement("a");
    const IXmlElement B = Node->AppendElement("b");
    const IXmlElement Stranger = Doc->CreateElement("s");
    EXPECT_EQ(Node->RemoveChild(Stranger), -1);
    EXPECT_EQ(Node->RemoveChild(nullptr), -1);
    EXPECT_EQ(Node->RemoveChild(B), 1);
    EXPECT_FALSE(B->GetParentNode());
    EXPECT_EQ(Node->GetChildNodes()->GetCount(), 1);
}

// All three ways of adding a child refuse null with the same message. The final count shows that
// the failed replacement left A in its place.
TEST_F(XmlOperations, NullChildIsRefused)
{
    const std::string Message = XmlErrorOf([&] { Node->AppendChild(nullptr); });
    EXPECT_EQ(Message, "Invalid class typecast");
    EXPECT_EQ(XmlErrorOf([&] { Node->InsertBefore(nullptr, nullptr); }), Message);
    const IXmlElement A = Node->AppendElement("a");
    EXPECT_EQ(XmlErrorOf([&] { Node->ReplaceChild(nullptr, A); }), Message);
    EXPECT_EQ(Node->GetChildNodes()->GetCount(), 1);
}

// Appending to a second parent does not take the node out of the first list. Both lists hold it,
// but there is just one parent link, and the later append overwrites it.
TEST_F(XmlOperations, NodeInTwoListsPointsToTheLastOne)
{
    const IXmlElement Other = Doc->CreateElement("other");
    const IXmlElement A = Node->AppendElement("a");
    Other->AppendChild(A);
    EXPECT_EQ(A->GetParentNode().Get(), Other.Get());
    EXPECT_EQ(Node->GetChildNodes()->GetCount(), 1);
    // Three owners: the local handle, the list of Node and the list of Other.
    EXPECT_EQ(A->GetRefCount(), 3);
}

// A list may clear a child's parent link only if that link still points to the list's own node.
// The check is made for each way of leaving a list: RemoveChild, RemoveAllChildren and
// ReplaceChild.
TEST_F(XmlOperations, NodeInTwoListsKeepsTheLinkToTheListItJoinedLast)
{
    // Leaving the first list does not clear the link to the second.
    const IXmlElement Other = Doc->CreateElement("other");
    const IXmlElement A = Node->AppendElement("a");
    Other->AppendChild(A);
    EXPECT_EQ(Node->RemoveChild(A), 0);
    EXPECT_EQ(A->GetParentNode().Get(), Other.Get());

    const IXmlElement B = Node->AppendElement("b");
    const IXmlElement C = Node->AppendElement("c");
    Other->AppendChild(B);
    Other->AppendChild(C);
    Node->RemoveAllChildren();
    EXPECT_EQ(B->GetParentNode().Get(), Other.Get());
    EXPECT_EQ(C->GetParentNode().Get(), Other.Get());

    const IXmlElement D = Node->AppendElement("d");
    Other->AppendChild(D);
    const IXmlElement E = Doc->CreateElement("e");
    Node->ReplaceChild(E, D);
    EXPECT_EQ(D->GetParentNode().Get(), Other.Get());
    EXPECT_EQ(E->GetParentNode().Get(), Node.Get());

    // Leaving the list it joined last clears the link.
    EXPECT_EQ(Other->RemoveChild(D), 3);
    EXPECT_FALSE(D->GetParentNode());
}

// Clearing a handle releases the parent, as no tree holds it. The link does not keep the parent
// alive, so a dying parent must reset it in those children that still point to it, and leave the
// others alone.
TEST_F(XmlOperations, NodeInTwoListsOutlivesBothParents)
{
    // Whichever parent goes first, no parent link is left pointing at it.
    for (const bool LastParentFirst : {true, false}) {
        SCOPED_TRACE(LastParentFirst);
        IXmlElement First = Doc->CreateElement("first");
        IXmlElement Last = Doc->CreateElement("last");
        const IXmlElement A = First->AppendElement("a");
        Last->AppendChild(A);
        if (LastParentFirst) {
            Last = nullptr;
            EXPECT_FALSE(A->GetParentNode());
            First = nullptr;
        } else {
            First = nullptr;
            // First held A as well, but the link had moved on to Last, so the end of First must
            // not touch it.
            EXPECT_EQ(A->GetParentNode().Get(), Last.Get());
            Last = nullptr;
        }
        EXPECT_FALSE(A->GetParentNode());
        // Both lists have given up their references, leaving the local handle alone.
        EXPECT_EQ(A->GetRefCount(), 1);
    }
}

// The instruction is created by name ID here, not by string. The ID must come from the same
// document's name table, or it would not resolve to xml.
TEST_F(XmlOperations, AppendOperationsCreateNodesOnTheDocumentTable)
{
    const IXmlText Text = Node->AppendText("t");
    const IXmlCDATASection CData = Node->AppendCDATA("c");
    const IXmlComment Comment = Node->AppendComment("m");
    const IXmlProcessingInstruction PI = Node->AppendProcessingInstruction(Doc->GetNameTableObject()->GetXmlID(), "x");
    EXPECT_EQ(PI->GetNodeName(), "xml");
    EXPECT_EQ(Text->GetValueType(), varString);
    EXPECT_EQ(CData->GetData(), "c");
    EXPECT_EQ(Comment->GetData(), "m");
    EXPECT_EQ(Node->GetChildNodes()->GetCount(), 4);
    // The explicit conversions give the braced list a single element type; the four handles have
    // different types of their own.
    for (const IXmlNode& N : {IXmlNode(Text), IXmlNode(CData), IXmlNode(Comment), IXmlNode(PI)})
        EXPECT_EQ(N->GetParentNode().Get(), Node.Get());
}

// SetChildText creates the child when there is none and reuses it afterwards, so the count stays
// at 1 after the second call. The fallback text is returned only when no child has that name.
TEST_F(XmlOperations, ChildText)
{
    EXPECT_EQ(Node->GetChildText("name", "none"), "none");
    Node->SetChildText("name", "first");
    EXPECT_EQ(Node->GetChildNodes()->GetCount(), 1);
    EXPECT_EQ(Node->GetChildText("name", "none"), "first");
    Node->SetChildText("name", "second");
    EXPECT_EQ(Node->GetChildNodes()->GetCount(), 1);
    EXPECT_EQ(Node->GetChildText("name", ""), "second");
    // Any kind of child counts by its node name.
    Node->AppendComment(" remark ");
    EXPECT_EQ(Node->GetChildText("#comment", ""), "remark");
}

// The value is held apart from the child list: clearing the children leaves the integer in place.
// Nor does clearing create a list where none existed, hence the null pointer.
TEST_F(XmlOperations, RemoveAllChildrenLeavesTheValue)
{
    Node->SetValue(Variant(7));
    Node->RemoveAllChildren();
    EXPECT_EQ(Node->GetValueType(), varInteger);
    EXPECT_EQ(Node->GetExistingChildList(), nullptr);
}

// The first child that is an element wins, so neither the nodes before root nor the second element
// matter. A document without elements gives an empty handle.
TEST_F(XmlOperations, DocumentElementSkipsDeclarationAndComment)
{
    const IXmlDocument D = NewTestDocument();
    D->AppendProcessingInstruction("xml", "version=\"1.0\"");
    D->AppendComment("c");
    const IXmlElement Root = D->AppendElement("root");
    D->AppendElement("second");
    EXPECT_EQ(D->GetDocumentElement().Get(), Root.Get());
    EXPECT_FALSE(NewTestDocument()->GetDocumentElement());
}

TEST_F(XmlOperations, CreatedNodesAreAttachedNowhere)
{
    const IXmlElement E = Doc->CreateElement("e");
    EXPECT_FALSE(E->GetParentNode());
    // The one child is the fixture's own element; creating E did not add to it.
    EXPECT_EQ(Doc->GetChildNodes()->GetCount(), 1);
    const IXmlProcessingInstruction PI = Doc->CreateProcessingInstruction("target", "data");
    EXPECT_EQ(PI->GetNodeName(), "target");
    EXPECT_EQ(PI->GetData(), "data");
    EXPECT_EQ(Doc->CreateTextNode("t")->GetValueType(), varString);
}

// --- CDATA and base64 ------------------------------------------------------------

namespace {

// Collects the CDATA sections in child order and passes over other nodes. It reads GetData rather
// than GetText so that trimming cannot hide where a split fell. The node type check is what makes
// the static cast valid.
std::vector<std::string> CDataTexts(const IXmlElement& E)
{
    std::vector<std::string> Result;
    for (TXmlNode* Child : *E->GetChildList())
        if (Child->GetNodeType() == ntCDATASection)
            Result.emplace_back(static_cast<TXmlCDATASection*>(Child)->GetData());
    return Result;
}

} // namespace

// A CDATA section cannot contain its own terminator, so the text is cut after the first bracket of
// each one, and the sections joined without separators give the original back. In x]]>]]>y both
// terminators are cut, which gives three sections. Empty text still produces one empty section.
TEST_F(XmlOperations, SetTextAsCDATASplitsAtTheTerminator)
{
    struct TRow {
        std::string Text;
        std::vector<std::string> Sections;
    };
    const std::vector<TRow> Rows = {
        {"a]]>b", {"a]", "]>b"}},
        {"", {""}},
        {"plain", {"plain"}},
        {"]]>", {"]", "]>"}},
        {"x]]>]]>y", {"x]", "]>]", "]>y"}},
        {"]]]>", {"]]", "]>"}},
    };
    for (const TRow& Row : Rows) {
        SCOPED_TRACE(Row.Text);
        const IXmlElement E = Doc->CreateElement("e");
        E->SetTextAsCDATA(Row.Text);
        EXPECT_EQ(CDataTexts(E), Row.Sections);
    }
}

// Text and CDATA children go, elements and comments stay in order, and the new section is added at
// the end. Three children remain of the four plus one.
TEST_F(XmlOperations, SetTextAsCDATAReplacesTextChildrenOnly)
{
    Node->AppendText("old");
    const IXmlElement Kept = Node->AppendElement("kept");
    Node->AppendCDATA("old cdata");
    Node->AppendComment("note");
    Node->SetTextAsCDATA("new");
    const IXmlNodeList Children = Node->GetChildNodes();
    ASSERT_EQ(Children->GetCount(), 3);
    EXPECT_EQ(Children->GetItem(0).Get(), Kept.Get());
    EXPECT_EQ(Children->GetItem(1)->GetNodeType(), ntComment);
    EXPECT_EQ(Children->GetItem(2)->GetText(), "new");

    // A value the element held stays in front, as a text child.
    const IXmlElement V = Doc->CreateElement("v");
    // Not replaced like a text child: the 5 becomes the first child and keeps its integer kind,
    // with the CDATA section behind it.
    V->SetValue(Variant(5));
    V->SetTextAsCDATA("c");
    ASSERT_EQ(V->GetChildNodes()->GetCount(), 2);
    EXPECT_EQ(V->GetChildNodes()->GetItem(0)->GetValueType(), varInteger);
}

// Follows the same replacement rule as SetTextAsCDATA, but the new child is a plain text node
// holding the encoded form.
TEST_F(XmlOperations, SetTextAsBase64ReplacesTextChildrenOnly)
{
    const IXmlElement Kept = Node->AppendElement("kept");
    Node->AppendCDATA("old");
    Node->AppendText("old");
    Node->AppendComment("note");
    Node->SetTextAsBase64("abc", 3, 0);
    const IXmlNodeList Children = Node->GetChildNodes();
    ASSERT_EQ(Children->GetCount(), 3);
    EXPECT_EQ(Children->GetItem(0).Get(), Kept.Get());
    EXPECT_EQ(Children->GetItem(1)->GetNodeType(), ntComment);
    EXPECT_EQ(Children->GetItem(2)->GetValueType(), varString);
    EXPECT_EQ(Children->GetItem(2)->GetText(), "YWJj");

    // A value the element held stays in front, and is part of its text.
    const IXmlElement V = Doc->CreateElement("v");
    V->SetText("Zm9v");
    V->SetTextAsBase64("bar", 3, 0);
    ASSERT_EQ(V->GetChildNodes()->GetCount(), 2);
    // The space comes from joining the two text pieces. Decoding skips it and reads both runs as
    // one, so the old value ends up in front of the new bytes.
    EXPECT_EQ(V->GetText(), "Zm9v YmFy");
    EXPECT_EQ(V->GetTextFromBase64(), "foobar");
}

TEST_F(XmlOperations, Base64TextRoundTrip)
{
    // Covers every byte value, starting with zero, so the data has to be passed with its length
    // and cannot be treated as a terminated string.
    std::string Bytes;
    for (int I = 0; I < 256; ++I)
        Bytes += static_cast<char>(I);
    Node->AppendText("old");
    Node->SetTextAsBase64(Bytes.data(), Bytes.size(), 76);
    ASSERT_EQ(Node->GetChildNodes()->GetCount(), 1);
    EXPECT_EQ(Node->GetText(), Base64Encode(Bytes.data(), Bytes.size(), 76));
    EXPECT_EQ(Node->GetTextFromBase64(), Bytes);
}

// --- attributes ----------------------------------------------------------------

TEST_F(XmlOperations, IntAttributeKeepsItsKindAndReadsFromText)
{
    Node->SetIntAttribute("Left", 10);
    EXPECT_EQ(Node->GetAttributeType("Left"), varInteger);
    EXPECT_EQ(Node->GetAttribute("Left", ""), "10");
    // As a text load gives it back.
    Node->SetAttribute("Left", "10");
    EXPECT_EQ(Node->GetAttributeType("Left"), varString);
    EXPECT_EQ(Node->GetIntAttribute("Left", 0), 10);
    Node->SetAttribute("Neg", "-42");
    EXPECT_EQ(Node->GetIntAttribute("Neg", 0), -42);
    Node->SetAttribute("Bad", "ten");
    EXPECT_EQ(XmlErrorOf([&] { Node->GetIntAttribute("Bad", 0); }),
              Ansi("Ошибка преобразования значения \"ten\": ожидается целое число"));
    // This is 2 to the power 32. It must be reported as an error, not wrapped round to 0, which
    // would look like a valid result.
    Node->SetAttribute("Huge", "4294967296");
    EXPECT_EQ(XmlErrorOf([&] { Node->GetIntAttribute("Huge", 0); }),
              Ansi("Ошибка преобразования значения \"4294967296\": ожидается целое число"));
}

// Each getter is given a default that differs from the value under test, such as !Value or -1, so
// a lost attribute cannot pass as a correct reading.
TEST_F(XmlOperations, TypedSettersReadBackFromTheirTextForm)
{
    // What XML text gives back: the value's text form as a string. Each
    // typed getter reads it as the matching setter stored it.
    auto AsText = [this](const char* Name) {
        Node->SetAttribute(Name, VariantToXmlText(Node->GetVariantAttribute(Name, Variant())));
        EXPECT_EQ(Node->GetAttributeType(Name), varString) << Name;
    };
    for (const bool Value : {true, false}) {
        Node->SetBoolAttribute("b", Value);
        AsText("b");
        EXPECT_EQ(Node->GetBoolAttribute("b", !Value), Value);
    }
    // The smallest value is written as a subtraction because 2147483648 alone does not fit in an
    // int, and the minus sign is applied after the literal.
    for (const int32_t Value : {0, 10, -42, 2147483647, -2147483647 - 1}) {
        SCOPED_TRACE(Value);
        Node->SetIntAttribute("i", Value);
        AsText("i");
        EXPECT_EQ(Node->GetIntAttribute("i", 1), Value);
    }
    for (const double Value : {0.0, 0.5, -12.25, 3.0, 1e20, 1.5e-7, 1.0 / 3, 123456.789}) {
        SCOPED_TRACE(Value);
        Node->SetFloatAttribute("f", Value);
        AsText("f");
        // The tolerance scales with the value: about 1e-7 would be far too wide for 1.5e-7 and far
        // too tight for 1e20. For 0.0 it is zero, so that value must match exactly.
        EXPECT_NEAR(Node->GetFloatAttribute("f", -1), Value, std::fabs(Value) * 1e-14);
    }
    for (const TDateTime Value : {EncodeXmlDateTime(2024, 3, 5, 7, 8, 9), EncodeXmlDateTime(1899, 12, 30, 0, 0, 0),
                                  EncodeXmlDateTime(1800, 1, 2, 23, 59, 59), EncodeXmlDateTime(9999, 12, 31, 0, 0, 1)}) {
        SCOPED_TRACE(FormatXmlDateTime(Value));
        Node->SetDateTimeAttribute("d", Value);
        AsText("d");
        EXPECT_NEAR(Node->GetDateTimeAttribute("d", -1), Value, 1e-9);
    }
    for (const int32_t Value : {0, 255, -1, 0x7FFFFFFF}) {
        SCOPED_TRACE(Value);
        Node->SetHexAttribute("h", Value, 4);
        AsText("h");
        EXPECT_EQ(Node->GetHexAttribute("h", 1), Value);
    }
    Node->SetAttribute("s", Ansi("текст"));
    AsText("s");
    EXPECT_EQ(Node->GetAttribute("s"), Ansi("текст"));
}

// Asking for an attribute by name adds the name to the table but no attribute to the element.
// FindNameID only looks, so it has to run before the first getter to see -1.
TEST_F(XmlOperations, AbsentAttributeGivesTheDefaultAndInternsTheName)
{
    TXmlNameTable* Table = Doc->GetNameTableObject();
    EXPECT_EQ(Table->FindNameID("Width"), -1);
    EXPECT_EQ(Node->GetIntAttribute("Width", 7), 7);
    EXPECT_NE(Table->FindNameID("Width"), -1);
    EXPECT_EQ(Node->GetAttributeCount(), 0);
    EXPECT_FALSE(Node->HasAttribute("Width"));
    EXPECT_EQ(Node->GetAttributeType("Width"), varString);
    EXPECT_EQ(Node->GetAttribute("Width", "dflt"), "dflt");
    EXPECT_TRUE(Node->GetBoolAttribute("Width", true));
    EXPECT_EQ(Node->GetFloatAttribute("Width", 1.5), 1.5);
    EXPECT_EQ(Node->GetDateTimeAttribute("Width", 3.25), 3.25);
    EXPECT_EQ(Node->GetHexAttribute("Width", 9), 9);
    // The default is returned as it is, without a check against the choices: 4 is no valid index
    // into a list of one.
    EXPECT_EQ(Node->GetChoiceAttribute("Width", {"a"}, 4), 4);
    EXPECT_TRUE(Node->GetVariantAttribute("Width", Variant()).IsEmpty());
}

// Numbers count as true unless they are zero, fractions and negatives included, and the words
// match in either letter case. Other words are an error and do not fall back to the default.
TEST_F(XmlOperations, BoolAttribute)
{
    Node->SetBoolAttribute("b", true);
    EXPECT_EQ(Node->GetAttributeType("b"), varBoolean);
    EXPECT_EQ(VariantToXmlText(Node->GetVariantAttribute("b", Variant())), "1");
    EXPECT_TRUE(Node->GetBoolAttribute("b", false));
    struct TRow {
        const char* Text;
        bool Value;
    };
    for (const TRow& Row : {TRow{"1", true}, TRow{"0", false}, TRow{"TRUE", true}, TRow{"false", false},
                            TRow{"-1", true}, TRow{"2.5", true}, TRow{"True", true}}) {
        SCOPED_TRACE(Row.Text);
        Node->SetAttribute("b", Row.Text);
        EXPECT_EQ(Node->GetBoolAttribute("b", !Row.Value), Row.Value);
    }
    Node->SetAttribute("b", "yes");
    EXPECT_EQ(XmlErrorOf([&] { Node->GetBoolAttribute("b", false); }),
              Ansi("Ошибка преобразования значения \"yes\": ожидается логическое значение"));
}

TEST_F(XmlOperations, FloatAttribute)
{
    Node->SetFloatAttribute("f", -12.25);
    EXPECT_EQ(Node->GetAttributeType("f"), varDouble);
    EXPECT_EQ(Node->GetAttribute("f", ""), "-12.25");
    EXPECT_EQ(Node->GetFloatAttribute("f", 0), -12.25);
    // A comma is accepted as the decimal separator on reading, while writing uses a point.
    Node->SetAttribute("f", "2,5");
    EXPECT_EQ(Node->GetFloatAttribute("f", 0), 2.5);
    Node->SetIntAttribute("f", 3);
    EXPECT_EQ(Node->GetFloatAttribute("f", 0), 3.0);
    Node->SetBoolAttribute("f", true);
    EXPECT_EQ(Node->GetFloatAttribute("f", 0), 1.0);
    // An attribute that is present but empty is an error; the default is for absent ones.
    Node->SetAttribute("f", "");
    EXPECT_EQ(XmlErrorOf([&] { Node->GetFloatAttribute("f", 0); }), Ansi("Неверное число \"\""));
    Node->SetAttribute("f", "abc");
    EXPECT_EQ(XmlErrorOf([&] { Node->GetFloatAttribute("f", 0); }), Ansi("Неверное число \"abc\""));
}

TEST_F(XmlOperations, DateTimeAttribute)
{
    const TDateTime When = EncodeXmlDateTime(2024, 3, 5, 7, 8, 9);
    Node->SetDateTimeAttribute("d", When);
    EXPECT_EQ(Node->GetAttributeType("d"), varDate);
    EXPECT_EQ(Node->GetAttribute("d", ""), "2024-03-05T07-08-09");
    // The typed value comes back unchanged, so equality is exact. After the trip through text
    // below, the comparison allows for rounding.
    EXPECT_EQ(Node->GetDateTimeAttribute("d", 0), When);
    Node->SetAttribute("d", "2024-03-05T07-08-09");
    EXPECT_DOUBLE_EQ(Node->GetDateTimeAttribute("d", 0), When);
    Node->SetFloatAttribute("d", 2.5);
    EXPECT_EQ(Node->GetDateTimeAttribute("d", 0), 2.5);
    // 2004 is a leap year, yet its February ends on the 29th, so the day is checked against the
    // month and not just against 31.
    Node->SetAttribute("d", "2004-02-30");
    EXPECT_EQ(XmlErrorOf([&] { Node->GetDateTimeAttribute("d", 0); }), Ansi("Неверная дата или время"));
}

TEST_F(XmlOperations, HexAttribute)
{
    Node->SetAttribute("h", "ff");
    EXPECT_EQ(Node->GetHexAttribute("h", 0), 255);
    Node->SetAttribute("h", "FF");
    EXPECT_EQ(Node->GetHexAttribute("h", 0), 255);
    Node->SetHexAttribute("h", 255, 4);
    EXPECT_EQ(Node->GetAttributeType("h"), varString);
    EXPECT_EQ(Node->GetAttribute("h", ""), "00FF");
    // The width is a minimum: it pads 255 to 00FF but does not cut the eight digits of -1 down to
    // two. Reading them back gives the same signed 32-bit value.
    Node->SetHexAttribute("h", -1, 2);
    EXPECT_EQ(Node->GetAttribute("h", ""), "FFFFFFFF");
    EXPECT_EQ(Node->GetHexAttribute("h", 0), -1);
    Node->SetHexAttribute("h", 0, 0);
    EXPECT_EQ(Node->GetAttribute("h", ""), "0");
    // Empty text, a prefix, a sign and a foreign letter are all refused. The last entry has nine
    // digits and needs more than 32 bits.
    for (const char* Bad : {"", "0x1F", "-1", "12G", "100000000"}) {
        SCOPED_TRACE(Bad);
        Node->SetAttribute("h", Bad);
        EXPECT_EQ(XmlErrorOf([&] { Node->GetHexAttribute("h", 0); }),
                  Ansi("Ошибка преобразования значения \"") + Bad +
                      Ansi("\": ожидается шестнадцатеричное число"));
    }
}

TEST_F(XmlOperations, RequiredAttribute)
{
    EXPECT_EQ(XmlErrorOf([&] { Node->GetRequiredAttribute("file"); }), Ansi("Не задан атрибут \"file\""));
    // An ID of -1 names nothing, so the message carries an empty name.
    EXPECT_EQ(XmlErrorOf([&] { Node->GetRequiredAttribute(-1); }), Ansi("Не задан атрибут \"\""));
    Node->SetIntAttribute("file", 3);
    EXPECT_EQ(Node->GetRequiredAttribute("file"), "3");
}

// The result is the position in the allowed list, so RIGHT gives 1. A value outside the list is an
// error even where a default was supplied, and the message lists the choices one per line.
TEST_F(XmlOperations, ChoiceAttribute)
{
    const std::vector<std::string> Allowed = {"left", "right"};
    Node->SetAttribute("side", "RIGHT");
    EXPECT_EQ(Node->GetChoiceAttribute("side", Allowed, 0), 1);
    EXPECT_EQ(Node->GetRequiredChoiceAttribute("side", Allowed), 1);
    // Letter case is ignored for Cyrillic too.
    Node->SetAttribute("side", Ansi("ЛЕВО"));
    EXPECT_EQ(Node->GetChoiceAttribute("side", {Ansi("лево")}, -1), 0);

    Node->SetAttribute("side", "up");
    const std::string Expected = Ansi("Неверное значение атрибута \"side\" элемента \"node\".\r\n"
                                      "Допустимые значения:\r\nleft\r\nright");
    EXPECT_EQ(XmlErrorOf([&] { Node->GetChoiceAttribute("side", Allowed, 0); }), Expected);
    EXPECT_EQ(XmlErrorOf([&] { Node->GetRequiredChoiceAttribute("side", Allowed); }), Expected);
    EXPECT_EQ(XmlErrorOf([&] { Node->GetChoiceAttribute("side", {}, 0); }),
              Ansi("Неверное значение атрибута \"side\" элемента \"node\".\r\nДопустимые значения:\r\n"));
    // An absent attribute is reported differently here than by GetRequiredAttribute, so the two
    // messages are not interchangeable.
    EXPECT_EQ(XmlErrorOf([&] { Node->GetRequiredChoiceAttribute("absent", Allowed); }),
              Ansi("Не найден атрибут \"absent\""));
}

TEST_F(XmlOperations, AttributesKeepTheirOrder)
{
    Node->SetAttribute("a", "1");
    Node->SetAttribute("b", "2");
    Node->SetAttribute("c", "3");
    // Overwriting keeps the attribute in its original position instead of moving it to the end.
    Node->SetAttribute("a", "changed");
    ASSERT_EQ(Node->GetAttributeCount(), 3);
    EXPECT_EQ(Node->GetAttributeName(0), "a");
    EXPECT_EQ(Node->GetAttribute("a", ""), "changed");
    Node->RemoveAttribute("a");
    ASSERT_EQ(Node->GetAttributeCount(), 2);
    // Removal closes the gap, so later attributes move down by one and an index held from before
    // no longer fits.
    EXPECT_EQ(Node->GetAttributeName(0), "b");
    EXPECT_EQ(Node->GetAttributeName(1), "c");
    EXPECT_EQ(Node->GetAttributeNameID(1), Doc->GetNameTableObject()->GetNameID("c"));
    Node->RemoveAttribute("absent");
    EXPECT_EQ(Node->GetAttributeCount(), 2);
    Node->SetAttribute("d", "4");
    EXPECT_EQ(Node->GetAttributeName(2), "d");
    Node->RemoveAllAttributes();
    EXPECT_EQ(Node->GetAttributeCount(), 0);
    EXPECT_FALSE(Node->HasAttribute("b"));
}

TEST_F(XmlOperations, VariantAttributeIsCopiedAsItIs)
{
    // The explicit length is needed because the first byte is zero, where a plain string
    // constructor would stop.
    const Variant Bytes = Variant::FromByteArray(std::string("\x00\x01\xFF", 3));
    Node->SetVariantAttribute("v", Bytes);
    EXPECT_EQ(Node->GetAttributeType("v"), varByteArray);
    EXPECT_EQ(Node->GetVariantAttribute("v", Variant()).ByteArrayValue(), Bytes.ByteArrayValue());
    Node->SetVariantAttribute("w", Variant(std::u16string(u"\u0416")));
    // U+0416 reads back as one byte, its Windows-1251 code.
    EXPECT_EQ(Node->GetAttribute("w", ""), "\xC6");
    Node->SetVariantAttribute("n", Variant::Null());
    // A null attribute is present, so the default x is not used. It reads as empty, unlike a null
    // element value with its visible marker.
    EXPECT_EQ(Node->GetAttribute("n", "x"), "");
}

// A failed conversion must leave both the text and its kind as they were, so a caller can catch
// the error and still read the raw value.
TEST_F(XmlOperations, FailedGettersChangeNothing)
{
    Node->SetAttribute("x", "bad");
    EXPECT_THROW(Node->GetIntAttribute("x", 0), EXmlError);
    EXPECT_EQ(Node->GetAttribute("x", ""), "bad");
    EXPECT_EQ(Node->GetAttributeType("x"), varString);
}
