/*
 * Checks the node tree of an XML document: node kinds, child and attribute arrays, parent links,
 * and who keeps whom alive. Handles such as IXmlNode count references, and a parent's child list
 * holds one reference to each child, while the link from child to parent holds none, so a kept
 * node loses its parent when the tree above it dies. Each node also holds a reference to its name
 * table, which lets the lifetime tests use the table's count as a census of living nodes. The
 * tests up to the lifetimes heading cover structure and values; the rest cover release, very deep
 * trees and threads.
 */
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "xml/XmlNodes.h"

TEST(XmlNodeModel, KindsNumbersAndNames)
{
    const IXmlDocument Doc = NewTestDocument();
    struct TRow {
        IXmlNode Node;
        int32_t Type;
        std::string Name;
    };
    const std::vector<TRow> Rows = {
        {Doc, ntDocument, "#document"},
        {Doc->CreateElement("item"), ntElement, "item"},
        {Doc->CreateTextNode("t"), ntText, "#text"},
        {Doc->CreateCDATASection("c"), ntCDATASection, "#cdata-section"},
        {Doc->CreateComment("c"), ntComment, "#comment"},
        {Doc->CreateProcessingInstruction("pi", "data"), ntProcessingInstruction, "pi"},
    };
    for (const TRow& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        EXPECT_EQ(Row.Node->GetNodeType(), Row.Type);
        EXPECT_EQ(Row.Node->GetNodeName(), Row.Name);
        // The name ID comes from the document's table, so kinds without a name of their own share
        // one built-in ID.
        EXPECT_EQ(Row.Node->GetNodeNameID(), Doc->GetNameTableObject()->GetNameID(Row.Name));
        EXPECT_EQ(Row.Node->GetNameTableObject(), Doc->GetNameTableObject());
    }
}

TEST(XmlNodeModel, ConversionsGiveTheNodeOnlyUnderItsOwnKind)
{
    const IXmlDocument Doc = NewTestDocument();
    const IXmlNode Text = Doc->CreateTextNode("t");
    // A conversion to the wrong kind gives an empty handle and does not throw.
    EXPECT_FALSE(Text->AsElement());
    // Comparing the raw pointers shows that a conversion returns the same object, not a copy.
    EXPECT_EQ(Text->AsText().Get(), Text.Get());
    const IXmlNode Element = Doc->CreateElement("e");
    EXPECT_EQ(Element->AsElement().Get(), Element.Get());
    EXPECT_FALSE(Element->AsText());
    EXPECT_FALSE(Element->AsComment());
    const IXmlNode Comment = Doc->CreateComment("c");
    EXPECT_EQ(Comment->AsComment().Get(), Comment.Get());
    EXPECT_FALSE(Comment->AsCDATASection());
    const IXmlNode CData = Doc->CreateCDATASection("c");
    EXPECT_EQ(CData->AsCDATASection().Get(), CData.Get());
    const IXmlNode PI = Doc->CreateProcessingInstruction("p", "");
    EXPECT_EQ(PI->AsProcessingInstruction().Get(), PI.Get());
    EXPECT_FALSE(PI->AsElement());
    EXPECT_FALSE(IXmlNode(Doc)->AsElement());
}

TEST(XmlNodeModel, ChildArraysGrowBy4Then16ThenAQuarter)
{
    EXPECT_EQ(XmlGrowCapacity(0), 4);
    std::vector<int32_t> Capacities;
    // Each pass records the capacity that follows C: steps of 4 up to 12, steps of 16 up to 76,
    // then a quarter rounded down, as in 76 + 19 = 95 and 95 + 23 = 118.
    for (int32_t C = 0; Capacities.size() < 9; C = XmlGrowCapacity(C))
        Capacities.push_back(XmlGrowCapacity(C));
    EXPECT_EQ(Capacities, (std::vector<int32_t>{4, 8, 12, 28, 44, 60, 76, 95, 118}));

    const IXmlDocument Doc = NewTestDocument();
    const IXmlElement Root = Doc->CreateElement("root");
    // The thirteenth child is the first not to fit into 12 places, so the capacity steps to 28.
    for (int I = 0; I < 13; ++I)
        Root->AppendElement("c");
    TXmlNodeList* List = Root->GetExistingChildList();
    ASSERT_NE(List, nullptr);
    EXPECT_EQ(List->GetCount(), 13);
    EXPECT_EQ(List->GetCapacity(), 28);
    Root->RemoveAllChildren();
    EXPECT_EQ(List->GetCount(), 0);
    // Removing the children keeps the array, so filling the list again needs no new growth up to
    // 28.
    EXPECT_EQ(List->GetCapacity(), 28);
}

