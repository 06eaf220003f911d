// Values, the name table and the node tree in the binary form.
#include <string>
#include <utility>
#include <vector>

#include "xml/BinXml.h"
#include "xml/XmlNodes.h"
#include "xml/XmlParser.h"

const char* const SBinXmlNestingError =
    "\xCF\xF0\xE5\xE2\xFB\xF8\xE5\xED\xE0 \xE4\xEE\xEF\xF3\xF1\xF2\xE8\xEC\xE0\xFF "
    "\xE3\xEB\xF3\xE1\xE8\xED\xE0 \xE2\xEB\xEE\xE6\xE5\xED\xED\xEE\xF1\xF2\xE8 "
    "\xFD\xEB\xE5\xEC\xE5\xED\xF2\xEE\xE2";

namespace {

// Bytes of the smallest record: a type byte and one byte of fields (a text
// node's empty value, an empty CDATA section or comment).
constexpr size_t CMinNodeRecordBytes = 2;
// A name id and the one-byte code of an empty value.
constexpr size_t CMinAttributeBytes = 2;
// A bucket record: its index, its length and one id.
constexpr size_t CMinBucketRecordBytes = 1 + 1 + 4;

// Writes a subtree with an explicit stack of the children lists being written.
class TTreeWriter {
public:
    explicit TTreeWriter(TBinXmlWriter& Writer) : FWriter(Writer) {}

    void Body(const TXmlNode& Node)
    {
        const int32_t AttrCount = Node.GetAttributeCount();
        FWriter.WritePacked(AttrCount);
        for (int32_t I = 0; I < AttrCount; ++I) {
            const TXmlAttrData& Attr = Node.GetAttr(I);
            FWriter.WritePacked(Attr.NameID);
            FWriter.WriteValue(Attr.Value);
        }
        const TXmlNodeList* Children = Node.GetExistingChildList();
        const int32_t ChildCount = Children ? Children->GetCount() : 0;
        FWriter.WritePacked(ChildCount);
        if (ChildCount > 0)
            FStack.push_back({Children, 0});
    }

    void Records(const TXmlNodeList& List)
    {
        if (List.GetCount() > 0)
            FStack.push_back({&List, 0});
        Run();
    }

    void Run()
    {
        static const Variant Empty;
        while (!FStack.empty()) {
            TFrame& Frame = FStack.back();
            if (Frame.Index == Frame.List->GetCount()) {
                FStack.pop_back();
                continue;
            }
            const TXmlNode* Node = Frame.List->Item(Frame.Index++);
            switch (Node->GetNodeType()) {
            case ntElement: {
                const auto* Element = static_cast<const TXmlElement*>(Node);
                FWriter.WriteByte(ntElement);
                FWriter.WritePacked(Element->GetNodeNameID());
                FWriter.WriteValue(Element->HasChildNodes() ? Empty : Element->GetOwnValue());
                Body(*Element);
                break;
            }
            case ntText:
                FWriter.WriteByte(ntText);
                FWriter.WriteValue(static_cast<const TXmlText*>(Node)->GetValueRef());
                break;
            case ntCDATASection:
            case ntComment:
                FWriter.WriteByte(static_cast<uint8_t>(Node->GetNodeType()));
                FWriter.WriteNodeString(static_cast<const TXmlCharacterData*>(Node)->GetData());
                break;
            case ntProcessingInstruction: {
                const auto* Instruction = static_cast<const TXmlProcessingInstruction*>(Node);
                FWriter.WriteByte(ntProcessingInstruction);
                FWriter.WritePacked(Instruction->GetTargetID());
                FWriter.WriteNodeString(Instruction->GetData());
                Body(*Instruction);
                break;
            }
            default:
                RaiseBinXmlError(SBinXmlWriteNodeTypeError);
            }
        }
    }

private:
    struct TFrame {
        const TXmlNodeList* List;
        int32_t Index;
    };

    TBinXmlWriter& FWriter;
    std::vector<TFrame> FStack;
};

// Reads a subtree with an explicit stack of the children lists being read,
// handing what it reads to a sink: the document's nodes (TNodeSink) or a
// handler's calls (THandlerSink). The stack holds one list per open element
// or instruction, and the body's own list, so its size is the nesting level
// of the record being read. Every count is checked against the bytes left
// less those that the records still owed to the open lists need (FOwed), so
// that nested lists together never reserve more records than the data
// could hold.
template <class TSink>
class TTreeReader {
public:
    using TNode = typename TSink::TNode;
    using TList = typename TSink::TList;

