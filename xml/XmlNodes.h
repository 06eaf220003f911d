// The XML document library: reference-counted nodes with interned names.
//
// Where things live (all in target lextant_xml):
//   XmlBase.h/.cpp        TXmlBase (counting, non-recursive destruction), TXmlStore (the
//                         block store of loaded nodes), TXmlPtr, EXmlError
//   Variants.h/.cpp       Variant and its general conversions
//   XmlNameTables.h/.cpp  TXmlNameTable, CreateNameTable, DefaultNameTable
//   XmlChars.h/.cpp       name and blank character classes, IsXmlName
//   XmlValues.h/.cpp      VariantToXmlText, FormatXmlFloat/ParseXmlFloat,
//                         FormatXmlDateTime/ParseXmlDateTime, Base64Encode/Base64Decode
//   XmlNodes.h/.cpp       node list, node classes, node operations, typed attributes
//   XmlPaths.cpp          SelectNodes, SelectSingleNode, FindChildElement,
//                         GetPathValue, SetPathValue
//   XmlTextIO.cpp         text parser and writer: every GetXml, TXmlNodeList::ParseContent,
//                         ParseXmlString, ParseXmlStream (sources in text.cmake)
//   XmlDocumentIO.cpp     binary form, loading and saving: NewDocument, LoadXml,
//                         LoadBinaryXml, Load, LoadFromResource, Save, SaveBinary,
//                         GetBinaryXml, CreateXmlDocument (sources in binary.cmake)
//
// Handles: IXmlNode, IXmlElement, ... are TXmlPtr<TXmlNode>, TXmlPtr<TXmlElement>, ...;
// each holds one counted reference. Parents own their children through the
// children list; a child's parent link does not own. Raw pointers returned
// by the low-level members below are borrowed (no reference taken).
//
// Every node is counted, and goes when its count falls to 0: its children
// lose their parent link, and those still referenced elsewhere live on
// without a parent. Nodes made by the API (CreateElement, AppendElement on a
// node of its own, ...) are freed alone. The nodes a load builds (text
// parser, binary reader) live in a TXmlStore (XmlBase.h): a node of it that
// goes while others are still held is destroyed in place, and the store
// frees them all at once when nothing outside refers to any of them. Nodes
// appended to a node of a store join its store.
#pragma once

#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "xml/Variants.h"
#include "xml/XmlBase.h"
#include "xml/XmlNameTables.h"

class TStream;
class TXmlSource; // the text parser's input source (text parser's own header)

class TXmlNode;
class TXmlElement;
class TXmlCharacterData;
class TXmlCDATASection;
class TXmlComment;
class TXmlText;
class TXmlProcessingInstruction;
class TXmlDocument;
class TXmlNodeList;

using IXmlNode = TXmlPtr<TXmlNode>;
using IXmlElement = TXmlPtr<TXmlElement>;
using IXmlCharacterData = TXmlPtr<TXmlCharacterData>;
using IXmlCDATASection = TXmlPtr<TXmlCDATASection>;
using IXmlComment = TXmlPtr<TXmlComment>;
using IXmlText = TXmlPtr<TXmlText>;
using IXmlProcessingInstruction = TXmlPtr<TXmlProcessingInstruction>;
using IXmlDocument = TXmlPtr<TXmlDocument>;
using IXmlNodeList = TXmlPtr<TXmlNodeList>;

// DOM node type numbers (GetNodeType).
inline constexpr int32_t ntElement = 1;
inline constexpr int32_t ntText = 3;
inline constexpr int32_t ntCDATASection = 4;
inline constexpr int32_t ntProcessingInstruction = 7;
inline constexpr int32_t ntComment = 8;
inline constexpr int32_t ntDocument = 9;

// The KeepWhitespace flag new documents take, and the one nodes outside any
// document use; false (nothing in the program changes it).
extern bool DefaultKeepWhitespace;

// The capacity an item or attribute array of capacity C grows to when full:
// 4, 8, 12, 28, 44, 60, 76, 95, 118, ...
int32_t XmlGrowCapacity(int32_t C) noexcept;

// One attribute: its name id and value.
struct TXmlAttrData {
    int32_t NameID = -1;
    Variant Value;
};

