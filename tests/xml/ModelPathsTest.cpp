/*
 * Checks which strings count as XML names and how an element finds children and reads or writes
 * values through such names. The fixture gives the path tests a document with a "config" root, and
 * each builds the children it needs under it. A path is a child's name, "@" plus an attribute's
 * name, or, for the value methods, an empty string for the element itself. Refusals are compared
 * by error text, and the name table's count shows whether a refused path left a name behind.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "xml/XmlChars.h"

namespace {

class XmlPaths : public ::testing::Test {
protected:
    // Doc must stay declared before Root: members are initialised in this order, and Root is made
    // from Doc. GoogleTest builds a new fixture for each test, so edits don't carry over.
    IXmlDocument Doc = NewTestDocument();
    IXmlElement Root = Doc->AppendElement("config");
    const std::string SUnsupported = Ansi("Ансаппортед ИксПуть экспрешшэн");
};

} // namespace

TEST(XmlNames, IsXmlName)
{
    struct TRow {
        std::string Text;
        bool Name;
    };
    // Dots, hyphens and digits pass inside a name but not at its start: "my-name" is a name, "-a"
    // and "2nd" are not. A colon likewise passes in "ns:item" but not in ":a".
    const std::vector<TRow> Rows = {
        {"file.txt", true}, {"my-name", true}, {"ns:item", true}, {"_x", true}, {Ansi("имя1"), true},
        {"a", true},        {"", false},       {"2nd", false},    {"a/b", false}, {"//a", false},
        {"*", false},       {"a[1]", false},   {".", false},      {"a b", false}, {"-a", false},
        {":a", false},      {"@a", false},
    };
    for (const TRow& Row : Rows) {
        SCOPED_TRACE(Row.Text);
        EXPECT_EQ(IsXmlName(Row.Text), Row.Name);
    }
}

TEST_F(XmlPaths, SelectNodesIsASnapshotInDocumentOrder)
{
    std::vector<IXmlElement> Recent;
    Recent.push_back(Root->AppendElement("recent"));
    Root->AppendElement("placement");
    Recent.push_back(Root->AppendElement("recent"));
    Recent.push_back(Root->AppendElement("recent"));
    const IXmlNodeList List = Root->SelectNodes("recent");
    // Stops the test here on a wrong count, as the loop below reads items 0 to 2.
    ASSERT_EQ(List->GetCount(), 3);
    for (int32_t I = 0; I < 3; ++I)
        EXPECT_EQ(List->GetItem(I).Get(), Recent[static_cast<size_t>(I)].Get());
    Root->RemoveChild(Recent[1]);
    // This check tells a snapshot from a live list. A live list would go 3, 2, 3 over the removal
    // and the append, so the count after the append alone would prove nothing.
    EXPECT_EQ(List->GetCount(), 3);
    Root->AppendElement("recent");
    EXPECT_EQ(List->GetCount(), 3);
    // A new selection sees both edits: 3 - 1 + 1 = 3.
    EXPECT_EQ(Root->SelectNodes("recent")->GetCount(), 3);
}

TEST_F(XmlPaths, SelectNodesOfAnAbsentNameIsAnEmptyList)
{
    const IXmlNodeList List = Root->SelectNodes("nothing");
    ASSERT_TRUE(List);
    EXPECT_EQ(List->GetCount(), 0);
}

TEST_F(XmlPaths, OnlyChildElementsMatchExactly)
{
    // Nodes of other kinds never match, even under their own node names.
    Root->AppendText("t");
    Root->AppendComment("c");
    Root->AppendProcessingInstruction("pi", "d");
    EXPECT_EQ(Root->SelectNodes("pi")->GetCount(), 0);
    EXPECT_FALSE(Root->SelectSingleNode("pi"));
    // Only direct children, and letter case counts.
    Root->AppendElement("outer")->AppendElement("inner");
    EXPECT_FALSE(Root->SelectSingleNode("inner"));
    EXPECT_FALSE(Root->SelectSingleNode("Outer"));
    EXPECT_TRUE(Root->SelectSingleNode("outer"));
}

TEST_F(XmlPaths, SelectSingleNodeGivesTheFirstOrNone)
{
    EXPECT_FALSE(Root->SelectSingleNode("placement"));
    const IXmlElement First = Root->AppendElement("placement");
    Root->AppendElement("placement");
    // Compares node identity, since two equal "placement" siblings would look alike by content.
    EXPECT_EQ(Root->SelectSingleNode("placement").Get(), First.Get());
}

TEST_F(XmlPaths, PathsThatAreNoNamesAreRefusedBeforeInterning)
{
    TXmlNameTable* Table = Doc->GetNameTableObject();
    const int32_t Names = Table->GetNameCount();
    for (const char* Path : {"", "2nd", "a/b", "//a", "*", "a[1]", ".", "a b"}) {
        SCOPED_TRACE(Path);
        EXPECT_EQ(XmlErrorOf([&] { Root->SelectNodes(Path); }), SUnsupported);
        EXPECT_EQ(XmlErrorOf([&] { Root->SelectSingleNode(Path); }), SUnsupported);
    }
    // The empty path is left out here because the value methods accept it as the element itself.
    for (const char* Path : {"2nd", "a/b"}) {
        SCOPED_TRACE(Path);
        EXPECT_EQ(XmlErrorOf([&] { Root->GetPathValue(Path); }), SUnsupported);
        EXPECT_EQ(XmlErrorOf([&] { Root->SetPathValue(Path, Variant(1)); }), SUnsupported);
    }
    EXPECT_EQ(Table->GetNameCount(), Names);
    // SetPathValue creates a child that is absent, so this shows that it refuses the path before
    // adding anything.
    EXPECT_EQ(Root->GetChildNodes()->GetCount(), 0);
    for (const char* Path : {"file.txt", "my-name", "ns:item"})
        EXPECT_EQ(Root->SelectNodes(Path)->GetCount(), 0) << Path;
}

TEST_F(XmlPaths, SelectionTurnsAValueIntoATextChild)
{
    const IXmlElement E = Root->AppendElement("e");
    E->SetValue(Variant(3));
    // Even a selection that matches nothing moves the typed value 3 into a text node, so
    // GetValueType can't be relied on afterwards.
    EXPECT_EQ(E->SelectNodes("x")->GetCount(), 0);
    ASSERT_EQ(E->GetChildNodes()->GetCount(), 1);
    EXPECT_EQ(E->GetChildNodes()->GetItem(0)->GetNodeType(), ntText);
}

TEST_F(XmlPaths, FindChildElementByAttributeValue)
{
    const IXmlElement A = Root->AppendElement("file");
    A->SetAttribute("name", "rfc1.txt");
    const IXmlElement B = Root->AppendElement("file");
    B->SetAttribute("name", "RFC2.txt");
    const IXmlElement C = Root->AppendElement("file");
    C->SetAttribute("name", "rfc2.txt");
    Root->AppendElement("other")->SetAttribute("name", "x");
    // B comes first and differs only in letter case, so reaching C shows that values are compared
    // exactly.
    EXPECT_EQ(Root->FindChildElement("file", "name", Variant("rfc2.txt")).Get(), C.Get());
    EXPECT_EQ(Root->FindChildElement("file", "name", Variant("RFC2.txt")).Get(), B.Get());
    // The value "x" does exist, but on an "other" element: element name, attribute name and value
    // must all match.
    EXPECT_FALSE(Root->FindChildElement("file", "name", Variant("x")));
    EXPECT_FALSE(Root->FindChildElement("file", "size", Variant("rfc1.txt")));
}

TEST_F(XmlPaths, FindChildElementPassesOverValuesThatCannotBeCompared)
{
    const IXmlElement Text = Root->AppendElement("item");
    // Stands first, so every search below meets "abc" before its match; a value that can't be
    // compared with 42 must not end the search or throw.
    Text->SetAttribute("n", "abc");
    const IXmlElement Number = Root->AppendElement("item");
    Number->SetAttribute("n", "42");
    const IXmlElement Typed = Root->AppendElement("item");
    Typed->SetIntAttribute("n", 7);
    EXPECT_EQ(Root->FindChildElement("item", "n", Variant(42)).Get(), Number.Get());
    EXPECT_EQ(Root->FindChildElement("item", "n", Variant(7)).Get(), Typed.Get());
    // Matching works across types both ways: the text "42" is found by the integer 42, and the
    // integer 7 by the text "7".
    EXPECT_EQ(Root->FindChildElement("item", "n", Variant("7")).Get(), Typed.Get());
    EXPECT_FALSE(Root->FindChildElement("item", "n", Variant(1)));
    EXPECT_FALSE(Root->FindChildElement("item", "n", Variant()));
}

TEST_F(XmlPaths, FindChildElementWithEmptyAndNullValues)
{
    const IXmlElement E = Root->AppendElement("item");
    E->SetVariantAttribute("v", Variant());
    const IXmlElement N = Root->AppendElement("item");
    N->SetVariantAttribute("v", Variant::Null());
    EXPECT_EQ(Root->FindChildElement("item", "v", Variant()).Get(), E.Get());
    // E stands before N, so finding N shows that a null value doesn't match an empty one.
    EXPECT_EQ(Root->FindChildElement("item", "v", Variant::Null()).Get(), N.Get());
}

TEST_F(XmlPaths, FindChildElementDoesNotCreateTheChildrenList)
{
    const IXmlElement E = Doc->CreateElement("e");
    E->SetValue(Variant(1));
    EXPECT_FALSE(E->FindChildElement("x", "y", Variant(1)));
    // Unlike SelectNodes, this search leaves the value typed and makes no child list.
    EXPECT_EQ(E->GetExistingChildList(), nullptr);
    EXPECT_EQ(E->GetValueType(), varInteger);
}

TEST_F(XmlPaths, GetPathValue)
{
    Root->SetIntAttribute("n", 5);
    Root->AppendElement("child")->SetValue(Variant(2.5));
    EXPECT_EQ(Root->GetPathValue("@n").VarType(), varInteger);
    // An absent attribute or child reads as an empty string, not as an empty Variant, so the type
    // is checked as well as the text.
    const Variant Absent = Root->GetPathValue("@missing");
    EXPECT_EQ(Absent.VarType(), varString);
    EXPECT_EQ(Absent.StringValue(), "");
    EXPECT_EQ(Root->GetPathValue("child").ToDouble(), 2.5);
    const Variant NoChild = Root->GetPathValue("nochild");
    EXPECT_EQ(NoChild.VarType(), varString);
    EXPECT_EQ(NoChild.StringValue(), "");
    const IXmlElement Leaf = Doc->CreateElement("leaf");
    Leaf->SetValue(Variant(9));
    EXPECT_EQ(Leaf->GetPathValue("").VarType(), varInteger);
}

TEST_F(XmlPaths, SetPathValue)
{
    Root->SetPathValue("placement", Variant(1));
    ASSERT_EQ(Root->SelectNodes("placement")->GetCount(), 1);
    EXPECT_EQ(Root->SelectSingleNode("placement")->GetValueType(), varInteger);
    // The second write reuses the child made by the first, hence the count stays 1 while the
    // integer gives way to text.
    Root->SetPathValue("placement", Variant("two"));
    EXPECT_EQ(Root->SelectNodes("placement")->GetCount(), 1);
    EXPECT_EQ(Root->SelectSingleNode("placement")->GetText(), "two");
    Root->SetPathValue("@split", Variant("H"));
    EXPECT_EQ(Root->GetAttribute("split", ""), "H");
    const IXmlElement Leaf = Doc->CreateElement("leaf");
    Leaf->SetPathValue("", Variant(true));
    EXPECT_EQ(Leaf->GetValueType(), varBoolean);
}

TEST_F(XmlPaths, SetPathValueRefusesAttributesWithoutAName)
{
    // An attribute whose name is no XML name could not be written out.
    TXmlNameTable* Table = Doc->GetNameTableObject();
    const int32_t Names = Table->GetNameCount();
    // What follows the first "@" must be a name by itself: here it is "", "a b", "1a" and "@a".
    for (const char* Path : {"@", "@a b", "@1a", "@@a"}) {
        SCOPED_TRACE(Path);
        EXPECT_EQ(XmlErrorOf([&] { Root->SetPathValue(Path, Variant(1)); }), SUnsupported);
    }
    EXPECT_EQ(Root->GetAttributeCount(), 0);
    EXPECT_EQ(Table->GetNameCount(), Names);
    // Reading such a path finds no attribute.
    EXPECT_EQ(Root->GetPathValue("@").VarType(), varString);
    EXPECT_EQ(Root->GetPathValue("@").StringValue(), "");
}