TEST(XmlNodeModel, AttributeArrayFollowsTheSameGrowth)
{
    const IXmlDocument Doc = NewTestDocument();
    const IXmlElement E = Doc->CreateElement("e");
    // An element without attributes has no room reserved; the first attribute brings 4 places.
    EXPECT_EQ(E->GetAttrCapacity(), 0);
    E->SetAttribute("a0", "v");
    EXPECT_EQ(E->GetAttrCapacity(), 4);
    for (int I = 1; I < 9; ++I)
        E->SetAttribute("a" + std::to_string(I), "v");
    // Nine attributes pass through capacities 4 and 8 and end at 12.
    EXPECT_EQ(E->GetAttrCapacity(), 12);
    E->RemoveAllAttributes();
    EXPECT_EQ(E->GetAttributeCount(), 0);
    EXPECT_EQ(E->GetAttrCapacity(), 12);
}

TEST(XmlNodeModel, AttributeValuesSurviveGrowthAndRemoval)
{
    // Short and long texts and other kinds, through several growth steps.
    const IXmlDocument Doc = NewTestDocument();
    const IXmlElement E = Doc->CreateElement("e");
    // Odd numbers give 40 equal letters, even ones the number as text: 3 gives forty times 'd', 4
    // gives "4". Short and long strings are usually stored differently, so both must survive being
    // moved to a larger array.
    auto ValueOf = [](int I) { return I % 2 ? std::string(40, static_cast<char>('a' + I % 26)) : std::to_string(I); };
    constexpr int Count = 30;
    for (int I = 0; I < Count; ++I) {
        const std::string Name = "a" + std::to_string(I);
        // Numbers 2, 5, 8 and so on are stored as integers, so different kinds of value lie side
        // by side in the array.
        if (I % 3 == 2)
            E->SetIntAttribute(Name, I);
        else
            E->SetAttribute(Name, ValueOf(I));
    }
    // Thirty attributes do not fit into 28 places, and the next step is 44.
    EXPECT_EQ(E->GetAttrCapacity(), 44);
    // One removal at the front and one in the middle make the later attributes move up without
    // losing name or value.
    E->RemoveAttribute("a0");
    E->RemoveAttribute("a15");
    E->SetAttribute("a1", "replaced");
    ASSERT_EQ(E->GetAttributeCount(), Count - 2);
    for (int I = 0; I < Count; ++I) {
        SCOPED_TRACE(I);
        const std::string Name = "a" + std::to_string(I);
        // The removed and replaced attributes must be tested before the rule by remainder, which
        // no longer holds for them.
        if (I == 0 || I == 15)
            EXPECT_FALSE(E->HasAttribute(Name));
        else if (I == 1)
            EXPECT_EQ(E->GetAttribute(Name), "replaced");
        else if (I % 3 == 2)
            EXPECT_EQ(E->GetIntAttribute(Name, -1), I);
        else
            EXPECT_EQ(E->GetAttribute(Name), ValueOf(I));
    }
    // a1 moved to the front when a0 went, and replacing its value did not move it. The 28
    // attributes left have indexes 0 to 27, so Count - 3 is the last.
    EXPECT_EQ(E->GetAttributeName(0), "a1");
    EXPECT_EQ(E->GetAttributeName(Count - 3), "a29");
    E->RemoveAllAttributes();
    // A long string goes into an array that has just been emptied, so the freed places must be fit
    // for use again.
    E->SetAttribute("again", std::string(50, 'x'));
    EXPECT_EQ(E->GetAttributeCount(), 1);
    EXPECT_EQ(E->GetAttribute("again"), std::string(50, 'x'));
}