// An attribute as a load gathers it: its name id and the characters of its
// string value, in the store of the node it goes to.
// (Plain members, so that an array of them costs nothing to set up.)
struct TXmlStoredAttr {
    int32_t NameID;
    const char* Chars;
    size_t Size;

    std::string_view Text() const noexcept { return {Chars, Size}; }
};

// An ordered list of counted node references. An owned list (a node's
// children) sets each item's parent link to its owner while the item is in
// it; a list without owner (a selection result) leaves parent links alone.
class TXmlNodeList final : public TXmlBase {
public:
    // Owner is the node whose children the list holds, nullptr for none.
    explicit TXmlNodeList(TXmlNode* Owner = nullptr) noexcept : FOwnerNode(Owner) {}
    ~TXmlNodeList() override;

    // Number of items.
    int32_t GetCount() const noexcept { return FCount; }
    // The item at Index; throws "Ошибка получения элемента списка: индекс
    // выходит за пределы" outside 0 .. count-1.
    IXmlNode GetItem(int32_t Index) const;
    // The concatenated XML text of the items (text writer).
    std::string GetXml() const;

    // --- Operations used inside the library ---
    // The item at Index without a check or a new reference.
    TXmlNode* Item(int32_t Index) const noexcept { return FItems[Index]; }
    TXmlNode* const* begin() const noexcept { return FItems; }
    TXmlNode* const* end() const noexcept { return FItems + FCount; }
    TXmlNode* GetOwnerNode() const noexcept { return FOwnerNode; }
    int32_t GetCapacity() const noexcept { return FCapacity; }
    // Puts Node at Index (-1: at the end; 0..count), taking a reference and,
    // in an owned list, setting its parent link. Node may be new (count 0).
    void Insert(TXmlNode* Node, int32_t Index);
    // Insert at the end.
    void Add(TXmlNode* Node) { Insert(Node, -1); }
    // Makes room for one more item (growing by the usual rule when full).
    void Reserve()
    {
        if (FCount == FCapacity)
            Grow();
    }
    // Appends Node, whose reference the caller hands over, after Reserve.
    void AddReserved(TXmlNode* Node) noexcept;
    // Appends a new node (count 0, reachable from nowhere else), the list
    // taking its only reference; should the list fail to grow, the node is
    // deleted and the error passed on.
    inline void AddNew(TXmlNode* Node);
    // Removes the item at Index (0..count-1).
    void Delete(int32_t Index) noexcept;
    // Position of that very object, -1 when absent.
    int32_t IndexOf(const TXmlNode* Node) const noexcept;
    // Removes Node; its former position, or -1 (no change) when absent.
    int32_t Remove(const TXmlNode* Node) noexcept;
    // Replaces the item at Index (0..count-1) by Node.
    void SetItem(int32_t Index, TXmlNode* Node) noexcept;
    // Removes every item, first to last; the capacity stays.
    void Clear() noexcept;
    // Makes the capacity at least Capacity (exactly, when growing).
    void SetCapacity(int32_t Capacity);
    // Drops the owner link (used when the owner goes away).
    void DetachOwner() noexcept { FOwnerNode = nullptr; }
    // True when the list's reference to Node counts Node's store too: always,
    // but between two objects of one store (a link, see TXmlStore).
    inline bool CountsLink(const TXmlNode* Node) const noexcept;

    // Parses XML text from Source, appending the nodes to this list until the
    // input ends or an end tag "</" is reached (text parser).
    void ParseContent(TXmlSource& Source, TXmlNameTable& NameTable, bool KeepWhitespace);

private:
    void Grow();
    void AddNewSlowly(TXmlNode* Node);
    // Takes or drops the list's reference to an item.
    void Hold(TXmlNode* Node) noexcept;
    void Drop(TXmlNode* Node) noexcept;
    // For a list of the heap: the store that every item of [0, Count)
    // belongs to, or nullptr.
    TXmlStore* OnlyStoreOfItems(int32_t Count) const noexcept;
    // Clears the parent link of a node leaving an owned list, unless the node
    // has joined another list since (its link then points there).
    void Unlink(TXmlNode* Node) noexcept;

    TXmlNode* FOwnerNode;
    TXmlNode** FItems = nullptr;
    int32_t FCount = 0;
    int32_t FCapacity = 0;
};