    TTreeReader(TBinXmlReader& Reader, int32_t NameCount, TSink& Sink)
        : FReader(Reader), FSink(Sink), FNameCount(NameCount)
    {
    }

    void Body(TNode Node)
    {
        const int32_t AttrCount = FReader.ReadCount(CMinAttributeBytes, FOwed);
        FSink.BeginAttributes(Node, AttrCount);
        for (int32_t I = 0; I < AttrCount; ++I) {
            const int32_t NameID = NameID_();
            FSink.Attribute(Node, NameID, FReader);
        }
        const int32_t ChildCount = FReader.ReadCount(CMinNodeRecordBytes, FOwed);
        if (ChildCount > 0)
            Records(FSink.Children(Node, ChildCount), ChildCount, Node);
        else
            FSink.End(Node);
    }

    void Records(TList List, int32_t Count, TNode Owner)
    {
        FStack.push_back({List, Owner, Count});
        FOwed += static_cast<uint64_t>(Count) * CMinNodeRecordBytes;
    }

    void Run()
    {
        while (!FStack.empty()) {
            TFrame& Frame = FStack.back();
            if (Frame.Left == 0) {
                const TNode Owner = Frame.Owner;
                FStack.pop_back();
                FSink.End(Owner);
                continue;
            }
            --Frame.Left;
            FOwed -= CMinNodeRecordBytes;
            const TList List = Frame.List;
            switch (FReader.ReadByte()) {
            case ntElement: {
                CheckNesting();
                const int32_t NameID = NameID_();
                Body(FSink.Element(List, NameID, FReader));
                break;
            }
            case ntText:
                FSink.Text(List, FReader);
                break;
            case ntCDATASection:
                FSink.CDATASection(List, FReader.ReadNodeString());
                break;
            case ntComment:
                FSink.Comment(List, FReader.ReadNodeString());
                break;
            case ntProcessingInstruction: {
                CheckNesting();
                const int32_t TargetID = NameID_();
                Body(FSink.Instruction(List, TargetID, FReader.ReadNodeString()));
                break;
            }
            default:
                RaiseBinXmlError(SBinXmlReadNodeTypeError);
            }
        }
    }

private:
    struct TFrame {
        TList List;
        TNode Owner;
        int32_t Left;
    };

    // A stored name id, which must refer to one of the table's names.
    int32_t NameID_()
    {
        const int32_t ID = FReader.ReadPacked();
        if (ID < 0 || ID >= FNameCount)
            RaiseBinXmlError(SBinXmlDataReadError);
        return ID;
    }

    void CheckNesting() const
    {
        if (FStack.size() > static_cast<size_t>(CMaxXmlNesting))
            RaiseBinXmlError(SBinXmlNestingError);
    }

    TBinXmlReader& FReader;
    TSink& FSink;
    const int32_t FNameCount;
    std::vector<TFrame> FStack;
    uint64_t FOwed = 0; // least bytes of the records not yet begun in the open lists
};

// Builds the nodes read on a name table, in a store; a node is in its list
// before its value is read, so the nodes read before an error stay in the tree.
class TNodeSink {
public:
    using TNode = TXmlNode*;
    using TList = TXmlNodeList*;

    TNodeSink(TXmlNameTable& Table, TXmlStore& Store) : FTable(Table), FStore(Store) {}

    void BeginAttributes(TNode Node, int32_t Count)
    {
        Node->RemoveAllAttributes();
        Node->SetAttrCapacity(Count);
    }
    void Attribute(TNode Node, int32_t NameID, TBinXmlReader& Reader)
    {
        Node->AppendAttribute(NameID, ReadValue(Node, Reader));
    }
    TList Children(TNode Node, int32_t Count)
    {
        TXmlNodeList* List = Node->GetChildList();
        List->Clear();
        List->SetCapacity(Count);
        return List;
    }
    TNode Element(TList List, int32_t NameID, TBinXmlReader& Reader)
    {
        auto* Element = New<TXmlElement>(NameID);
        List->AddNew(Element);
        Element->SetOwnValue(ReadValue(Element, Reader));
        return Element;
    }
    void Text(TList List, TBinXmlReader& Reader)
    {
        auto* Text = New<TXmlText>(Variant());
        List->AddNew(Text);
        Text->SetValue(ReadValue(Text, Reader));
    }
    void CDATASection(TList List, std::string Data) { List->AddNew(New<TXmlCDATASection>(StoredString(FStore, Data))); }
    void Comment(TList List, std::string Data) { List->AddNew(New<TXmlComment>(StoredString(FStore, Data))); }
    TNode Instruction(TList List, int32_t TargetID, std::string Data)
    {
        auto* Instruction = New<TXmlProcessingInstruction>(TargetID, StoredString(FStore, Data));
        List->AddNew(Instruction);
        return Instruction;
    }
    void End(TNode) {}

private:
    template <class T, class... A>
    T* New(A&&... Args)
    {
        return NewStoreNode<T>(FStore, FTable, std::forward<A>(Args)...);
    }
    // The next value, for Node: a string's or bytes' characters read into the
    // store when Node is one of its nodes (a node of its own keeps its own text).
    Variant ReadValue(const TXmlNode* Node, TBinXmlReader& Reader)
    {
        return Node->GetStore() == &FStore ? Reader.ReadNewValue(FStore) : Reader.ReadNewValue();
    }

