// The nodes a load builds live in a store: they follow the lifetime rules of
// every node (a node whose count falls to 0 goes, its children lose their
// parent link, those still referenced live on), move between documents, take
// edits, and the store goes when nothing outside refers to it any more (the
// name table's count shows it going).
#include <atomic>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "xml/XmlNodes.h"

namespace {

const char* const CText = "<?xml version=\"1.0\"?>\r\n"
                          "<root a=\"a first value long enough to own its text\">"
                          "<item n=\"1\">the text of the first item, longer than a short string</item>"
                          "<item n=\"2\"><deep><deeper k=\"v\">deep text</deeper></deep></item>"
                          "<!-- a comment long enough to own its text -->"
                          "<![CDATA[character data <kept> as it is]]>"
                          "</root>";

// A document loaded from CText as text or in its binary form.
struct TLoader {
    const char* Name;
    std::function<IXmlDocument()> Load;
};

IXmlDocument LoadText()
{
    const IXmlDocument Doc = NewTestDocument();
    Doc->LoadXml(CText);
    return Doc;
}

IXmlDocument LoadBinary()
{
    const std::string Binary = LoadText()->GetBinaryXml();
    const IXmlDocument Doc = NewTestDocument();
    Doc->LoadBinaryXml(Binary);
    return Doc;
}

const std::vector<TLoader>& Loaders()
{
    static const std::vector<TLoader> Rows = {{"text", LoadText}, {"binary", LoadBinary}};
    return Rows;
}

IXmlNode Child(const IXmlNode& Parent, int32_t Index) { return Parent->GetChildNodes()->GetItem(Index); }

// Appends copies of From's children to To, made through the API.
void CopyChildren(const IXmlNode& From, const IXmlNode& To)
{
    const IXmlNodeList Children = From->GetChildNodes();
    for (int32_t I = 0; I < Children->GetCount(); ++I) {
        const IXmlNode Node = Children->GetItem(I);
        IXmlNode Copy;
        switch (Node->GetNodeType()) {
        case ntElement:
            Copy = To->AppendElement(Node->GetNodeName());
            CopyChildren(Node, Copy);
            break;
        case ntText:
            Copy = To->AppendText(Node->GetText());
            break;
        case ntComment:
            Copy = To->AppendComment(std::string(Node->AsComment()->GetData()));
            break;
        case ntCDATASection:
            Copy = To->AppendCDATA(std::string(Node->AsCDATASection()->GetData()));
            break;
        case ntProcessingInstruction:
            Copy = To->AppendProcessingInstruction(Node->GetNodeName(),
                                                   std::string(Node->AsProcessingInstruction()->GetData()));
            break;
        }
        // (The declaration's version is an attribute too.)
        for (int32_t A = 0; A < Node->GetAttributeCount(); ++A)
            Copy->SetAttribute(Node->GetAttributeName(A), Node->GetAttribute(Node->GetAttributeNameID(A)));
    }
}

// The tree of CText built through the API on a document never loaded: its
// nodes are each counted alone, the model the loaded ones must follow.
IXmlDocument BuildThroughTheApi()
{
    const IXmlDocument Doc = NewTestDocument();
    CopyChildren(LoadText(), Doc);
    return Doc;
}

// The loaders and the API-built tree.
const std::vector<TLoader>& EveryKindOfTree()
{
    static const std::vector<TLoader> Rows = {
        {"built", BuildThroughTheApi}, {"text", LoadText}, {"binary", LoadBinary}};
    return Rows;
}

} // namespace