TEST(XmlNodeModel, AttributeFromAViewIsAStringKeptInItsPlace)
{
    // Only the viewed characters are taken, short and long, and a repeated
    // name replaces the value where it stands.
    const IXmlDocument Doc = NewTestDocument();
    const IXmlElement E = Doc->CreateElement("e");
    // "short" takes positions 0 to 4, the forty letters 6 to 45, and "tail" starts at 47, with a
    // bar before each of the last two.
    const std::string Source = "short|" + std::string(40, 'L') + "|tail";
    const int32_t First = E->GetNameTableObject()->GetNameID("first");
    const int32_t Second = E->GetNameTableObject()->GetNameID("second");
    // The view has no terminating zero after "short"; code that ignored its length would read on
    // into the bar and the letters.
    E->SetAttribute(First, std::string_view(Source).substr(0, 5));
    E->SetAttribute(Second, std::string_view(Source).substr(6, 40));
    E->SetAttribute(First, std::string_view(Source).substr(47));
    ASSERT_EQ(E->GetAttributeCount(), 2);
    // The third call changed the value of the first attribute but left it at index 0.
    EXPECT_EQ(E->GetAttributeNameID(0), First);
    EXPECT_EQ(E->GetAttributeType(First), varString);
    EXPECT_EQ(E->GetAttribute(First), "tail");
    EXPECT_EQ(E->GetAttribute(Second), std::string(40, 'L'));
}

TEST(XmlNodeModel, NodeCannotBecomeItsOwnDescendant)
{
    const IXmlDocument Doc = NewTestDocument();
    const IXmlElement Root = Doc->AppendElement("root");
    const IXmlElement Middle = Root->AppendElement("middle");
    const IXmlElement Leaf = Middle->AppendElement("leaf");
    // The expected text says that a node cannot be inserted into itself or into its own
    // descendant.
    const std::string Expected = Ansi("Узел нельзя вставить в самого себя или в своего потомка");
    EXPECT_EQ(XmlErrorOf([&] { Leaf->AppendChild(Leaf); }), Expected);
    EXPECT_EQ(XmlErrorOf([&] { Leaf->AppendChild(Root); }), Expected);
    // The null reference node means no position is given; the check on ancestors has to apply on
    // this path as well.
    EXPECT_EQ(XmlErrorOf([&] { Leaf->InsertBefore(Middle, nullptr); }), Expected);
    // The refusal must come before the old child is taken out, or Middle would lose Leaf; the
    // count and item checks below would show it.
    EXPECT_EQ(XmlErrorOf([&] { Middle->ReplaceChild(Root, Leaf); }), Expected);
    EXPECT_EQ(XmlErrorOf([&] { Root->AppendChild(Doc); }), Expected);
    // Nothing changed.
    EXPECT_EQ(Leaf->GetChildNodes()->GetCount(), 0);
    ASSERT_EQ(Middle->GetChildNodes()->GetCount(), 1);
    EXPECT_EQ(Middle->GetChildNodes()->GetItem(0).Get(), Leaf.Get());
    EXPECT_EQ(Root->GetParentNode().Get(), Doc.Get());
    // A sibling or a node from elsewhere is taken.
    const IXmlElement Other = Root->AppendElement("other");
    Middle->RemoveChild(Leaf);
    Other->AppendChild(Leaf);
    EXPECT_EQ(Leaf->GetParentNode().Get(), Other.Get());
}

TEST(XmlNodeModel, GetItemOutsideTheListFails)
{
    const IXmlDocument Doc = NewTestDocument();
    const IXmlElement Root = Doc->CreateElement("root");
    const IXmlElement Child = Root->AppendElement("c");
    const IXmlNodeList List = Root->GetChildNodes();
    EXPECT_EQ(List->GetItem(0).Get(), Child.Get());
    // The expected text says that getting a list item failed because the index is out of bounds.
    const std::string Expected = Ansi("Ошибка получения элемента списка: индекс выходит за пределы");
    // With one child, index 1 is the first past the end. Here -1 is an error, although Insert on a
    // child list takes it to mean the end.
    for (const int32_t Index : {-1, 1, 100}) {
        SCOPED_TRACE(Index);
        EXPECT_EQ(XmlErrorOf([&] { List->GetItem(Index); }), Expected);
    }
    EXPECT_EQ(List->GetCount(), 1);
}