    TXmlNameTable& FTable;
    TXmlStore& FStore;
};

// Hands what is read to a handler. A node is true for an element or an
// instruction begun through the handler, false for the body being read.
class THandlerSink {
public:
    using TNode = bool;
    using TList = bool;

    explicit THandlerSink(TBinXmlHandler& Handler) : FHandler(Handler) {}

    void BeginAttributes(TNode, int32_t) {}
    void Attribute(TNode, int32_t NameID, TBinXmlReader& Reader) { FHandler.Attribute(NameID, Reader.ReadNewValue()); }
    TList Children(TNode, int32_t) { return true; }
    TNode Element(TList, int32_t NameID, TBinXmlReader& Reader)
    {
        FHandler.StartElement(NameID, Reader.ReadNewValue());
        return true;
    }
    void Text(TList, TBinXmlReader& Reader) { FHandler.Text(Reader.ReadNewValue()); }
    void CDATASection(TList, std::string Data) { FHandler.CDATASection(std::move(Data)); }
    void Comment(TList, std::string Data) { FHandler.Comment(std::move(Data)); }
    TNode Instruction(TList, int32_t TargetID, std::string Data)
    {
        FHandler.StartInstruction(TargetID, std::move(Data));
        return true;
    }
    void End(TNode Node)
    {
        if (Node)
            FHandler.EndNode();
    }

private:
    TBinXmlHandler& FHandler;
};

} // namespace

// ---- values ----

void TBinXmlWriter::WriteValue(const Variant& Value)
{
    const int32_t Code = Value.VarType();
    if (Variant::IsFixedSize(Code)) {
        WritePacked(Code);
        const uint64_t Bits = Value.RawBits();
        WriteBytes(&Bits, static_cast<size_t>(Variant::FixedSize(Code)));
    } else if (Code == varOleStr) {
        WritePacked(Code);
        WriteWide(Value.WideValue());
    } else if (Code == varString) {
        WritePacked(Code);
        WriteAnsi(Value.StringValue());
    } else if (Code == varByteArray) {
        const std::string_view Bytes = Value.ByteArrayValue();
        WritePacked(Code);
        WriteCount(Bytes.size());
        WriteBytes(Bytes.data(), Bytes.size());
    } else {
        RaiseBinXmlError(SBinXmlWriteValueTypeError);
    }
}

Variant TBinXmlReader::ReadNewValue(TXmlStore& Store)
{
    const int32_t Code = ReadPacked();
    if (Code != varString && Code != varByteArray)
        return ReadValueOfKind(Code);
    const size_t Length = static_cast<size_t>(ReadCount(1));
    if (Length <= static_cast<size_t>(FEnd - FPos)) {
        const std::string_view Text = Store.CopyText(FPos, Length);
        FPos += Length;
        return Variant::FromStoredText(Code, Text);
    }
    // Characters that run past the window (rare) go through a string.
    std::string Spilled(Length, '\0');
    ReadBytes(Spilled.data(), Length);
    return Variant::FromStoredText(Code, Store.CopyText(Spilled.data(), Length));
}

Variant TBinXmlReader::ReadNewValue()
{
    return ReadValueOfKind(ReadPacked());
}

Variant TBinXmlReader::ReadValueOfKind(int32_t Code)
{
    if (Code == varString)
        return Variant(ReadAnsi());
    if (Variant::IsFixedSize(Code)) {
        uint64_t Bits = 0;
        ReadBytes(&Bits, static_cast<size_t>(Variant::FixedSize(Code)));
        return Variant::FromRawBits(Code, Bits);
    }
    if (Code == varOleStr)
        return Variant(ReadWide());
    if (Code == varByteArray) {
        const size_t Count = static_cast<size_t>(ReadCount(1));
        std::string Bytes(Count, '\0');
        ReadBytes(Bytes.data(), Count);
        return Variant::FromByteArray(std::move(Bytes));
    }
    RaiseBinXmlError(SBinXmlReadValueTypeError);
}