TEST(XmlStore, LoadedNodesOutliveTheirDocumentByTheRuleOfEveryNode)
{
    // The document goes while a deep node, the root's children list and a
    // selection are held: every node nothing refers to goes, children lose
    // the links to parents that went, and what is held lives on whole.
    for (const TLoader& Loader : EveryKindOfTree()) {
        SCOPED_TRACE(Loader.Name);
        IXmlNameTable Table;
        IXmlNode Deeper;
        IXmlNodeList Items, Selection;
        std::string DeeperXml;
        {
            const IXmlDocument Doc = Loader.Load();
            Table = Doc->GetNameTable();
            const IXmlElement Root = Doc->GetDocumentElement();
            Deeper = Child(Child(Child(Root, 1), 0), 0);
            DeeperXml = Deeper->GetXml();
            Items = Root->GetChildNodes();
            Selection = Root->SelectNodes("item");
            // Counts as the rule has them: the list holding it and the handle.
            EXPECT_EQ(Deeper->GetRefCount(), 2);
            EXPECT_EQ(Items->GetRefCount(), 2);
            EXPECT_EQ(Child(Items->GetItem(0), 0)->GetRefCount(), 2);
        }
        // The list held from outside is emptied and has no owner.
        EXPECT_EQ(Items->GetCount(), 0);
        EXPECT_EQ(Items->GetOwnerNode(), nullptr);
        // The selected items outlive their parent, without a parent link,
        // and keep their own children: Deeper is still in the second.
        ASSERT_EQ(Selection->GetCount(), 2);
        for (int32_t I = 0; I < 2; ++I) {
            const IXmlNode Item = Selection->GetItem(I);
            EXPECT_FALSE(Item->GetParentNode());
            EXPECT_EQ(Item->GetAttribute("n", ""), std::to_string(I + 1));
            EXPECT_EQ(Item->GetRefCount(), 2); // the selection and this handle
        }
        EXPECT_EQ(Deeper->GetParentNode()->GetParentNode().Get(), Selection->GetItem(1).Get());
        EXPECT_EQ(Deeper->GetRefCount(), 2);
        // With the selection the items go, and the nodes between them and
        // Deeper, which lives on alone and whole.
        Selection = nullptr;
        EXPECT_EQ(Deeper->GetNodeName(), "deeper");
        EXPECT_FALSE(Deeper->GetParentNode());
        EXPECT_FALSE(Deeper->GetOwnerDocument());
        EXPECT_EQ(Deeper->GetRefCount(), 1);
        EXPECT_EQ(Deeper->GetXml(), DeeperXml);
        EXPECT_EQ(Child(Deeper, 0)->GetParentNode().Get(), Deeper.Get());
        Deeper = nullptr;
        Items = nullptr;
        EXPECT_EQ(Table->GetRefCount(), 1);
    }
}

TEST(XmlStore, ADeepChainWithAHeldLeafGoesWithoutRecursion)
{
    constexpr int Depth = 9000; // near the parser's deepest nesting
    const std::string Text = NestedXml(Depth, "n", "<leaf a=\"1\"/>");
    for (const bool Binary : {false, true}) {
        SCOPED_TRACE(Binary ? "binary" : "text");
        IXmlDocument Doc = NewTestDocument();
        Doc->LoadXml(Text);
        if (Binary) {
            const std::string Data = Doc->GetBinaryXml();
            Doc = NewTestDocument();
            Doc->LoadBinaryXml(Data);
        }
        const IXmlNameTable Table = Doc->GetNameTable();
        IXmlNode Leaf = Doc->GetDocumentElement();
        while (Leaf->HasChildNodes())
            Leaf = Child(Leaf, 0);
        IXmlNode Parent = Leaf->GetParentNode();
        Doc = nullptr;
        // Every level above the leaf's parent went.
        EXPECT_FALSE(Parent->GetParentNode());
        EXPECT_EQ(Leaf->GetParentNode().Get(), Parent.Get());
        EXPECT_EQ(Leaf->GetAttribute("a", ""), "1");
        Leaf = nullptr;
        EXPECT_EQ(Child(Parent, 0)->GetAttribute("a", ""), "1");
        EXPECT_EQ(Table->GetRefCount(), 2); // the store, held by Parent
        Parent = nullptr;
        EXPECT_EQ(Table->GetRefCount(), 1);
    }
}