// Parses Text into List from its first character (text parser).
void ParseXmlString(TXmlNodeList& List, const std::string& Text, TXmlNameTable& NameTable, bool KeepWhitespace);
// Parses Stream from its current position to its end, read in blocks of
// BufferSize bytes (text parser).
void ParseXmlStream(TXmlNodeList& List, TStream& Stream, size_t BufferSize, TXmlNameTable& NameTable,
                    bool KeepWhitespace);

// The abstract base of every node.
class TXmlNode : public TXmlBase {
public:
    ~TXmlNode() override;

    // --- Names and kind ---
    IXmlNameTable GetNameTable() const noexcept { return FNameTable; }
    // GetName of GetNodeNameID ("#text", "#comment", ... for those kinds).
    const std::string& GetNodeName() const noexcept { return FNameTable->GetName(GetNodeNameID()); }
    virtual int32_t GetNodeNameID() const noexcept = 0;
    virtual int32_t GetNodeType() const noexcept = 0;

    // --- Text and value ---
    virtual std::string GetText() = 0;
    virtual void SetText(std::string Text) = 0;
    // 256 unless the node holds a typed value.
    virtual int32_t GetValueType() const;
    // GetText as a string value unless the node holds a typed value.
    virtual Variant GetValue();
    // SetText of the value's general text unless the node holds a typed value.
    virtual void SetValue(Variant Value);
    // The node as XML text (text writer).
    virtual std::string GetXml() = 0;

    // --- Tree ---
    // The parent, none for a node in no owned list.
    IXmlNode GetParentNode() const noexcept { return FParentNode; }
    // The nearest document among this node and its ancestors, or none.
    IXmlDocument GetOwnerDocument() const noexcept;
    // The children list itself (a live view), created if needed.
    IXmlNodeList GetChildNodes();

    // --- Children ---
    // Child joins the end of the children. A null child, or one that is this
    // node or one of its ancestors, throws EXmlError (nothing changes).
    void AppendChild(const IXmlNode& Child);
    // Child goes to the position of RefChild, or to the end when RefChild is
    // none or not a child of this node.
    void InsertBefore(const IXmlNode& Child, const IXmlNode& RefChild);
    // NewChild takes OldChild's place when OldChild is a child; else nothing.
    void ReplaceChild(const IXmlNode& NewChild, const IXmlNode& OldChild);
    // Removes Child; its former position, or -1 (no change) when not a child.
    int32_t RemoveChild(const IXmlNode& Child);
    IXmlElement AppendElement(int32_t NameID);
    IXmlElement AppendElement(std::string_view Name);
    // A new text node holding Text as a string, appended.
    IXmlText AppendText(std::string Text);
    IXmlCDATASection AppendCDATA(std::string Text);
    IXmlComment AppendComment(std::string Text);
    IXmlProcessingInstruction AppendProcessingInstruction(int32_t TargetID, std::string Data);
    IXmlProcessingInstruction AppendProcessingInstruction(std::string_view Target, std::string Data);
    // GetText of the first child of any kind with that name; Default when none.
    std::string GetChildText(std::string_view Name, std::string_view Default);
    std::string GetChildText(int32_t NameID, std::string_view Default);
    // SetText on the first child with that name, appending an element first when none.
    void SetChildText(std::string_view Name, std::string Text);
    void SetChildText(int32_t NameID, std::string Text);
    // Every child leaves; nothing when the node never had a children list.
    void RemoveAllChildren() noexcept;

    // --- Selection (XmlPaths.cpp) ---
    // The child elements named Path, a snapshot list without owner. Throws
    // "Ансаппортед ИксПуть экспрешшэн" when Path is not an XML name.
    IXmlNodeList SelectNodes(std::string_view Path);
    // The first such child element, or none.
    IXmlNode SelectSingleNode(std::string_view Path);
    // The first child element ElementName whose attribute AttrName holds the
    // same value as Value; none (never an error) otherwise.
    IXmlElement FindChildElement(std::string_view ElementName, std::string_view AttrName, const Variant& Value);
    // "": own value; "@name": that attribute ("" when absent); "name": the
    // value of that child element ("" when absent).
    Variant GetPathValue(std::string_view Path);
    // As GetPathValue, writing; a missing child element is appended.
    void SetPathValue(std::string_view Path, const Variant& Value);