TEST(XmlNodeModel, ChildNodesIsALiveView)
{
    const IXmlDocument Doc = NewTestDocument();
    const IXmlElement Root = Doc->CreateElement("root");
    // Taken while the element has no children, so the later count of 2 shows that the list is not
    // a snapshot.
    const IXmlNodeList List = Root->GetChildNodes();
    EXPECT_EQ(List->GetCount(), 0);
    Root->AppendElement("a");
    Root->AppendText("b");
    EXPECT_EQ(List->GetCount(), 2);
    EXPECT_EQ(List.Get(), Root->GetChildNodes().Get());
    EXPECT_EQ(List->GetOwnerNode(), Root.Get());
}

TEST(XmlNodeModel, ElementValueBecomesATextChildOnDemand)
{
    const IXmlDocument Doc = NewTestDocument();
    const IXmlElement E = Doc->CreateElement("e");
    // The value is first kept in the element itself, with its integer type and without a text
    // node.
    E->SetValue(Variant(5));
    EXPECT_EQ(E->GetValueType(), varInteger);
    // This call is what moves the value into a text child, so the type of the stored value had to
    // be checked before it.
    const IXmlNodeList Children = E->GetChildNodes();
    ASSERT_EQ(Children->GetCount(), 1);
    const IXmlNode Text = Children->GetItem(0);
    EXPECT_EQ(Text->GetNodeType(), ntText);
    EXPECT_EQ(Text->GetValueType(), varInteger);
    EXPECT_EQ(Text->GetValue().ToInt32(), 5);
    // The value now lives in the child, which kept the integer type; the element's own value is
    // empty and its type reads as a string.
    EXPECT_TRUE(E->GetOwnValue().IsEmpty());
    EXPECT_EQ(E->GetValueType(), varString);
    EXPECT_EQ(E->GetText(), "5");

    const IXmlElement N = Doc->CreateElement("n");
    // A null value gives no text child and stays in the element even after the children are asked
    // for.
    N->SetValue(Variant::Null());
    EXPECT_EQ(N->GetChildNodes()->GetCount(), 0);
    EXPECT_TRUE(N->GetOwnValue().IsNull());
}

TEST(XmlNodeModel, ParentLinksFollowOwnedLists)
{
    const IXmlDocument Doc = NewTestDocument();
    const IXmlElement Root = Doc->CreateElement("root");
    EXPECT_FALSE(Root->GetParentNode());
    Doc->AppendChild(Root);
    EXPECT_EQ(Root->GetParentNode().Get(), Doc.Get());
    EXPECT_EQ(Doc->GetDocumentElement().Get(), Root.Get());

    // A list without owner leaves parent links alone.
    const IXmlNodeList Selection = Doc->SelectNodes("root");
    EXPECT_EQ(Selection->GetOwnerNode(), nullptr);
    EXPECT_EQ(Root->GetParentNode().Get(), Doc.Get());
    // Clearing the selection drops its references only. Resetting parent links here would cut Root
    // off from a document that still contains it.
    Selection->Clear();
    EXPECT_EQ(Root->GetParentNode().Get(), Doc.Get());

    EXPECT_EQ(Doc->RemoveChild(Root), 0);
    EXPECT_FALSE(Root->GetParentNode());
}

TEST(XmlNodeModel, ListOperationsKeepCountsAndLinks)
{
    const IXmlDocument Doc = NewTestDocument();
    const IXmlElement Root = Doc->CreateElement("root");
    TXmlNodeList* List = Root->GetChildList();
    const IXmlElement A = Doc->CreateElement("a"), B = Doc->CreateElement("b"), C = Doc->CreateElement("c");
    // Position -1 appends, so the list is A, C, and inserting B at 1 makes it A, B, C.
    List->Insert(A.Get(), -1);
    List->Insert(C.Get(), -1);
    List->Insert(B.Get(), 1);
    ASSERT_EQ(List->GetCount(), 3);
    EXPECT_EQ(List->Item(1), B.Get());
    // One reference is the handle B, the other is the list's.
    EXPECT_EQ(B->GetRefCount(), 2);
    EXPECT_EQ(List->IndexOf(C.Get()), 2);
    EXPECT_EQ(List->Remove(A.Get()), 0);
    // A second removal finds nothing, gives -1, and takes no further reference away, as the count
    // of 1 below shows.
    EXPECT_EQ(List->Remove(A.Get()), -1);
    EXPECT_FALSE(A->GetParentNode());
    EXPECT_EQ(A->GetRefCount(), 1);
    // The list is B, C at this point. A takes the place of B, which must lose both its parent link
    // and the list's reference.
    List->SetItem(0, A.Get());
    EXPECT_EQ(List->Item(0), A.Get());
    EXPECT_FALSE(B->GetParentNode());
    EXPECT_EQ(B->GetRefCount(), 1);
    EXPECT_EQ(A->GetParentNode().Get(), Root.Get());
    List->SetItem(0, A.Get()); // the same node: nothing changes
    EXPECT_EQ(A->GetRefCount(), 2);
    // The list is A, C, so index 1 drops C and leaves A.
    List->Delete(1);
    EXPECT_FALSE(C->GetParentNode());
    EXPECT_EQ(List->GetCount(), 1);
}