TEST(XmlStore, TreesHoldingNodesOfEachOtherGoWhenNothingElseHoldsThem)
{
    // Two loaded documents each hold a node of the other, and the first
    // holds a node made on its own that holds one of its loaded nodes: when
    // the handles go, everything goes, whichever document goes first.
    for (const bool FirstGoesFirst : {true, false}) {
        SCOPED_TRACE(FirstGoesFirst ? "first document dropped first" : "second dropped first");
        IXmlDocument First = LoadText();
        IXmlDocument Second = LoadBinary();
        const IXmlNameTable FirstTable = First->GetNameTable(), SecondTable = Second->GetNameTable();
        {
            const IXmlElement FirstRoot = First->GetDocumentElement(), SecondRoot = Second->GetDocumentElement();
            const IXmlNode FromFirst = Child(FirstRoot, 1), FromSecond = Child(SecondRoot, 0);
            FirstRoot->RemoveChild(FromFirst);
            SecondRoot->RemoveChild(FromSecond);
            Child(SecondRoot, 0)->AppendChild(FromFirst);
            Child(FirstRoot, 0)->AppendChild(FromSecond);
            const IXmlElement Own = NewTestDocument()->CreateElement("own");
            const IXmlNode Loaded = Child(FirstRoot, 0);
            FirstRoot->RemoveChild(Loaded);
            Own->AppendChild(Loaded);
            FirstRoot->AppendChild(IXmlNode(Own));
            EXPECT_EQ(Child(Child(Child(FirstRoot, 2), 0), 1)->GetXml(), FromSecond->GetXml());
            EXPECT_EQ(Child(Child(SecondRoot, 0), 1)->GetXml(), FromFirst->GetXml());
        }
        if (FirstGoesFirst) {
            First = nullptr;
            Second = nullptr;
        } else {
            Second = nullptr;
            First = nullptr;
        }
        EXPECT_EQ(FirstTable->GetRefCount(), 1);
        EXPECT_EQ(SecondTable->GetRefCount(), 1);
    }
}

TEST(XmlStore, TheLastHandleFreesTheStore)
{
    for (const TLoader& Loader : Loaders()) {
        SCOPED_TRACE(Loader.Name);
        IXmlDocument Doc = Loader.Load();
        const IXmlNameTable Table = Doc->GetNameTable();
        const int32_t Loaded = Table->GetRefCount(); // the document, the store and this handle
        IXmlNode Text = Child(Child(Doc->GetDocumentElement(), 0), 0);
        Doc = nullptr;
        EXPECT_EQ(Table->GetRefCount(), Loaded - 1);
        EXPECT_EQ(Text->GetText(), "the text of the first item, longer than a short string");
        Text = nullptr;
        EXPECT_EQ(Table->GetRefCount(), 1);
    }
}

TEST(XmlStore, NodesMoveToAnotherDocumentAndBack)
{
    for (const TLoader& Loader : Loaders()) {
        for (const bool DropSourceFirst : {true, false}) {
            SCOPED_TRACE(std::string(Loader.Name) + (DropSourceFirst ? ", source dropped first" : ""));
            IXmlDocument Source = Loader.Load();
            const IXmlNameTable Table = Source->GetNameTable();
            const IXmlDocument Target = NewTestDocument();
            Target->LoadXml("<other><slot/></other>");
            const IXmlElement Slot = Child(Target->GetDocumentElement(), 0)->AsElement();
            IXmlNode Item = Child(Source->GetDocumentElement(), 1);
            const std::string ItemXml = Item->GetXml();

            EXPECT_EQ(Source->GetDocumentElement()->RemoveChild(Item), 1);
            Slot->AppendChild(Item);
            EXPECT_EQ(Item->GetParentNode().Get(), Slot.Get());
            EXPECT_EQ(Source->GetDocumentElement()->GetChildNodes()->GetCount(), 3);
            EXPECT_EQ(Child(Slot, 0)->GetXml(), ItemXml);
            if (DropSourceFirst) {
                Source = nullptr;
                EXPECT_EQ(Item->GetOwnerDocument().Get(), Target.Get());
                EXPECT_EQ(Child(Slot, 0)->GetXml(), ItemXml);
                EXPECT_EQ(Child(Child(Child(Slot, 0), 0), 0)->GetAttribute("k", ""), "v");
                continue;
            }
            // And back, to the end of its first parent.
            {
                const IXmlElement Root = Source->GetDocumentElement();
                EXPECT_EQ(Slot->RemoveChild(Item), 0);
                Root->AppendChild(Item);
                EXPECT_FALSE(Slot->HasChildNodes());
                EXPECT_EQ(Item->GetParentNode().Get(), Root.Get());
                EXPECT_EQ(Child(Root, 3)->GetXml(), ItemXml);
            }
            Item = nullptr;
            Source = nullptr;
            EXPECT_EQ(Table->GetRefCount(), 1);
        }
    }
}