    // --- Attributes ---
    int32_t GetAttributeCount() const noexcept { return FAttrCount; }
    int32_t GetAttributeNameID(int32_t Index) const noexcept { return FAttrs[Index].NameID; }
    const std::string& GetAttributeName(int32_t Index) const noexcept
    {
        return FNameTable->GetName(FAttrs[Index].NameID);
    }
    void RemoveAttribute(std::string_view Name);
    void RemoveAttribute(int32_t NameID) noexcept;
    // Count to 0; the capacity stays.
    void RemoveAllAttributes() noexcept;
    bool HasAttribute(int32_t NameID) const noexcept { return FindAttribute(NameID) != nullptr; }
    bool HasAttribute(std::string_view Name);
    // Type code of the value, 256 when absent.
    int32_t GetAttributeType(int32_t NameID) const noexcept;
    int32_t GetAttributeType(std::string_view Name);
    Variant GetVariantAttribute(int32_t NameID, const Variant& Default) const;
    Variant GetVariantAttribute(std::string_view Name, const Variant& Default);
    // Replaces the value in place, or appends the attribute.
    void SetVariantAttribute(int32_t NameID, Variant Value);
    void SetVariantAttribute(std::string_view Name, Variant Value);
    // The general text; throws "Не задан атрибут \"name\"" when absent.
    std::string GetRequiredAttribute(int32_t NameID) const;
    std::string GetRequiredAttribute(std::string_view Name);
    // The general text, Default when absent.
    std::string GetAttribute(int32_t NameID, std::string_view Default = {}) const;
    std::string GetAttribute(std::string_view Name, std::string_view Default = {});
    // Stores a string (256).
    void SetAttribute(int32_t NameID, std::string Text);
    void SetAttribute(std::string_view Name, std::string Text);
    void SetAttribute(int32_t NameID, const char* Text);
    void SetAttribute(int32_t NameID, std::string_view Text);
    void SetAttribute(std::string_view Name, const char* Text);
    bool GetBoolAttribute(int32_t NameID, bool Default) const;
    bool GetBoolAttribute(std::string_view Name, bool Default);
    void SetBoolAttribute(int32_t NameID, bool Value);
    void SetBoolAttribute(std::string_view Name, bool Value);
    int32_t GetIntAttribute(int32_t NameID, int32_t Default) const;
    int32_t GetIntAttribute(std::string_view Name, int32_t Default);
    void SetIntAttribute(int32_t NameID, int32_t Value);
    void SetIntAttribute(std::string_view Name, int32_t Value);
    // Strings by ParseXmlDateTime, other kinds by the general conversion.
    TDateTime GetDateTimeAttribute(int32_t NameID, TDateTime Default) const;
    TDateTime GetDateTimeAttribute(std::string_view Name, TDateTime Default);
    void SetDateTimeAttribute(int32_t NameID, TDateTime Value);
    void SetDateTimeAttribute(std::string_view Name, TDateTime Value);
    // Number kinds numerically, anything else by ParseXmlFloat of its text.
    double GetFloatAttribute(int32_t NameID, double Default) const;
    double GetFloatAttribute(std::string_view Name, double Default);
    void SetFloatAttribute(int32_t NameID, double Value);
    void SetFloatAttribute(std::string_view Name, double Value);
    // The text read as hexadecimal digits ("ff" and "FF" give 255).
    int32_t GetHexAttribute(std::string_view Name, int32_t Default);
    int32_t GetHexAttribute(int32_t NameID, int32_t Default) const;
    // Upper-case hex digits of Value as unsigned 32-bit, zero-padded to Digits.
    void SetHexAttribute(std::string_view Name, int32_t Value, int32_t Digits);
    void SetHexAttribute(int32_t NameID, int32_t Value, int32_t Digits);
    // The position of the value among Allowed, ignoring letter case; Default
    // when absent; throws "Неверное значение атрибута ..." when not allowed.
    int32_t GetChoiceAttribute(std::string_view Name, const std::vector<std::string>& Allowed, int32_t Default);
    int32_t GetChoiceAttribute(int32_t NameID, const std::vector<std::string>& Allowed, int32_t Default) const;
    // As GetChoiceAttribute; throws "Не найден атрибут \"name\"" when absent.
    int32_t GetRequiredChoiceAttribute(std::string_view Name, const std::vector<std::string>& Allowed);
    int32_t GetRequiredChoiceAttribute(int32_t NameID, const std::vector<std::string>& Allowed) const;