TEST(XmlNodeModel, OwnerDocument)
{
    const IXmlDocument Doc = NewTestDocument();
    EXPECT_EQ(Doc->GetOwnerDocument().Get(), Doc.Get());
    const IXmlElement Root = Doc->AppendElement("root");
    const IXmlElement Leaf = Root->AppendElement("a")->AppendElement("b");
    EXPECT_EQ(Leaf->GetOwnerDocument().Get(), Doc.Get());
    const IXmlElement Detached = Doc->CreateElement("d");
    const IXmlElement Inside = Detached->AppendElement("x");
    // The owner is found only for nodes standing under a document: Doc created this element, but
    // it was never attached.
    EXPECT_FALSE(Inside->GetOwnerDocument());
    EXPECT_FALSE(Detached->GetOwnerDocument());
}

TEST(XmlNodeModel, KeepWhitespaceStartsFromTheDefault)
{
    EXPECT_FALSE(DefaultKeepWhitespace);
    const IXmlDocument Doc = NewTestDocument();
    EXPECT_FALSE(Doc->GetKeepWhitespace());
    Doc->SetKeepWhitespace(true);
    EXPECT_TRUE(Doc->GetKeepWhitespace());
    // Made without a name table, a document falls back on the shared default one.
    const IXmlDocument OnDefaultTable(new TXmlDocument());
    EXPECT_EQ(OnDefaultTable->GetNameTableObject(), DefaultNameTable());
}

// --- lifetimes ---------------------------------------------------------------

TEST(XmlNodeLifetime, HandlesCountReferences)
{
    const IXmlDocument Doc = NewTestDocument();
    const IXmlElement E = Doc->CreateElement("e");
    EXPECT_EQ(E->GetRefCount(), 1);
    {
        IXmlNode Copy = E;
        EXPECT_EQ(E->GetRefCount(), 2);
        // A move hands the reference over, so the count stays at 2, for E and Moved, and the
        // source is left empty.
        const IXmlNode Moved = std::move(Copy);
        EXPECT_EQ(E->GetRefCount(), 2);
        EXPECT_FALSE(Copy);
    }
    EXPECT_EQ(E->GetRefCount(), 1);
    Doc->AppendChild(E);
    EXPECT_EQ(E->GetRefCount(), 2);
    // An appended element: the list's reference and the returned handle.
    {
        const IXmlElement Child = E->AppendElement("child");
        EXPECT_EQ(Child->GetRefCount(), 2);
        EXPECT_EQ(Child->GetParentNode().Get(), E.Get());
    }
    // The returned handle has ended and only the list's reference is left. Item gives a plain
    // pointer, so looking does not change the count.
    EXPECT_EQ(E->GetExistingChildList()->Item(0)->GetRefCount(), 1);
    // Every node holds its name table.
    const int32_t TableRefs = Doc->GetNameTableObject()->GetRefCount();
    {
        // A node that is created and dropped must take exactly one reference to the table and give
        // it back.
        const IXmlElement More = Doc->CreateElement("m");
        EXPECT_EQ(Doc->GetNameTableObject()->GetRefCount(), TableRefs + 1);
    }
    EXPECT_EQ(Doc->GetNameTableObject()->GetRefCount(), TableRefs);
}