TEST(XmlStore, EditsOfALoadedTreeLastAsLongAsItDoes)
{
    const std::string Long(40, 'x');
    struct TEdit {
        const char* Name;
        std::function<void(const IXmlDocument&, const IXmlElement&)> Apply;
        std::string Expected; // in the root's XML after the edit
    };
    const std::vector<TEdit> Edits = {
        {"attribute", [&](auto&, auto& Root) { Root->SetAttribute("a", Long); }, "a=\"" + Long + "\""},
        {"new attribute", [&](auto&, auto& Root) { Root->SetAttribute("b", Long); }, "b=\"" + Long + "\""},
        {"typed attribute", [](auto&, auto& Root) { Child(Root, 0)->SetIntAttribute("n", 7); }, "n=\"7\""},
        {"removed attribute", [](auto&, auto& Root) { Root->RemoveAttribute("a"); }, "<root>"},
        {"text", [&](auto&, auto& Root) { Child(Root, 0)->SetText(Long); }, ">" + Long + "</item>"},
        {"comment", [&](auto&, auto& Root) { Child(Root, 2)->SetText(Long); }, "<!--" + Long + "-->"},
        {"cdata", [&](auto&, auto& Root) { Child(Root, 0)->AsElement()->SetTextAsCDATA(Long); },
         "<![CDATA[" + Long + "]]>"},
        {"appended element",
         [&](auto&, auto& Root) { Root->AppendElement("added")->SetAttribute("t", Long); },
         "<added t=\"" + Long + "\"/>"},
        {"created element",
         [&](auto& Doc, auto& Root) {
             const IXmlElement Made = Doc->CreateElement("made");
             Made->SetAttribute("t", Long);
             Root->InsertBefore(Made, Child(Root, 0));
         },
         "<made t=\"" + Long + "\"/>"},
        {"replaced child",
         [&](auto& Doc, auto& Root) { Root->ReplaceChild(Doc->CreateTextNode(Long), Child(Root, 1)); }, Long},
        {"edited child beside a node of its own",
         [&](auto&, auto& Root) {
             Child(Root, 0)->SetText(Long);
             Root->AppendChild(IXmlNode(NewTestDocument()->CreateElement("own")));
         },
         "<own/>"},
        {"element value moved into a text child",
         [&](auto&, auto& Root) {
             const IXmlElement Leaf = Root->AppendElement("leaf");
             Leaf->SetValue(Variant(Long));
             Leaf->AppendElement("after");
         },
         "<leaf>" + Long},
    };
    for (const TLoader& Loader : Loaders()) {
        for (const TEdit& Edit : Edits) {
            SCOPED_TRACE(std::string(Loader.Name) + ", " + Edit.Name);
            IXmlDocument Doc = Loader.Load();
            const IXmlNameTable Table = Doc->GetNameTable();
            IXmlElement Root = Doc->GetDocumentElement();
            Edit.Apply(Doc, Root);
            const std::string Xml = Root->GetXml();
            EXPECT_NE(Xml.find(Edit.Expected), std::string::npos) << Xml;
            Doc = nullptr;
            EXPECT_EQ(Root->GetXml(), Xml);
            Root = nullptr;
            EXPECT_EQ(Table->GetRefCount(), 1);
        }
    }
}