    // --- Conversions ---
    virtual IXmlElement AsElement() noexcept { return nullptr; }
    virtual IXmlText AsText() noexcept { return nullptr; }
    virtual IXmlCDATASection AsCDATASection() noexcept { return nullptr; }
    virtual IXmlComment AsComment() noexcept { return nullptr; }
    virtual IXmlProcessingInstruction AsProcessingInstruction() noexcept { return nullptr; }

    // --- Low-level members for the parser, writer and binary form ---
    // The children list, created (owned by this node) on first use; an
    // element moves a value it holds into a new last text child.
    virtual TXmlNodeList* GetChildList();
    // The children list if it exists (nothing is created or moved).
    TXmlNodeList* GetExistingChildList() const noexcept { return FChildList; }
    // True when a children list exists and holds a node.
    bool HasChildNodes() const noexcept;
    TXmlNode* GetParentObject() const noexcept { return FParentNode; }
    void SetParentObject(TXmlNode* Parent) noexcept { FParentNode = Parent; }
    TXmlNameTable* GetNameTableObject() const noexcept { return FNameTable; }
    TXmlDocument* FindOwnerDocument() const noexcept;
    // The KeepWhitespace flag of the owner document, DefaultKeepWhitespace without one.
    bool GetOwnerKeepWhitespace() const noexcept;
    // The record with that name id, or nullptr (linear search).
    TXmlAttrData* FindAttribute(int32_t NameID) noexcept;
    const TXmlAttrData* FindAttribute(int32_t NameID) const noexcept;
    // The record at Index (0..count-1).
    const TXmlAttrData& GetAttr(int32_t Index) const noexcept { return FAttrs[Index]; }
    int32_t GetAttrCapacity() const noexcept { return FAttrCapacity; }
    // Makes the attribute capacity at least Capacity (exactly, when growing).
    void SetAttrCapacity(int32_t Capacity);
    // Appends a record without looking for an existing one of that id.
    void AppendAttribute(int32_t NameID, Variant Value);
    // Sets the attribute to a string whose characters Text lie in the
    // node's store (a load's own values; nothing is copied).
    void SetStoredAttribute(int32_t NameID, std::string_view Text);
    // SetStoredAttribute of each of Attrs[0, Count); a node without
    // attributes gets an array of exactly Count records.
    void AddStoredAttributes(const TXmlStoredAttr* Attrs, int32_t Count);

protected:
    explicit TXmlNode(TXmlNameTable* NameTable) noexcept;
    // A node of Store (which holds the name table for its nodes).
    TXmlNode(TXmlStore* Store, TXmlNameTable* NameTable) noexcept : FNameTable(NameTable) { FStore = Store; }
    // A node of a store now holds something outside it: the store keeps it.
    void Edited() noexcept
    {
        if (FStore)
            FStore->Keep(this);
    }
    // Edited, for a value given to the node.
    void EditedBy(const Variant& Value) noexcept
    {
        if (FStore && Value.OwnsText())
            FStore->Keep(this);
    }
    // A new T(name table, Args...) in this node's store when it has one,
    // else on the heap; no reference is taken.
    template <class T, class... A>
    T* MakeNode(A&&... Args);
    // The joined text of element and document children.
    std::string GetChildrenText();
    // Takes the node behind a handle argument; a null one throws EXmlError.
    static TXmlNode* NodeOf(const IXmlNode& Node);
    // NodeOf for a node about to become a child of this one; throws
    // EXmlError when it is this node or one of its ancestors.
    TXmlNode* NewChildOf(const IXmlNode& Node) const;
    TXmlNode* FindChild(int32_t NameID);
    void RemoveTextChildren();
    // The next free attribute record (raw memory), growing the array when full.
    TXmlAttrData* NewAttrSlot();
    // Destroys the first Count records and frees the array of Capacity records.
    static void DestroyAttrs(TXmlAttrData* Attrs, int32_t Count, int32_t Capacity) noexcept;
    // Sets the attribute to Variant(Source), built in place.
    template <class T>
    void EmplaceAttribute(int32_t NameID, T&& Source);
    // Appends a new T(name table, Args...) to the children and returns it
    // (room is made first, so a failure leaves nothing behind).
    template <class T, class... A>
    TXmlPtr<T> AppendNew(A&&... Args);