TEST(XmlNodeLifetime, NodesOutliveTheirDocument)
{
    // Declared outside the block so that these handles outlive the document and the root.
    IXmlElement Kept;
    IXmlText KeptText;
    IXmlNodeList KeptList;
    IXmlNameTable Table;
    {
        IXmlDocument Doc = NewTestDocument();
        Table = Doc->GetNameTable();
        const IXmlElement Root = Doc->AppendElement("root");
        Kept = Root->AppendElement("kept");
        Kept->SetAttribute("a", "1");
        KeptText = Kept->AppendText("text");
        // Holds the list of children, not the root that owns it.
        KeptList = Root->GetChildNodes();
        Root->AppendElement("gone");
    }
    // The document and root are gone; what is still referenced lives on
    // without a parent, and a children list held from outside is emptied.
    EXPECT_FALSE(Kept->GetParentNode());
    EXPECT_FALSE(Kept->GetOwnerDocument());
    EXPECT_EQ(Kept->GetNodeName(), "kept");
    EXPECT_EQ(Kept->GetAttribute("a", ""), "1");
    EXPECT_EQ(KeptText->GetParentNode().Get(), Kept.Get());
    EXPECT_EQ(Kept->GetText(), "text");
    // The list is emptied although Kept itself is still alive, because the root that owned the
    // list has gone.
    EXPECT_EQ(KeptList->GetCount(), 0);
    // The list does not keep its owner alive, so the pointer to it must be cleared or it would
    // dangle.
    EXPECT_EQ(KeptList->GetOwnerNode(), nullptr);
    // Only the outside handle is left: the list gave its reference back, and the text's link to
    // its parent does not count.
    EXPECT_EQ(Kept->GetRefCount(), 1);
    Table = nullptr; // the nodes still hold it
    EXPECT_EQ(Kept->GetNameTableObject()->GetName(Kept->GetNodeNameID()), "kept");
}

TEST(XmlNodeLifetime, SelectionsOutliveTheParentsOfTheirNodes)
{
    IXmlNodeList Selection;
    {
        const IXmlDocument Doc = NewTestDocument();
        const IXmlElement Root = Doc->AppendElement("config");
        for (int I = 0; I < 3; ++I)
            Root->AppendElement("recent")->SetIntAttribute("n", I);
        // The selection holds its own references to the items, which is all that keeps them alive
        // once the block ends.
        Selection = Root->SelectNodes("recent");
    }
    ASSERT_EQ(Selection->GetCount(), 3);
    for (int32_t I = 0; I < 3; ++I) {
        const IXmlNode Item = Selection->GetItem(I);
        EXPECT_FALSE(Item->GetParentNode());
        EXPECT_EQ(Item->GetIntAttribute("n", -1), I);
    }
}

TEST(XmlNodeLifetime, DeepChainIsDestroyedWithoutRecursion)
{
    // Deep enough to overflow the stack if destruction recursed per level.
    constexpr int Depth = 1000000;
    IXmlDocument Doc = NewTestDocument();
    const IXmlNameTable Table = Doc->GetNameTable();
    IXmlElement Leaf;
    {
        // A plain pointer walks down the chain, so no handle besides Leaf adds a reference or
        // keeps a level alive later.
        TXmlNode* Node = Doc.Get();
        // The ID is looked up once, so the million steps need no search by name.
        const int32_t NameID = Table->GetNameID("n");
        for (int I = 0; I < Depth; ++I)
            Node = Node->AppendElement(NameID).Get(); // kept alive by its parent
        Leaf = Node->AsElement();
        Leaf->SetAttribute("leaf", "1");
    }
    EXPECT_EQ(Table->GetRefCount(), Depth + 2); // every node, the document and this handle
    // This was the only reference to the document, so the whole chain is released within this one
    // statement.
    Doc = nullptr;
    // Every level is gone but the leaf, which lives on without a parent.
    EXPECT_EQ(Table->GetRefCount(), 2);
    EXPECT_FALSE(Leaf->GetParentNode());
    EXPECT_EQ(Leaf->GetAttribute("leaf", ""), "1");
}