TEST(XmlStore, EveryChildRemovedThenReleased)
{
    for (const TLoader& Loader : Loaders()) {
        for (const bool AllAtOnce : {true, false}) {
            SCOPED_TRACE(std::string(Loader.Name) + (AllAtOnce ? ", all at once" : ", one by one"));
            IXmlDocument Doc = Loader.Load();
            const IXmlNameTable Table = Doc->GetNameTable();
            const IXmlElement Root = Doc->GetDocumentElement();
            std::vector<IXmlNode> Removed;
            std::vector<std::string> Xml;
            for (int32_t I = 0; I < 4; ++I) {
                Removed.push_back(Child(Root, I));
                Xml.push_back(Removed.back()->GetXml());
            }
            if (AllAtOnce)
                Root->RemoveAllChildren();
            else
                for (const IXmlNode& Node : Removed)
                    EXPECT_EQ(Root->RemoveChild(Node), 0);
            EXPECT_FALSE(Root->HasChildNodes());
            Doc->RemoveAllChildren();
            Doc = nullptr;
            for (size_t I = 0; I < Removed.size(); ++I) {
                EXPECT_FALSE(Removed[I]->GetParentNode());
                EXPECT_EQ(Removed[I]->GetXml(), Xml[I]);
            }
            Removed.clear();
            EXPECT_EQ(Table->GetRefCount(), 2); // Root
        }
    }
}

TEST(XmlStore, LoadedNodesInsideNodesOfTheirOwn)
{
    // A loaded node held by an element made on its own, which also holds a
    // node of its own: the store goes with the element.
    for (const TLoader& Loader : Loaders()) {
        SCOPED_TRACE(Loader.Name);
        IXmlDocument Doc = Loader.Load();
        const IXmlNameTable Table = Doc->GetNameTable();
        const IXmlDocument Other = NewTestDocument();
        IXmlElement Holder = Other->CreateElement("holder");
        Holder->AppendChild(Child(Doc->GetDocumentElement(), 1));
        Holder->AppendElement("own")->SetAttribute("x", "1");
        Doc = nullptr;
        EXPECT_EQ(Child(Holder, 0)->GetNodeName(), "item");
        EXPECT_EQ(Child(Child(Child(Child(Holder, 0), 0), 0), 0)->GetText(), "deep text");
        EXPECT_EQ(Table->GetRefCount(), 2);
        Holder = nullptr;
        EXPECT_EQ(Table->GetRefCount(), 1);
    }
}

TEST(XmlStore, NodesMadeByALoadedDocumentTakeInItsNodes)
{
    // Elements the document makes after a load, put into the loaded tree with
    // loaded nodes moved into them: nothing holds the tree once the handles go.
    using TMake = std::function<IXmlNode(const IXmlDocument&)>;
    const std::vector<std::pair<const char*, TMake>> Makers = {
        {"CreateElement", [](const IXmlDocument& Doc) { return IXmlNode(Doc->CreateElement("made")); }},
        {"AppendElement", [](const IXmlDocument& Doc) { return IXmlNode(Doc->AppendElement("made")); }},
    };
    for (const TLoader& Loader : Loaders()) {
        for (const auto& [Name, Make] : Makers) {
            SCOPED_TRACE(std::string(Loader.Name) + ", " + Name);
            IXmlDocument Doc = Loader.Load();
            const IXmlNameTable Table = Doc->GetNameTable();
            {
                const IXmlElement Root = Doc->GetDocumentElement();
                const IXmlNode Made = Make(Doc);
                Doc->RemoveChild(Made);
                Root->AppendChild(Made);
                const IXmlNode Item = Child(Root, 0);
                Root->RemoveChild(Item);
                Made->AppendChild(Item);
                EXPECT_EQ(Child(Child(Root, 3), 0).Get(), Item.Get());
                EXPECT_EQ(Item->GetParentNode().Get(), Made.Get());
            }
            Doc = nullptr;
            EXPECT_EQ(Table->GetRefCount(), 1);
        }
    }
}