    TXmlNode* FParentNode = nullptr;
    TXmlNameTable* FNameTable; // counted, but by a node of a store
    int32_t FAttrCount = 0;
    int32_t FAttrCapacity = 0;
    TXmlAttrData* FAttrs = nullptr;
    TXmlNodeList* FChildList = nullptr; // counted

    friend class TXmlDocument;
};

bool TXmlNodeList::CountsLink(const TXmlNode* Node) const noexcept
{
    return !FStore || Node->GetStore() != FStore;
}

void TXmlNodeList::AddNew(TXmlNode* Node)
{
    // A load's usual case: a node of the list's own store, and room for it.
    if (FStore && Node->GetStore() == FStore && FCount < FCapacity && FOwnerNode) {
        FItems[FCount++] = Node;
        Node->SetNewRefCount(1); // a link within the store
        Node->SetParentObject(FOwnerNode);
        return;
    }
    AddNewSlowly(Node);
}

class TXmlElement final : public TXmlNode {
public:
    TXmlElement(TXmlNameTable* NameTable, int32_t NameID) noexcept : TXmlNode(NameTable), FNameID(NameID) {}
    TXmlElement(TXmlStore* Store, TXmlNameTable* NameTable, int32_t NameID) noexcept
        : TXmlNode(Store, NameTable), FNameID(NameID)
    {
    }

    int32_t GetNodeNameID() const noexcept override { return FNameID; }
    int32_t GetNodeType() const noexcept override { return ntElement; }
    // Children: their joined text; else "" for an empty value, or VariantToXmlText of it.
    std::string GetText() override;
    // Drops the children; the value becomes Text as a string.
    void SetText(std::string Text) override;
    // 256 with children or an empty value, else the value's type code.
    int32_t GetValueType() const override;
    // Children: GetText as a string; else a copy of the value.
    Variant GetValue() override;
    // Drops the children; the value becomes a copy of Value.
    void SetValue(Variant Value) override;
    std::string GetXml() override;
    IXmlElement AsElement() noexcept override { return this; }
    TXmlNodeList* GetChildList() override;

    // Removes the text and CDATA children, then appends Text as CDATA
    // sections, cut after the first "]" of every "]]>".
    void SetTextAsCDATA(std::string_view Text);
    // Removes the text and CDATA children, then appends one text node of
    // Base64Encode(Bytes, Count, LineLength).
    void SetTextAsBase64(const void* Bytes, size_t Count, int LineLength);
    // Base64Decode of GetText.
    std::string GetTextFromBase64();

    // The element's own value (empty when it has children or none).
    const Variant& GetOwnValue() const noexcept { return FValue; }
    // Stores a value without touching the children (binary reader).
    void SetOwnValue(Variant Value) noexcept
    {
        EditedBy(Value);
        FValue = std::move(Value);
    }

private:
    int32_t FNameID;
    Variant FValue;
};

// The base of CDATA sections and comments: a string of data.
class TXmlCharacterData : public TXmlNode {
public:
    // The data, without leading and trailing characters of code 32 or below
    // unless the owner document keeps whitespace.
    std::string GetText() override;
    void SetText(std::string Text) override
    {
        Edited();
        FData = Variant(std::move(Text));
    }
    // The data as stored.
    std::string_view GetData() const noexcept { return FData.StringValue(); }
    void SetData(std::string Data) noexcept
    {
        Edited();
        FData = Variant(std::move(Data));
    }

protected:
    TXmlCharacterData(TXmlNameTable* NameTable, std::string Data) noexcept
        : TXmlNode(NameTable), FData(std::move(Data))
    {
    }
    // Data is a string value (stored, or owning its text).
    TXmlCharacterData(TXmlStore* Store, TXmlNameTable* NameTable, Variant Data) noexcept
        : TXmlNode(Store, NameTable), FData(std::move(Data))
    {
        EditedBy(FData);
    }