TEST(XmlNodeLifetime, DeepChainOfDetachedElementsIsDestroyed)
{
    // The same for a tree that never had a document, freed from its top.
    constexpr int Depth = 1000000;
    const IXmlDocument Doc = NewTestDocument();
    // Not const, because the test frees the chain by clearing this handle.
    IXmlElement Top = Doc->CreateElement("top");
    TXmlNode* Node = Top.Get();
    for (int I = 0; I < Depth; ++I)
        Node = Node->AppendElement("n").Get();
    // Counted while the chain is alive; the document remains throughout, so its own reference
    // cancels out.
    const int32_t Before = Doc->GetNameTableObject()->GetRefCount();
    Top = nullptr;
    // The Depth elements named "n" and the top one each gave back one reference.
    EXPECT_EQ(Doc->GetNameTableObject()->GetRefCount(), Before - Depth - 1);
}

TEST(XmlNodeLifetime, CountsChangeSafelyFromSeveralThreads)
{
    const IXmlDocument Doc = NewTestDocument();
    const IXmlElement Shared = Doc->AppendElement("shared");
    std::vector<std::thread> Threads;
    // Four threads take two references in each of 20000 rounds, 160000 in all, so a count that is
    // not changed atomically is likely to end wrong. Shared is captured by reference, so starting
    // a thread takes none.
    for (int T = 0; T < 4; ++T)
        Threads.emplace_back([&Shared] {
            for (int I = 0; I < 20000; ++I) {
                IXmlNode Copy = Shared;
                const IXmlNode Again = Copy;
                // Releases the first copy while the second still lives, so ups and downs from the
                // threads interleave more.
                Copy = nullptr;
            }
        });
    for (std::thread& Thread : Threads)
        Thread.join();
    // Back to the handle Shared and the document's list of children.
    EXPECT_EQ(Shared->GetRefCount(), 2);
}

TEST(XmlNodeLifetime, TreesBuiltOnOneThreadAreFreedOnAnotherAcrossThreadEnds)
{
    // Trees built on some threads and freed on another, while those threads
    // end: the memory freed must serve later trees intact.
    for (int Round = 0; Round < 20; ++Round) {
        // Each builder fills its own slot, so no lock is needed; the vector must not change size
        // while they run.
        std::vector<IXmlDocument> Built(3);
        std::vector<std::thread> Builders;
        // Doc is captured by reference so that the tree lands in the vector, and Round by value.
        for (IXmlDocument& Doc : Built)
            Builders.emplace_back([&Doc, Round] {
                Doc = NewTestDocument();
                const IXmlElement Root = Doc->AppendElement("root");
                for (int I = 0; I < 2000; ++I) {
                    const IXmlElement Item = Root->AppendElement("item");
                    Item->SetAttribute("n", std::to_string(I));
                    Item->SetText("text " + std::to_string(Round));
                }
            });
        for (std::thread& Thread : Builders)
            Thread.join();
        // The builders have ended and their local handles are gone, so clearing the vector drops
        // the last references and frees the three trees on this thread.
        std::thread Freer([&Built] { Built.clear(); });
        Freer.join();

        // Built on the main thread after the freeing thread has ended. With 3000 items it is
        // larger than any one of the freed trees, and damaged memory could show in its count or
        // its last value.
        const IXmlDocument Doc = NewTestDocument();
        const IXmlElement Root = Doc->AppendElement("root");
        for (int I = 0; I < 3000; ++I)
            Root->AppendElement("again")->SetAttribute("i", std::to_string(I));
        ASSERT_EQ(Root->GetChildNodes()->GetCount(), 3000);
        EXPECT_EQ(Root->GetChildNodes()->GetItem(2999)->AsElement()->GetAttribute("i", ""), "2999");
    }
}

TEST(XmlNodeLifetime, WideTreeIsDestroyed)
{
    IXmlDocument Doc = NewTestDocument();
    const IXmlElement Root = Doc->AppendElement("root");
    for (int I = 0; I < 10000; ++I)
        Root->AppendElement("c")->AppendElement("d")->SetAttribute("x", "y");
    // The document goes, but Root is still held, so only the link between them is cut and the
    // 10000 children must remain. The wide tree itself is freed when Root goes out of scope at the
    // end of the test.
    Doc = nullptr;
    EXPECT_FALSE(Root->GetParentNode());
    EXPECT_EQ(Root->GetChildNodes()->GetCount(), 10000);
}