TEST(XmlStore, DocumentsMadeWithoutALoadMakeNodesOfTheirOwn)
{
    const IXmlDocument Doc = CreateXmlDocument("root");
    EXPECT_EQ(Doc->GetLoadStore(), nullptr);
    EXPECT_EQ(Doc->CreateElement("e")->GetStore(), nullptr);
    Doc->LoadXml("<root/>");
    ASSERT_NE(Doc->GetLoadStore(), nullptr);
    EXPECT_EQ(Doc->GetDocumentElement()->GetStore(), Doc->GetLoadStore());
    EXPECT_EQ(Doc->CreateElement("e")->GetStore(), Doc->GetLoadStore());
    Doc->NewDocument("1.0", "windows-1251", "fresh");
    EXPECT_EQ(Doc->GetLoadStore(), nullptr);
    EXPECT_EQ(Doc->GetDocumentElement()->GetStore(), nullptr);
}

TEST(XmlStore, HandlesAndEditsFromSeveralThreads)
{
    // Threads copy handles to nodes of one loaded tree and edit nodes of
    // their own in it (the edits allocate in the shared store): the store's
    // count comes back, and every edit is there.
    IXmlDocument Doc = NewTestDocument();
    std::string Text = "<root>";
    for (int T = 0; T < 4; ++T)
        Text += "<t n=\"" + std::to_string(T) + "\"/>";
    Doc->LoadXml(Text + "</root>");
    const IXmlNameTable Table = Doc->GetNameTable();
    const IXmlElement Root = Doc->GetDocumentElement();
    const int32_t Before = Root->GetRefCount();
    // Names are interned before (the table takes new names on one thread at a time).
    Table->GetNameID("e");
    Table->GetNameID("v");
    std::vector<std::thread> Threads;
    for (int T = 0; T < 4; ++T)
        Threads.emplace_back([&Root, T] {
            const IXmlNode Own = Child(Root, T);
            for (int I = 0; I < 2000; ++I) {
                IXmlNode Copy = Child(Root, (T + I) % 4);
                const IXmlNode Again = Copy;
                Copy = nullptr;
                if (I % 100 == 0)
                    Own->AppendElement("e")->SetAttribute("v", std::string(20, static_cast<char>('a' + T)));
            }
        });
    for (std::thread& Thread : Threads)
        Thread.join();
    EXPECT_EQ(Root->GetRefCount(), Before);
    for (int T = 0; T < 4; ++T) {
        const IXmlNode Own = Child(Root, T);
        ASSERT_EQ(Own->GetChildNodes()->GetCount(), 20);
        EXPECT_EQ(Child(Own, 19)->GetAttribute("v", ""), std::string(20, static_cast<char>('a' + T)));
    }
    Doc = nullptr;
    EXPECT_EQ(Table->GetRefCount(), 2); // Root
}

TEST(XmlStore, PartsOfALoadedTreeGoOnSeveralThreads)
{
    // Each thread holds one subtree (edited, so that it holds text of its
    // own) of a tree whose document has gone, and drops it while the others
    // drop theirs: the subtrees die in place at once, the last frees the store.
    std::string Text = "<root>";
    for (int T = 0; T < 4; ++T) {
        Text += "<part>";
        for (int I = 0; I < 500; ++I)
            Text += "<leaf n=\"" + std::to_string(I) + "\">text</leaf>";
        Text += "</part>";
    }
    for (int Round = 0; Round < 20; ++Round) {
        IXmlDocument Doc = NewTestDocument();
        Doc->LoadXml(Text + "</root>");
        const IXmlNameTable Table = Doc->GetNameTable();
        std::vector<IXmlNode> Parts;
        for (int T = 0; T < 4; ++T) {
            Parts.push_back(Child(Doc->GetDocumentElement(), T));
            Child(Parts.back(), T)->SetText(std::string(40, 'e'));
        }
        Doc = nullptr;
        std::atomic<int> Ready{0};
        std::vector<std::thread> Threads;
        for (int T = 0; T < 4; ++T)
            Threads.emplace_back([&Parts, &Ready, T] {
                IXmlNode Part = std::move(Parts[T]);
                ++Ready;
                while (Ready.load() < 4) {
                }
                EXPECT_FALSE(Part->GetParentNode());
                Part = nullptr;
            });
        for (std::thread& Thread : Threads)
            Thread.join();
        EXPECT_EQ(Table->GetRefCount(), 1);
    }
}