    Variant FData; // always a string
};

class TXmlCDATASection final : public TXmlCharacterData {
public:
    TXmlCDATASection(TXmlNameTable* NameTable, std::string Data) noexcept
        : TXmlCharacterData(NameTable, std::move(Data))
    {
    }
    TXmlCDATASection(TXmlStore* Store, TXmlNameTable* NameTable, Variant Data) noexcept
        : TXmlCharacterData(Store, NameTable, std::move(Data))
    {
    }
    int32_t GetNodeNameID() const noexcept override { return FNameTable->GetCDataSectionID(); }
    int32_t GetNodeType() const noexcept override { return ntCDATASection; }
    std::string GetXml() override;
    IXmlCDATASection AsCDATASection() noexcept override { return this; }
};

class TXmlComment final : public TXmlCharacterData {
public:
    TXmlComment(TXmlNameTable* NameTable, std::string Data) noexcept : TXmlCharacterData(NameTable, std::move(Data))
    {
    }
    TXmlComment(TXmlStore* Store, TXmlNameTable* NameTable, Variant Data) noexcept
        : TXmlCharacterData(Store, NameTable, std::move(Data))
    {
    }
    int32_t GetNodeNameID() const noexcept override { return FNameTable->GetCommentID(); }
    int32_t GetNodeType() const noexcept override { return ntComment; }
    std::string GetXml() override;
    IXmlComment AsComment() noexcept override { return this; }
};

class TXmlText final : public TXmlNode {
public:
    TXmlText(TXmlNameTable* NameTable, Variant Value) noexcept : TXmlNode(NameTable), FValue(std::move(Value)) {}
    TXmlText(TXmlStore* Store, TXmlNameTable* NameTable, Variant Value) noexcept
        : TXmlNode(Store, NameTable), FValue(std::move(Value))
    {
        EditedBy(FValue);
    }

    int32_t GetNodeNameID() const noexcept override { return FNameTable->GetTextID(); }
    int32_t GetNodeType() const noexcept override { return ntText; }
    // VariantToXmlText of the value.
    std::string GetText() override;
    void SetText(std::string Text) override
    {
        Edited();
        FValue = Variant(std::move(Text));
    }
    int32_t GetValueType() const override { return FValue.VarType(); }
    Variant GetValue() override { return FValue; }
    void SetValue(Variant Value) override
    {
        EditedBy(Value);
        FValue = std::move(Value);
    }
    std::string GetXml() override;
    IXmlText AsText() noexcept override { return this; }

    const Variant& GetValueRef() const noexcept { return FValue; }

private:
    Variant FValue;
};

class TXmlProcessingInstruction final : public TXmlNode {
public:
    TXmlProcessingInstruction(TXmlNameTable* NameTable, int32_t TargetID, std::string Data) noexcept
        : TXmlNode(NameTable), FTargetID(TargetID), FData(std::move(Data))
    {
    }
    TXmlProcessingInstruction(TXmlStore* Store, TXmlNameTable* NameTable, int32_t TargetID, Variant Data) noexcept
        : TXmlNode(Store, NameTable), FTargetID(TargetID), FData(std::move(Data))
    {
        EditedBy(FData);
    }

    int32_t GetNodeNameID() const noexcept override { return FTargetID; }
    int32_t GetNodeType() const noexcept override { return ntProcessingInstruction; }
    std::string GetText() override { return std::string(GetData()); }
    void SetText(std::string Text) override
    {
        Edited();
        FData = Variant(std::move(Text));
    }
    std::string GetXml() override;
    IXmlProcessingInstruction AsProcessingInstruction() noexcept override { return this; }

    int32_t GetTargetID() const noexcept { return FTargetID; }
    std::string_view GetData() const noexcept { return FData.StringValue(); }
    void SetData(std::string Data) noexcept
    {
        Edited();
        FData = Variant(std::move(Data));
    }
    // Sets the data to Text, whose characters lie in the node's store.
    void SetStoredData(std::string_view Text) noexcept { FData = Variant::FromStoredText(varString, Text); }

private:
    int32_t FTargetID;
    Variant FData; // always a string
};