void TBinXmlReader::ReadValue(Variant& Value)
{
    Value.Clear();
    Value = ReadNewValue();
}

// ---- name table ----

void TBinXmlWriter::WriteNameTable(const TXmlNameTable& Table)
{
    const int32_t NameCount = Table.GetNameCount();
    WritePacked(NameCount);
    for (int32_t ID = 0; ID < NameCount; ++ID)
        WriteNodeString(Table.GetName(ID));
    const int32_t BucketCount = Table.GetBucketCount();
    WritePacked(BucketCount);
    int32_t Used = 0;
    for (int32_t I = 0; I < BucketCount; ++I)
        Used += Table.GetBucket(I).empty() ? 0 : 1;
    WritePacked(Used);
    for (int32_t I = 0; I < BucketCount; ++I) {
        const TNameIndexArray& Bucket = Table.GetBucket(I);
        if (Bucket.empty())
            continue;
        WritePacked(I);
        WriteCount(Bucket.size());
        WriteBytes(Bucket.data(), Bucket.size() * sizeof(int32_t));
    }
}

void TBinXmlReader::ReadNameTable(TXmlNameTable& Table)
{
    const int32_t NameCount = ReadCount(1);
    std::vector<std::string> Names;
    Names.reserve(static_cast<size_t>(NameCount));
    for (int32_t I = 0; I < NameCount; ++I)
        Names.push_back(ReadNodeString());

    const int32_t BucketCount = ReadPacked();
    if (BucketCount < 1 || BucketCount > CBinXmlMaxBuckets)
        RaiseBinXmlError(SBinXmlDataReadError);
    std::vector<TNameIndexArray> Buckets(static_cast<size_t>(BucketCount));
    const int32_t Used = ReadCount(CMinBucketRecordBytes);
    for (int32_t I = 0; I < Used; ++I) {
        const int32_t Index = ReadPacked();
        if (Index < 0 || Index >= BucketCount)
            RaiseBinXmlError(SBinXmlDataReadError);
        const int32_t Length = ReadCount(sizeof(int32_t));
        TNameIndexArray& Bucket = Buckets[static_cast<size_t>(Index)];
        Bucket.resize(static_cast<size_t>(Length));
        ReadBytes(Bucket.data(), Bucket.size() * sizeof(int32_t));
        for (int32_t ID : Bucket) {
            if (ID < 0 || ID >= NameCount)
                RaiseBinXmlError(SBinXmlDataReadError);
        }
    }
    Table.Restore(std::move(Names), std::move(Buckets));
}

// ---- node tree ----

void TBinXmlWriter::WriteNodeBody(const TXmlNode& Node)
{
    TTreeWriter Tree(*this);
    Tree.Body(Node);
    Tree.Run();
}

void TBinXmlWriter::WriteNodeRecords(const TXmlNodeList& List) { TTreeWriter(*this).Records(List); }

void TBinXmlReader::ReadNodeBody(TXmlNode& Node)
{
    TXmlNameTable& Table = *Node.GetNameTableObject();
    const TXmlStoreHold Store(TXmlStore::Create(&Table));
    TNodeSink Sink(Table, *Store);
    TTreeReader<TNodeSink> Tree(*this, Table.GetNameCount(), Sink);
    Tree.Body(&Node);
    Tree.Run();
}

void TBinXmlReader::ReadNodeBody(TBinXmlHandler& Handler, const TXmlNameTable& Table)
{
    THandlerSink Sink(Handler);
    TTreeReader<THandlerSink> Tree(*this, Table.GetNameCount(), Sink);
    Tree.Body(false);
    Tree.Run();
}

void TBinXmlReader::ReadNodeRecords(TXmlNodeList& List, int32_t Count)
{
    TXmlNode* Owner = List.GetOwnerNode();
    TXmlNameTable& Table = Owner ? *Owner->GetNameTableObject() : *DefaultNameTable();
    const TXmlStoreHold Store(TXmlStore::Create(&Table));
    TNodeSink Sink(Table, *Store);
    TTreeReader<TNodeSink> Tree(*this, Table.GetNameCount(), Sink);
    List.Clear();
    List.SetCapacity(Count);
    Tree.Records(&List, Count, Owner);
    Tree.Run();
}