TEST(XmlStore, ALoadKeepsOnlyNodesThatLaterHoldSomethingOutsideIt)
{
    // A load (declaration, comment, character data, texts, attributes) keeps
    // no node for destruction: the store goes with its blocks alone. The
    // declaration's empty data is its own; an edit then keeps the node.
    for (const TLoader& Loader : Loaders()) {
        SCOPED_TRACE(Loader.Name);
        const IXmlDocument Doc = Loader.Load();
        const IXmlNode Declaration = Child(Doc, 0);
        ASSERT_NE(Declaration->AsProcessingInstruction(), nullptr);
        TXmlStore* Store = Declaration->GetStore();
        ASSERT_NE(Store, nullptr);
        EXPECT_EQ(Store->GetKeptCount(), 0u);
        EXPECT_EQ(Declaration->AsProcessingInstruction()->GetData(), "");
        Declaration->AsProcessingInstruction()->SetData("edited data long enough to own its characters");
        EXPECT_EQ(Store->GetKeptCount(), 1u);
        EXPECT_EQ(Declaration->AsProcessingInstruction()->GetData(), "edited data long enough to own its characters");
    }
}

namespace {

bool IsDocument(const IXmlNode& Node) { return Node->GetNodeType() == ntDocument; }

// The document behind a handle to a node that is one.
IXmlDocument DocumentOf(const IXmlNode& Node) { return static_cast<TXmlDocument*>(Node.Get()); }

// Two worlds driven by the same random edits: one of loaded documents, one of
// documents built through the API. Each holds two documents and pools of
// handles to nodes and lists that correspond place by place.
struct TWorld {
    std::vector<IXmlNode> Nodes;
    std::vector<IXmlNodeList> Lists;
    std::vector<IXmlNameTable> Tables;
    bool Loaded;

    IXmlDocument Make(int Index) const
    {
        if (!Loaded)
            return BuildThroughTheApi();
        return Index == 0 ? LoadText() : LoadBinary();
    }
    // Loads the document again: the same tree as a new load.
    void Reload(const IXmlNode& Node) const
    {
        const IXmlDocument Doc = DocumentOf(Node);
        if (Loaded) {
            Doc->LoadXml(CText);
        } else {
            Doc->RemoveAllChildren();
            CopyChildren(LoadText(), IXmlNode(Doc));
        }
    }
};

// Moves Node out of its parent's children, as a reader of the DOM would.
void TakeOut(const IXmlNode& Node)
{
    if (const IXmlNode Parent = Node->GetParentNode())
        Parent->RemoveChild(Node);
}


// One edit, chosen by Op with the places A, B and the number K; the same in
// both worlds. Returns what an edit that can fail did ("thrown" or "").
std::string Apply(TWorld& W, int Op, size_t A, size_t B, int32_t K)
{
    std::vector<IXmlNode>& N = W.Nodes;
    IXmlNode& X = N[A % N.size()];
    const IXmlNode Y = N[B % N.size()];
    if (!X && Op != 0)
        return {};
    try {
        switch (Op) {
        case 0: // drop a handle
            X = nullptr;
            break;
        case 1: // a child
            if (X->HasChildNodes())
                N.push_back(Child(X, K % X->GetChildNodes()->GetCount()));
            break;
        case 2: // the parent
            N.push_back(X->GetParentNode());
            break;
        case 3: // move X to the end of Y's children
            if (Y && !IsDocument(X)) {
                TakeOut(X);
                Y->AppendChild(X);
            }
            break;
        case 4: // move X before Y's K-th child
        case 5: // X takes the place of Y's K-th child
            if (Y && !IsDocument(X) && Y->HasChildNodes()) {
                const IXmlNode Other = Child(Y, K % Y->GetChildNodes()->GetCount());
                if (Other != X) {
                    TakeOut(X);
                    if (Op == 4)
                        Y->InsertBefore(X, Other);
                    else
                        Y->ReplaceChild(X, Other);
                }
            }
            break;
        case 6:
            X->RemoveAllChildren();
            break;
        case 7:
            if (X->AsElement())
                X->SetText("text set " + std::to_string(K) + std::string(20, 't'));
            break;
        case 8:
            if (X->AsElement())
                X->SetAttribute("a" + std::to_string(K % 3), std::string(K % 40, 'v'));
            break;
        case 9:
            N.push_back(X->AppendElement("added"));
            break;
        case 10:
            W.Lists.push_back(X->GetChildNodes());
            break;
        case 11:
            W.Lists.push_back(X->SelectNodes("item"));
            break;
        case 12:
            if (!W.Lists.empty())
                W.Lists[A % W.Lists.size()] = nullptr;
            break;
        case 13:
            if (IsDocument(X))
                W.Reload(X);
            break;
        case 14:
            if (IsDocument(X))
                N.push_back(DocumentOf(X)->CreateElement("made"));
            break;
        }
    } catch (const EXmlError&) {
        return "thrown";
    }
    return {};
}

// What the user of a node can see of it.
std::string Describe(const IXmlNode& Node)
{
    if (!Node)
        return "none";
    std::string Text = std::to_string(Node->GetNodeType()) + " count " + std::to_string(Node->GetRefCount()) +
                       " " + Node->GetXml();
    if (const IXmlNode Parent = Node->GetParentNode())
        Text += " parent " + Parent->GetXml() + " at " +
                std::to_string(Parent->GetChildNodes()->IndexOf(Node.Get()));
    else
        Text += " no parent";
    Text += Node->GetOwnerDocument() ? " in a document" : " in none";
    return Text;
}

std::string Describe(const IXmlNodeList& List)
{
    if (!List)
        return "none";
    std::string Text = "count " + std::to_string(List->GetRefCount()) +
                       (List->GetOwnerNode() ? " owned:" : " free:");
    for (int32_t I = 0; I < List->GetCount(); ++I)
        Text += " " + List->GetItem(I)->GetXml();
    return Text;
}

} // namespace