class TXmlDocument final : public TXmlNode {
public:
    // A document on NameTable (DefaultNameTable() when nullptr), KeepWhitespace
    // from DefaultKeepWhitespace.
    explicit TXmlDocument(TXmlNameTable* NameTable = nullptr);
    ~TXmlDocument() override;

    int32_t GetNodeNameID() const noexcept override { return FNameTable->GetDocumentID(); }
    int32_t GetNodeType() const noexcept override { return ntDocument; }
    // The joined text of the children.
    std::string GetText() override;
    // Drops the children, then inserts a text node holding Text at position 0.
    void SetText(std::string Text) override;
    // The children's XML text, concatenated (text writer).
    std::string GetXml() override;

    // The first child that is an element, or none.
    IXmlElement GetDocumentElement() const noexcept;
    // The binary form with options 0 (binary writer).
    std::string GetBinaryXml();
    bool GetKeepWhitespace() const noexcept { return FKeepWhitespace; }
    void SetKeepWhitespace(bool Value) noexcept { FKeepWhitespace = Value; }
    // Replaces the children by an XML declaration and a root element.
    IXmlElement NewDocument(std::string_view Version, std::string_view Encoding, int32_t RootNameID);
    IXmlElement NewDocument(std::string_view Version, std::string_view Encoding, std::string_view RootName);
    // New nodes on the document's name table, attached nowhere; after a
    // load, in the store of the loaded nodes (see GetLoadStore).
    IXmlElement CreateElement(int32_t NameID);
    IXmlElement CreateElement(std::string_view Name);
    IXmlText CreateTextNode(std::string Text);
    IXmlCDATASection CreateCDATASection(std::string Text);
    IXmlComment CreateComment(std::string Text);
    IXmlProcessingInstruction CreateProcessingInstruction(std::string_view Target, std::string Data);
    IXmlProcessingInstruction CreateProcessingInstruction(int32_t TargetID, std::string Data);
    // XML text or (by its signature) binary XML.
    void LoadXml(const std::string& Text);
    void LoadBinaryXml(const std::string& Data);
    void Load(TStream& Stream);
    void Load(const std::string& FileName);
    // A resource of the program; a missing or empty one changes nothing.
    void LoadFromResource(const std::string& ResourceType, const std::string& ResourceName);
    void Save(TStream& Stream);
    void Save(const std::string& FileName);
    void SaveBinary(TStream& Stream, uint32_t Options);
    void SaveBinary(const std::string& FileName, uint32_t Options);

    // Gives the document another name table (binary load); the caller has
    // removed its children and attributes first.
    void ReplaceNameTable(TXmlNameTable* NameTable) noexcept;
    // The store of the nodes of the last whole load, which the document
    // holds until the next load or NewDocument; nullptr before any. The nodes
    // made by the document go there too, so that loaded nodes put into them
    // are links within the store, not references that would hold it for ever.
    TXmlStore* GetLoadStore() const noexcept { return FLoadStore; }

private:
    // Drops the load store (before a load); takes the one of the loaded children (after it).
    void ReleaseLoadStore() noexcept;
    void TakeLoadStore() noexcept;
    // A new T(name table, Args...) in the load store, or on the heap.
    template <class T, class... A>
    T* New(A&&... Args);

    bool FKeepWhitespace;
    TXmlStore* FLoadStore = nullptr; // counted
};

// A document on NameTable (DefaultNameTable when none); with a root name it
// gets a declaration of Version and Encoding and that root element.
IXmlDocument CreateXmlDocument(std::string_view RootName = {}, std::string_view Version = "1.0",
                               std::string_view Encoding = "windows-1251",
                               const IXmlNameTable& NameTable = nullptr);

// A new T(&Store, &NameTable, Args...) in Store, held by nothing yet: how
// loads and the library make the nodes of a store.
template <class T, class... A>
T* NewStoreNode(TXmlStore& Store, TXmlNameTable& NameTable, A&&... Args)
{
    return ::new (Store.Allocate(sizeof(T))) T(&Store, &NameTable, std::forward<A>(Args)...);
}

// A string value whose characters are a copy of Text in Store.
inline Variant StoredString(TXmlStore& Store, std::string_view Text)
{
    return Variant::FromStoredText(varString, Store.CopyText(Text.data(), Text.size()));
}