TEST(XmlStore, RandomEditsOfLoadedTreesGoAsThoseOfTreesBuiltThroughTheApi)
{
    for (uint32_t Seed = 1; Seed <= 100; ++Seed) {
        SCOPED_TRACE("seed " + std::to_string(Seed));
        TWorld Worlds[2];
        Worlds[0].Loaded = true;
        Worlds[1].Loaded = false;
        for (TWorld& W : Worlds)
            for (int I = 0; I < 2; ++I) {
                const IXmlDocument Doc = W.Make(I);
                W.Tables.push_back(Doc->GetNameTable());
                W.Nodes.push_back(IXmlNode(Doc));
                W.Nodes.push_back(IXmlNode(Doc->GetDocumentElement()));
            }
        std::mt19937 Random(Seed);
        for (int Step = 0; Step < 300; ++Step) {
            const int Op = static_cast<int>(Random() % 15);
            const size_t A = Random(), B = Random();
            const int32_t K = static_cast<int32_t>(Random() % 1000);
            const std::string Outcome = Apply(Worlds[0], Op, A, B, K);
            ASSERT_EQ(Outcome, Apply(Worlds[1], Op, A, B, K)) << "step " << Step << ", edit " << Op;
            ASSERT_EQ(Worlds[0].Nodes.size(), Worlds[1].Nodes.size());
            ASSERT_EQ(Worlds[0].Lists.size(), Worlds[1].Lists.size());
            for (size_t I = 0; I < Worlds[0].Nodes.size(); ++I)
                ASSERT_EQ(Describe(Worlds[0].Nodes[I]), Describe(Worlds[1].Nodes[I]))
                    << "step " << Step << ", edit " << Op << ", node " << I;
            for (size_t I = 0; I < Worlds[0].Lists.size(); ++I)
                ASSERT_EQ(Describe(Worlds[0].Lists[I]), Describe(Worlds[1].Lists[I]))
                    << "step " << Step << ", edit " << Op << ", list " << I;
        }
        // Whatever the edits left, nothing stays once the handles go.
        for (TWorld& W : Worlds) {
            W.Nodes.clear();
            W.Lists.clear();
            for (const IXmlNameTable& Table : W.Tables)
                EXPECT_EQ(Table->GetRefCount(), 1) << (W.Loaded ? "loaded" : "built");
        }
    }
}
