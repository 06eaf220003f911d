/*
 * Implements the XML tree: nodes own their children through counted lists and keep attributes as
 * arrays of records found by name ID. Memory comes from two places, the heap or a TXmlStore shared
 * by many nodes, and list growth, reference counting and destruction branch on which one applies.
 * Editing calls go through GetChildList, which creates the list on demand, and the list then takes
 * a reference and sets the parent link. Reads by name turn the name into an ID through the name
 * table and forward to the overload by ID. An element holds a simple value directly until its
 * child list is asked for, when the value becomes a text child. Room in an array is obtained
 * before a node or attribute is put in, so a failed allocation leaves the existing contents
 * usable.
 */
#include "xml/XmlNodes.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/CodePage.h"
#include "xml/XmlValues.h"

// Copied into each document when it is constructed, so a later change does not reach existing
// documents. Nodes that have no document above them read it at the time of the call.
bool DefaultKeepWhitespace = false;

namespace {

// "Ошибка получения элемента списка: индекс выходит за пределы"
const char* const SListIndexError = "\xCE\xF8\xE8\xE1\xEA\xE0 \xEF\xEE\xEB\xF3\xF7\xE5\xED\xE8\xFF \xFD\xEB\xE5\xEC\xE5"
                                    "\xED\xF2\xE0 \xF1\xEF\xE8\xF1\xEA\xE0: \xE8\xED\xE4\xE5\xEA\xF1 \xE2\xFB\xF5\xEE"
                                    "\xE4\xE8\xF2 \xE7\xE0 \xEF\xF0\xE5\xE4\xE5\xEB\xFB";
// "Не задан атрибут "
const char* const SAttrNotSet = "\xCD\xE5 \xE7\xE0\xE4\xE0\xED \xE0\xF2\xF0\xE8\xE1\xF3\xF2 ";
// "Не найден атрибут "
const char* const SAttrNotFound = "\xCD\xE5 \xED\xE0\xE9\xE4\xE5\xED \xE0\xF2\xF0\xE8\xE1\xF3\xF2 ";
// "Неверное значение атрибута \"" ... "\" элемента \"" ... "\".\r\nДопустимые значения:\r\n"
const char* const SBadChoice1 = "\xCD\xE5\xE2\xE5\xF0\xED\xEE\xE5 \xE7\xED\xE0\xF7\xE5\xED\xE8\xE5 \xE0\xF2\xF0\xE8"
                                "\xE1\xF3\xF2\xE0 \"";
const char* const SBadChoice2 = "\" \xFD\xEB\xE5\xEC\xE5\xED\xF2\xE0 \"";
const char* const SBadChoice3 = "\".\r\n\xC4\xEE\xEF\xF3\xF1\xF2\xE8\xEC\xFB\xE5 \xE7\xED\xE0\xF7\xE5\xED\xE8\xFF:\r\n";
// "\": ожидается шестнадцатеричное число"
const char* const SExpectHex = "\": \xEE\xE6\xE8\xE4\xE0\xE5\xF2\xF1\xFF \xF8\xE5\xF1\xF2\xED\xE0\xE4\xF6\xE0\xF2\xE5"
                               "\xF0\xE8\xF7\xED\xEE\xE5 \xF7\xE8\xF1\xEB\xEE";
const char* const SInvalidCast = "Invalid class typecast";
// "Узел нельзя вставить в самого себя или в своего потомка"
const char* const SChildIsAncestor = "\xD3\xE7\xE5\xEB \xED\xE5\xEB\xFC\xE7\xFF \xE2\xF1\xF2\xE0\xE2\xE8\xF2\xFC "
                                     "\xE2 \xF1\xE0\xEC\xEE\xE3\xEE \xF1\xE5\xE1\xFF \xE8\xEB\xE8 \xE2 "
                                     "\xF1\xE2\xEE\xE5\xE3\xEE \xEF\xEE\xF2\xEE\xEC\xEA\xE0";

std::string Quoted(const std::string& Name) { return "\"" + Name + "\""; }

// Reads plain hex digits of either case, with no sign, prefix or blanks. The range is tested after
// each digit, so the 64-bit accumulator cannot overflow however long the text is, and leading
// zeros do no harm. The 32 bits are then taken as signed: "1F" gives 31, "FFFFFFFF" gives -1, and
// "100000000" is refused, as is empty text.
int32_t ReadHex(const std::string& Text)
{
    uint64_t Value = 0;
    bool Valid = !Text.empty();
    for (const char C : Text) {
        uint32_t Digit;
        if (C >= '0' && C <= '9')
            Digit = static_cast<uint32_t>(C - '0');
        else if (C >= 'A' && C <= 'F')
            Digit = static_cast<uint32_t>(C - 'A' + 10);
        else if (C >= 'a' && C <= 'f')
            Digit = static_cast<uint32_t>(C - 'a' + 10);
        else {
            Valid = false;
            break;
        }
        Value = Value * 16 + Digit;
        if (Value > 0xFFFFFFFFu) {
            Valid = false;
            break;
        }
    }
    if (!Valid)
        ThrowConversionError(Text, SExpectHex);
    return static_cast<int32_t>(static_cast<uint32_t>(Value));
}

// Arrays of items and attribute records: small ones through XmlAllocate, big
// ones from the C heap (so that growing them can be done in place).
void* NewArray(size_t Bytes)
{
    if (Bytes <= CXmlMaxSmallBlock)
        return XmlAllocate(Bytes);
    void* Array = std::malloc(Bytes);
    if (!Array)
        throw std::bad_alloc();
    return Array;
}

// Bytes must be the size the array was allocated with, because the size alone decides which
// allocator gets it back. Callers therefore compute it from the capacity, not from the count.
void FreeArray(void* Array, size_t Bytes) noexcept
{
    if (Bytes <= CXmlMaxSmallBlock)
        XmlFree(Array, Bytes);
    else
        std::free(Array);
}

} // namespace

// Gives the next capacity, in steps that widen with the size: from 0 it goes 4, 8, 12, 28, 44, 60,
// 76, 95. The result is greater than C even for 0, so one call makes room for one more item.
int32_t XmlGrowCapacity(int32_t C) noexcept
{
    if (C > 64)
        return C + C / 4;
    if (C > 8)
        return C + 16;
    return C + 4;
}

// ---------------------------------------------------------------- TXmlNodeList

TXmlNodeList::~TXmlNodeList()
{
    // Comes before the array is freed, since dropping the references reads the items.
    Clear();
    // The items of a list of a store are in the store.
    if (!FStore)
        FreeArray(FItems, static_cast<size_t>(FCapacity) * sizeof(TXmlNode*));
}

// The one read here that checks its index; Delete and SetItem rely on the caller for that. The
// item itself may be null.
IXmlNode TXmlNodeList::GetItem(int32_t Index) const
{
    if (Index < 0 || Index >= FCount)
        throw EXmlError(SListIndexError);
    return FItems[Index];
}

// Only grows; a smaller or equal capacity is ignored. FItems and FCapacity change at the very end,
// so when an allocation throws the list still has its old array and size.
void TXmlNodeList::SetCapacity(int32_t Capacity)
{
    if (Capacity <= FCapacity)
        return;
    const size_t OldBytes = static_cast<size_t>(FCapacity) * sizeof(TXmlNode*);
    const size_t Bytes = static_cast<size_t>(Capacity) * sizeof(TXmlNode*);
    void* Items;
    if (FStore) {
        // The old items stay in the store until it goes.
        Items = FStore->Allocate(Bytes);
        if (FCount > 0)
            std::memcpy(Items, FItems, static_cast<size_t>(FCount) * sizeof(TXmlNode*));
    } else if (OldBytes > CXmlMaxSmallBlock) {
        // Old and new sizes are both above the small-block limit here, so the array came from
        // malloc and may be resized in place. If this fails the old block is still valid and still
        // owned by the list.
        Items = std::realloc(FItems, Bytes);
        if (!Items)
            throw std::bad_alloc();
    } else {
        // The old array is a small block or does not exist yet, while the new one may be of either
        // kind, so the items are copied across and the old array goes back by its own size.
        Items = NewArray(Bytes);
        if (FCount > 0)
            std::memcpy(Items, FItems, static_cast<size_t>(FCount) * sizeof(TXmlNode*));
        FreeArray(FItems, OldBytes);
    }
    FItems = static_cast<TXmlNode**>(Items);
    FCapacity = Capacity;
}

void TXmlNodeList::Grow() { SetCapacity(XmlGrowCapacity(FCapacity)); }

// Index -1 means the end, and FCount is accepted as well. A null Node takes a slot without a
// reference or a parent. The index check and the growth come first, so an exception leaves the
// list as it was.
void TXmlNodeList::Insert(TXmlNode* Node, int32_t Index)
{
    if (Index == -1)
        Index = FCount;
    if (Index < 0 || Index > FCount)
        throw EXmlError(SListIndexError);
    if (FCount == FCapacity)
        Grow();
    if (Index < FCount)
        std::memmove(FItems + Index + 1, FItems + Index, static_cast<size_t>(FCount - Index) * sizeof(TXmlNode*));
    FItems[Index] = Node;
    ++FCount;
    if (Node) {
        Hold(Node);
        if (FOwnerNode)
            Node->SetParentObject(FOwnerNode);
    }
}

// Takes the list's reference to Node in one of two forms, which Drop must undo in the same form: a
// plain link where CountsLink says no, else a full reference. A list inside a store that takes a
// full reference also registers with the store, so that the reference can be given back when the
// store goes.
void TXmlNodeList::Hold(TXmlNode* Node) noexcept
{
    if (!CountsLink(Node)) {
        Node->AddLink();
        return;
    }
    Node->AddRef();
    if (FStore)
        FStore->KeepList(this);
}

// Counterpart of Hold. FStore is read without a null test, so CountsLink may say no only for a
// list that has a store. Plain links are not given back while the store is going, as its nodes go
// with it.
void TXmlNodeList::Drop(TXmlNode* Node) noexcept
{
    if (CountsLink(Node))
        Node->Release();
    else if (!FStore->IsGoing())
        Node->ReleaseLink();
}

// Clears the parent link only if it still points to this list's owner. If a node was added under A
// and later under B, its parent is B, and removing it from A must leave that link alone.
void TXmlNodeList::Unlink(TXmlNode* Node) noexcept
{
    if (FOwnerNode && Node->GetParentObject() == FOwnerNode)
        Node->SetParentObject(nullptr);
}

// The part of an insertion that cannot fail. It needs a free slot (FCount < FCapacity) and checks
// nothing, so Reserve or Grow must have run before.
void TXmlNodeList::AddReserved(TXmlNode* Node) noexcept
{
    // (The caller has taken the reference.)
    if (FStore && CountsLink(Node))
        FStore->KeepList(this);
    FItems[FCount++] = Node;
    if (FOwnerNode)
        Node->SetParentObject(FOwnerNode);
}

// Takes over a newly made node, even on failure: if the array cannot grow, a heap node is deleted
// before the exception goes on, so the caller must not touch it afterwards.
void TXmlNodeList::AddNewSlowly(TXmlNode* Node)
{
    if (FCount == FCapacity) {
        try {
            Grow();
        } catch (...) {
            // A node of a store stays there until the store goes.
            if (!Node->GetStore())
                delete Node;
            throw;
        }
    }
    // A new node with no other holder can have its count set directly. A store node under a full
    // reference goes through AddRef instead, because such references also count towards the store,
    // as Clear relies on.
    if (!Node->GetStore() || !CountsLink(Node))
        Node->SetNewRefCount(1);
    else
        Node->AddRef();
    AddReserved(Node);
}

// Index must be valid; it is not checked. The slot is closed before the node is released, so code
// run by the node's destruction sees a consistent list. The capacity stays.
void TXmlNodeList::Delete(int32_t Index) noexcept
{
    TXmlNode* Node = FItems[Index];
    --FCount;
    if (Index < FCount)
        std::memmove(FItems + Index, FItems + Index + 1, static_cast<size_t>(FCount - Index) * sizeof(TXmlNode*));
    if (Node) {
        Unlink(Node);
        Drop(Node);
    }
}

int32_t TXmlNodeList::IndexOf(const TXmlNode* Node) const noexcept
{
    for (int32_t I = 0; I < FCount; ++I)
        if (FItems[I] == Node)
            return I;
    return -1;
}

// Removes the first occurrence only and returns the index it had, or -1 if the node is not in the
// list.
int32_t TXmlNodeList::Remove(const TXmlNode* Node) noexcept
{
    const int32_t Index = IndexOf(Node);
    if (Index >= 0)
        Delete(Index);
    return Index;
}

// Puts Node in place of the item at Index, which must be valid; null is accepted. The new node is
// held before the old one is dropped, so a node that only the old one kept alive survives the
// exchange. Setting the same node again does nothing.
void TXmlNodeList::SetItem(int32_t Index, TXmlNode* Node) noexcept
{
    TXmlNode* Old = FItems[Index];
    if (Old == Node)
        return;
    if (Node)
        Hold(Node);
    FItems[Index] = Node;
    if (Old) {
        Unlink(Old);
        Drop(Old);
    }
    if (Node && FOwnerNode)
        Node->SetParentObject(FOwnerNode);
}

// Returns the store shared by the first Count items, or null if there is none. Null items are
// skipped, so a list of nulls gives null too. With items from stores S, S and T the third one ends
// the search with null.
TXmlStore* TXmlNodeList::OnlyStoreOfItems(int32_t Count) const noexcept
{
    // (A list of a store holds mostly its own nodes; those of others go one
    // by one.) The look ends at the first item that is not of the store of
    // those before it, at once for a list of nodes of the heap.
    if (FStore)
        return nullptr;
    TXmlStore* Store = nullptr;
    for (int32_t I = 0; I < Count; ++I) {
        const TXmlNode* Node = FItems[I];
        if (!Node)
            continue;
        if (!Node->GetStore() || (Store && Node->GetStore() != Store))
            return nullptr;
        Store = Node->GetStore();
    }
    return Store;
}

void TXmlNodeList::Clear() noexcept
{
    const int32_t Count = FCount;
    if (Count == 0)
        return;
    // A list of a store that is going drops only what lies outside it.
    const bool Going = FStore && FStore->IsGoing();
    // Items all of one store (a loaded document's children, a selection of
    // loaded nodes) drop their references to it at once, after the loop,
    // which keeps it meanwhile. When they were all that kept it, it then
    // goes whole, without its nodes dying one by one (a loaded document
    // going); else each item whose count falls to 0 goes, taking one of them.
    TXmlStore* One = OnlyStoreOfItems(Count);
    // Held counts the store references that go with the items, one for each non-null slot. With
    // three items and a store count of 3 nothing else holds the store, so Whole is true and the
    // node counts are not touched. With a store count of 5 each node is counted down; if one of
    // them falls to 0, Held becomes 2 and that is what the final Release gives back.
    int32_t Held = 0;
    if (One)
        for (int32_t I = 0; I < Count; ++I)
            Held += FItems[I] ? 1 : 0;
    const bool Whole = One && One->GetRefCount() == Held;
    // Set before any node is released, so that code reached from a node's destruction finds the
    // list already empty. The array and its capacity are kept for new items.
    FCount = 0;
    for (int32_t I = 0; I < Count; ++I) {
        // Releasing reads each node: fetch a few ahead.
        if (I + 4 < Count)
            __builtin_prefetch(FItems[I + 4]);
        TXmlNode* Node = FItems[I];
        if (!Node)
            continue;
        if (One) {
            // The parent link is cleared before the reference is dropped in each branch, because
            // the node may not exist afterwards.
            Unlink(Node);
            if (!Whole && Node->FRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
                --Held; // the store reference goes with its destruction
                Destroy(Node);
            }
        } else if (CountsLink(Node)) {
            Unlink(Node);
            // Every node the same way: a destruction that is running (this
            // list's owner going) queues the node, so a deep tree is taken
            // down without recursion.
            Node->Release();
        } else if (!Going) {
            Unlink(Node);
            Node->ReleaseLink();
        }
    }
    // Must follow the loop: this may free the store, and with it the memory of the nodes just
    // visited.
    if (One && Held > 0)
        One->Release(Held);
}

// -------------------------------------------------------------------- TXmlNode

TXmlNode::TXmlNode(TXmlNameTable* NameTable) noexcept : FNameTable(NameTable) { FNameTable->AddRef(); }

// Cleans up in three ways. If the store is going, only the attribute values are destroyed. If a
// store node dies alone, its child list is emptied and released too, but the array stays in the
// store. A heap node also frees its attribute array and gives back its reference to the name
// table.
TXmlNode::~TXmlNode()
{
    if (FStore && FStore->IsGoing()) {
        // A kept node going with its store: its children list is an object
        // of the store (kept itself when it holds what is not), the store
        // holds the name table, the attribute array is in the store.
        for (int32_t I = 0; I < FAttrCount; ++I)
            FAttrs[I].~TXmlAttrData();
        return;
    }
    if (FChildList) {
        // A caller may still hold the list: it must not keep pointing here,
        // nor keep children whose parent links point here.
        FChildList->Clear();
        FChildList->DetachOwner();
        FChildList->ReleaseAlone(); // empty now
    }
    if (FStore) {
        for (int32_t I = 0; I < FAttrCount; ++I)
            FAttrs[I].~TXmlAttrData();
        return;
    }
    DestroyAttrs(FAttrs, FAttrCount, FAttrCapacity);
    ReleaseShared(FNameTable);
}

int32_t TXmlNode::GetValueType() const { return varString; }

Variant TXmlNode::GetValue() { return Variant(GetText()); }

void TXmlNode::SetValue(Variant Value) { SetText(Value.ToString()); }

IXmlDocument TXmlNode::GetOwnerDocument() const noexcept { return FindOwnerDocument(); }

IXmlNodeList TXmlNode::GetChildNodes() { return GetChildList(); }

// Creates the list at the first request, so leaf nodes that are never asked for it carry none. The
// list lives where the node lives; FStore is set on it at once, because the list's destructor and
// its growth go by that field to tell whether the array belongs to the store.
TXmlNodeList* TXmlNode::GetChildList()
{
    if (!FChildList) {
        if (FStore) {
            FChildList = ::new (FStore->Allocate(sizeof(TXmlNodeList))) TXmlNodeList(this);
            FChildList->FStore = FStore;
        } else {
            FChildList = new TXmlNodeList(this);
        }
        FChildList->SetNewRefCount(1); // this node's reference
    }
    return FChildList;
}

namespace {

// A new T(NameTable, Args...) in Store, or on the heap without one.
template <class T, class... A>
T* NewNode(TXmlStore* Store, TXmlNameTable* NameTable, A&&... Args)
{
    if (!Store)
        return new T(NameTable, std::forward<A>(Args)...);
    T* Node = NewStoreNode<T>(*Store, *NameTable, std::forward<A>(Args)...);
    Store->Keep(Node); // it may come to hold text of its own
    return Node;
}

} // namespace

// Makes a node that suits this one: in this node's store if it has one, for a document in its load
// store, else on the heap. The node is returned without a reference or a parent, and the caller
// has to add it to a list.
template <class T, class... A>
T* TXmlNode::MakeNode(A&&... Args)
{
    TXmlStore* Store = FStore;
    // (A document has no parent: most nodes are told apart without a call.)
    if (!Store && !FParentNode && GetNodeType() == ntDocument)
        Store = static_cast<const TXmlDocument*>(this)->GetLoadStore();
    return NewNode<T>(Store, FNameTable, std::forward<A>(Args)...);
}

bool TXmlNode::HasChildNodes() const noexcept { return FChildList && FChildList->GetCount() > 0; }

// Walks up the parent links, starting with the node itself, so the cost grows with the depth.
// Returns null for a tree that is not under a document.
TXmlDocument* TXmlNode::FindOwnerDocument() const noexcept
{
    for (const TXmlNode* Node = this; Node; Node = Node->FParentNode)
        if (Node->GetNodeType() == ntDocument)
            return static_cast<TXmlDocument*>(const_cast<TXmlNode*>(Node));
    return nullptr;
}

bool TXmlNode::GetOwnerKeepWhitespace() const noexcept
{
    const TXmlDocument* Document = FindOwnerDocument();
    return Document ? Document->GetKeepWhitespace() : DefaultKeepWhitespace;
}

// Joins the texts of element, text and CDATA children with single spaces and leaves out empty
// ones: "a", "" and "b" give "a b". Comments and processing instructions do not count. Child
// elements add their own text the same way, so the whole subtree is covered.
std::string TXmlNode::GetChildrenText()
{
    std::string Result;
    if (!FChildList)
        return Result;
    bool First = true;
    for (TXmlNode* Child : *FChildList) {
        if (!Child)
            continue;
        const int32_t Type = Child->GetNodeType();
        if (Type != ntElement && Type != ntText && Type != ntCDATASection)
            continue;
        const std::string Text = Child->GetText();
        if (Text.empty())
            continue;
        if (!First)
            Result += ' ';
        Result += Text;
        First = false;
    }
    return Result;
}

// Turns a null reference into an EXmlError, so the callers can use the result without a test.
TXmlNode* TXmlNode::NodeOf(const IXmlNode& Node)
{
    if (!Node)
        throw EXmlError(SInvalidCast);
    return Node.Get();
}

TXmlNode* TXmlNode::NewChildOf(const IXmlNode& Node) const
{
    TXmlNode* Child = NodeOf(Node);
    // A node among its own descendants would own itself: it could never be
    // freed, and walks up the parent links would not end.
    for (const TXmlNode* Ancestor = this; Ancestor; Ancestor = Ancestor->FParentNode)
        if (Ancestor == Child)
            throw EXmlError(SChildIsAncestor);
    return Child;
}

void TXmlNode::AppendChild(const IXmlNode& Child)
{
    TXmlNode* Node = NewChildOf(Child);
    GetChildList()->Add(Node);
}

// A null RefChild, or one that is not a child of this node, gives index -1, which Insert takes as
// the end. The child therefore goes last instead of raising an error.
void TXmlNode::InsertBefore(const IXmlNode& Child, const IXmlNode& RefChild)
{
    TXmlNodeList* List = GetChildList();
    const int32_t Index = RefChild ? List->IndexOf(RefChild.Get()) : -1;
    List->Insert(NewChildOf(Child), Index);
}

// Does nothing if OldChild is null or not a child; NewChild is not even checked then.
void TXmlNode::ReplaceChild(const IXmlNode& NewChild, const IXmlNode& OldChild)
{
    TXmlNodeList* List = GetChildList();
    const int32_t Index = OldChild ? List->IndexOf(OldChild.Get()) : -1;
    if (Index < 0)
        return;
    List->SetItem(Index, NewChildOf(NewChild));
}

int32_t TXmlNode::RemoveChild(const IXmlNode& Child)
{
    TXmlNodeList* List = GetChildList();
    return Child ? List->Remove(Child.Get()) : -1;
}

// Creates a node as the last child and returns a reference to it. The order matters: Reserve may
// throw, but then no node exists yet, and after MakeNode nothing is left that could fail and lose
// the node. For an element, GetChildList may first turn its value into a text child, and the new
// node follows that.
template <class T, class... A>
TXmlPtr<T> TXmlNode::AppendNew(A&&... Args)
{
    TXmlNodeList* List = GetChildList();
    List->Reserve();
    T* Node = MakeNode<T>(std::forward<A>(Args)...);
    // A store node takes the list's reference here and the returned pointer adds its own. A heap
    // node gets both at once below, and Adopt takes the second without counting again.
    if (Node->GetStore()) {
        if (List->CountsLink(Node))
            Node->AddRef();
        else
            Node->AddLink();
        List->AddReserved(Node);
        return TXmlPtr<T>(Node);
    }
    Node->SetNewRefCount(2); // the list's reference and the one returned
    List->AddReserved(Node);
    return TXmlPtr<T>::Adopt(Node);
}

IXmlElement TXmlNode::AppendElement(int32_t NameID) { return AppendNew<TXmlElement>(NameID); }

IXmlElement TXmlNode::AppendElement(std::string_view Name) { return AppendElement(FNameTable->GetNameID(Name)); }

IXmlText TXmlNode::AppendText(std::string Text) { return AppendNew<TXmlText>(Variant(std::move(Text))); }

IXmlCDATASection TXmlNode::AppendCDATA(std::string Text) { return AppendNew<TXmlCDATASection>(std::move(Text)); }

IXmlComment TXmlNode::AppendComment(std::string Text) { return AppendNew<TXmlComment>(std::move(Text)); }

IXmlProcessingInstruction TXmlNode::AppendProcessingInstruction(int32_t TargetID, std::string Data)
{
    return AppendNew<TXmlProcessingInstruction>(TargetID, std::move(Data));
}

IXmlProcessingInstruction TXmlNode::AppendProcessingInstruction(std::string_view Target, std::string Data)
{
    return AppendProcessingInstruction(FNameTable->GetNameID(Target), std::move(Data));
}

// Returns the first child with this name, or null. It asks for the child list, so even a search
// can create the list and turn an element's value into a text child.
TXmlNode* TXmlNode::FindChild(int32_t NameID)
{
    for (TXmlNode* Child : *GetChildList())
        if (Child && Child->GetNodeNameID() == NameID)
            return Child;
    return nullptr;
}

std::string TXmlNode::GetChildText(std::string_view Name, std::string_view Default)
{
    return GetChildText(FNameTable->GetNameID(Name), Default);
}

// Default stands in for a missing child only; a child that exists but is empty gives an empty
// string.
std::string TXmlNode::GetChildText(int32_t NameID, std::string_view Default)
{
    TXmlNode* Child = FindChild(NameID);
    return Child ? Child->GetText() : std::string(Default);
}

void TXmlNode::SetChildText(std::string_view Name, std::string Text)
{
    SetChildText(FNameTable->GetNameID(Name), std::move(Text));
}

// Sets the first child of that name and leaves later ones alone; without one, an element is
// appended.
void TXmlNode::SetChildText(int32_t NameID, std::string Text)
{
    TXmlNode* Child = FindChild(NameID);
    if (!Child)
        Child = AppendElement(NameID).Get(); // the list keeps it alive
    Child->SetText(std::move(Text));
}

void TXmlNode::RemoveAllChildren() noexcept
{
    if (FChildList)
        FChildList->Clear();
}

void TXmlNode::RemoveTextChildren()
{
    // The existing children only: a value still held is not a child yet.
    TXmlNodeList* List = FChildList;
    if (!List)
        return;
    // Goes from the end, so that deleting an item shifts only those already looked at.
    for (int32_t I = List->GetCount() - 1; I >= 0; --I) {
        TXmlNode* Child = List->Item(I);
        if (Child && (Child->GetNodeType() == ntText || Child->GetNodeType() == ntCDATASection))
            List->Delete(I);
    }
}

// ------------------------------------------------------------------ attributes

TXmlAttrData* TXmlNode::FindAttribute(int32_t NameID) noexcept
{
    for (int32_t I = 0; I < FAttrCount; ++I)
        if (FAttrs[I].NameID == NameID)
            return &FAttrs[I];
    return nullptr;
}

const TXmlAttrData* TXmlNode::FindAttribute(int32_t NameID) const noexcept
{
    return const_cast<TXmlNode*>(this)->FindAttribute(NameID);
}

// Count is the number of constructed records and Capacity the size of the array: destructors run
// for the first, the memory goes back by the second.
void TXmlNode::DestroyAttrs(TXmlAttrData* Attrs, int32_t Count, int32_t Capacity) noexcept
{
    for (int32_t I = 0; I < Count; ++I)
        Attrs[I].~TXmlAttrData();
    FreeArray(Attrs, static_cast<size_t>(Capacity) * sizeof(TXmlAttrData));
}

// A node without an attribute array gets one of exactly Count records, filled in one pass. IDs are
// not compared there, so they must differ from each other: of two records with one ID,
// FindAttribute would see only the first. A node that already has an array, even an empty one left
// by RemoveAllAttributes, takes them one by one, replacing values with the same ID.
void TXmlNode::AddStoredAttributes(const TXmlStoredAttr* Attrs, int32_t Count)
{
    if (FAttrCount != 0 || FAttrCapacity != 0) {
        for (int32_t I = 0; I < Count; ++I)
            SetStoredAttribute(Attrs[I].NameID, Attrs[I].Text());
        return;
    }
    const size_t Bytes = static_cast<size_t>(Count) * sizeof(TXmlAttrData);
    FAttrs = static_cast<TXmlAttrData*>(FStore ? FStore->Allocate(Bytes) : NewArray(Bytes));
    FAttrCapacity = Count;
    for (int32_t I = 0; I < Count; ++I)
        new (&FAttrs[I]) TXmlAttrData{Attrs[I].NameID, Variant::FromStoredText(varString, Attrs[I].Text())};
    FAttrCount = Count;
}

void TXmlNode::SetStoredAttribute(int32_t NameID, std::string_view Text)
{
    if (TXmlAttrData* Attr = FindAttribute(NameID)) {
        Attr->Value = Variant::FromStoredText(varString, Text);
        return;
    }
    // Built in its record.
    new (NewAttrSlot()) TXmlAttrData{NameID, Variant::FromStoredText(varString, Text)};
    ++FAttrCount;
}

void TXmlNode::SetAttrCapacity(int32_t Capacity)
{
    // Only the records in use are constructed; the spare ones are raw memory.
    if (Capacity <= FAttrCapacity)
        return;
    const size_t Bytes = static_cast<size_t>(Capacity) * sizeof(TXmlAttrData);
    // Allocated before anything is changed, so a failure leaves the attributes intact. The values
    // are then moved over, and the emptied old records still need their destructors run.
    auto* Attrs = static_cast<TXmlAttrData*>(FStore ? FStore->Allocate(Bytes) : NewArray(Bytes));
    for (int32_t I = 0; I < FAttrCount; ++I)
        new (&Attrs[I]) TXmlAttrData{FAttrs[I].NameID, std::move(FAttrs[I].Value)};
    if (FStore) {
        // The old records stay in the store until it goes.
        for (int32_t I = 0; I < FAttrCount; ++I)
            FAttrs[I].~TXmlAttrData();
    } else {
        DestroyAttrs(FAttrs, FAttrCount, FAttrCapacity);
    }
    FAttrs = Attrs;
    FAttrCapacity = Capacity;
}

// Returns raw memory behind the last record, not yet counted. The caller constructs the record
// there and then raises FAttrCount; in that order, an exception while the value is built leaves no
// half-made record to destroy. The pointer holds only until the array next grows.
TXmlAttrData* TXmlNode::NewAttrSlot()
{
    if (FAttrCount == FAttrCapacity)
        SetAttrCapacity(XmlGrowCapacity(FAttrCapacity));
    return &FAttrs[FAttrCount];
}

// Adds without looking for the name, so the caller must know that NameID is not there yet.
// SetVariantAttribute comes here only after its search has failed.
void TXmlNode::AppendAttribute(int32_t NameID, Variant Value)
{
    EditedBy(Value);
    new (NewAttrSlot()) TXmlAttrData{NameID, std::move(Value)};
    ++FAttrCount;
}

void TXmlNode::RemoveAttribute(std::string_view Name) { RemoveAttribute(FNameTable->GetNameID(Name)); }

// Keeps the order of the rest by moving later records down one place: with IDs 5, 7, 9, removing 7
// leaves 5, 9. The last record, now moved from, is then destroyed. An unknown ID is ignored.
void TXmlNode::RemoveAttribute(int32_t NameID) noexcept
{
    int32_t Index = 0;
    while (Index < FAttrCount && FAttrs[Index].NameID != NameID)
        ++Index;
    if (Index == FAttrCount)
        return;
    for (int32_t I = Index + 1; I < FAttrCount; ++I) {
        FAttrs[I - 1].NameID = FAttrs[I].NameID;
        FAttrs[I - 1].Value = std::move(FAttrs[I].Value);
    }
    --FAttrCount;
    FAttrs[FAttrCount].~TXmlAttrData();
}

void TXmlNode::RemoveAllAttributes() noexcept
{
    // The count is cleared first and the array is kept, so attributes added later reuse its space.
    const int32_t Count = FAttrCount;
    FAttrCount = 0;
    for (int32_t I = 0; I < Count; ++I)
        FAttrs[I].~TXmlAttrData();
}

bool TXmlNode::HasAttribute(std::string_view Name) { return HasAttribute(FNameTable->GetNameID(Name)); }

// A missing attribute counts as a string, so this cannot be used to tell whether it exists.
int32_t TXmlNode::GetAttributeType(int32_t NameID) const noexcept
{
    const TXmlAttrData* Attr = FindAttribute(NameID);
    return Attr ? Attr->Value.VarType() : varString;
}

int32_t TXmlNode::GetAttributeType(std::string_view Name) { return GetAttributeType(FNameTable->GetNameID(Name)); }

Variant TXmlNode::GetVariantAttribute(int32_t NameID, const Variant& Default) const
{
    const TXmlAttrData* Attr = FindAttribute(NameID);
    return Attr ? Attr->Value : Default;
}

Variant TXmlNode::GetVariantAttribute(std::string_view Name, const Variant& Default)
{
    return GetVariantAttribute(FNameTable->GetNameID(Name), Default);
}

void TXmlNode::SetVariantAttribute(int32_t NameID, Variant Value)
{
    EditedBy(Value);
    if (TXmlAttrData* Attr = FindAttribute(NameID))
        Attr->Value = std::move(Value);
    else
        AppendAttribute(NameID, std::move(Value));
}

void TXmlNode::SetVariantAttribute(std::string_view Name, Variant Value)
{
    SetVariantAttribute(FNameTable->GetNameID(Name), std::move(Value));
}

// Fails only when the attribute is missing; one that is present but empty is returned as an empty
// string.
std::string TXmlNode::GetRequiredAttribute(int32_t NameID) const
{
    const TXmlAttrData* Attr = FindAttribute(NameID);
    if (!Attr)
        throw EXmlError(SAttrNotSet + Quoted(FNameTable->GetName(NameID)));
    return Attr->Value.ToString();
}

std::string TXmlNode::GetRequiredAttribute(std::string_view Name)
{
    return GetRequiredAttribute(FNameTable->GetNameID(Name));
}

std::string TXmlNode::GetAttribute(int32_t NameID, std::string_view Default) const
{
    const TXmlAttrData* Attr = FindAttribute(NameID);
    return Attr ? Attr->Value.ToString() : std::string(Default);
}

std::string TXmlNode::GetAttribute(std::string_view Name, std::string_view Default)
{
    return GetAttribute(FNameTable->GetNameID(Name), Default);
}

// Shared by the text setters. Edited is called before the search, and an existing record keeps its
// place, so setting an attribute again does not change the order.
template <class T>
void TXmlNode::EmplaceAttribute(int32_t NameID, T&& Source)
{
    // The value is built once, in its record: no moves of the text.
    Edited();
    if (TXmlAttrData* Attr = FindAttribute(NameID)) {
        Attr->Value = Variant(std::forward<T>(Source));
        return;
    }
    new (NewAttrSlot()) TXmlAttrData{NameID, Variant(std::forward<T>(Source))};
    ++FAttrCount;
}

void TXmlNode::SetAttribute(int32_t NameID, std::string Text) { EmplaceAttribute(NameID, std::move(Text)); }

void TXmlNode::SetAttribute(std::string_view Name, std::string Text)
{
    EmplaceAttribute(FNameTable->GetNameID(Name), std::move(Text));
}

void TXmlNode::SetAttribute(int32_t NameID, const char* Text) { EmplaceAttribute(NameID, Text); }

void TXmlNode::SetAttribute(int32_t NameID, std::string_view Text) { EmplaceAttribute(NameID, Text); }

void TXmlNode::SetAttribute(std::string_view Name, const char* Text)
{
    EmplaceAttribute(FNameTable->GetNameID(Name), Text);
}

// As in the other typed getters, Default is for a missing attribute only. A value that is present
// goes through the conversion, and a failure there is not replaced by Default.
bool TXmlNode::GetBoolAttribute(int32_t NameID, bool Default) const
{
    const TXmlAttrData* Attr = FindAttribute(NameID);
    return Attr ? Attr->Value.ToBool() : Default;
}

bool TXmlNode::GetBoolAttribute(std::string_view Name, bool Default)
{
    return GetBoolAttribute(FNameTable->GetNameID(Name), Default);
}

void TXmlNode::SetBoolAttribute(int32_t NameID, bool Value) { SetVariantAttribute(NameID, Variant(Value)); }

void TXmlNode::SetBoolAttribute(std::string_view Name, bool Value)
{
    SetVariantAttribute(FNameTable->GetNameID(Name), Variant(Value));
}

int32_t TXmlNode::GetIntAttribute(int32_t NameID, int32_t Default) const
{
    const TXmlAttrData* Attr = FindAttribute(NameID);
    return Attr ? Attr->Value.ToInt32() : Default;
}

int32_t TXmlNode::GetIntAttribute(std::string_view Name, int32_t Default)
{
    return GetIntAttribute(FNameTable->GetNameID(Name), Default);
}

void TXmlNode::SetIntAttribute(int32_t NameID, int32_t Value) { SetVariantAttribute(NameID, Variant(Value)); }

void TXmlNode::SetIntAttribute(std::string_view Name, int32_t Value)
{
    SetVariantAttribute(FNameTable->GetNameID(Name), Variant(Value));
}

// A value held as text is parsed in the XML form, while one held in another type, such as that
// stored by SetDateTimeAttribute, is converted directly without passing through text.
TDateTime TXmlNode::GetDateTimeAttribute(int32_t NameID, TDateTime Default) const
{
    const TXmlAttrData* Attr = FindAttribute(NameID);
    if (!Attr)
        return Default;
    if (Attr->Value.IsText())
        return ParseXmlDateTime(Attr->Value.ToString());
    return Attr->Value.ToDateTime();
}

TDateTime TXmlNode::GetDateTimeAttribute(std::string_view Name, TDateTime Default)
{
    return GetDateTimeAttribute(FNameTable->GetNameID(Name), Default);
}

void TXmlNode::SetDateTimeAttribute(int32_t NameID, TDateTime Value)
{
    SetVariantAttribute(NameID, Variant::FromDateTime(Value));
}

void TXmlNode::SetDateTimeAttribute(std::string_view Name, TDateTime Value)
{
    SetVariantAttribute(FNameTable->GetNameID(Name), Variant::FromDateTime(Value));
}

double TXmlNode::GetFloatAttribute(int32_t NameID, double Default) const
{
    const TXmlAttrData* Attr = FindAttribute(NameID);
    if (!Attr)
        return Default;
    // Numbers are returned without a detour through text, which could cost digits; anything else
    // is parsed as XML float text.
    if (Attr->Value.IsNumber())
        return Attr->Value.ToDouble();
    return ParseXmlFloat(Attr->Value.ToString());
}

double TXmlNode::GetFloatAttribute(std::string_view Name, double Default)
{
    return GetFloatAttribute(FNameTable->GetNameID(Name), Default);
}

void TXmlNode::SetFloatAttribute(int32_t NameID, double Value) { SetVariantAttribute(NameID, Variant(Value)); }

void TXmlNode::SetFloatAttribute(std::string_view Name, double Value)
{
    SetVariantAttribute(FNameTable->GetNameID(Name), Variant(Value));
}

int32_t TXmlNode::GetHexAttribute(std::string_view Name, int32_t Default)
{
    return GetHexAttribute(FNameTable->GetNameID(Name), Default);
}

// Always goes through text, whatever type the value has: the text "10" is read as 16.
int32_t TXmlNode::GetHexAttribute(int32_t NameID, int32_t Default) const
{
    const TXmlAttrData* Attr = FindAttribute(NameID);
    return Attr ? ReadHex(Attr->Value.ToString()) : Default;
}

void TXmlNode::SetHexAttribute(std::string_view Name, int32_t Value, int32_t Digits)
{
    SetHexAttribute(FNameTable->GetNameID(Name), Value, Digits);
}

// Writes upper-case digits from the lowest four bits up, each put in front of the others. The
// unsigned copy makes the shift reach 0 for negative values, and the test for empty text gives 0
// its one digit. Digits is a minimum width: 255 with 4 gives "00FF", 255 with 1 gives "FF", and -1
// gives "FFFFFFFF".
void TXmlNode::SetHexAttribute(int32_t NameID, int32_t Value, int32_t Digits)
{
    static const char HexDigits[] = "0123456789ABCDEF";
    std::string Text;
    for (uint32_t V = static_cast<uint32_t>(Value); V != 0 || Text.empty(); V >>= 4)
        Text.insert(Text.begin(), HexDigits[V & 15]);
    if (Digits > static_cast<int32_t>(Text.size()))
        Text.insert(0, static_cast<size_t>(Digits) - Text.size(), '0');
    SetVariantAttribute(NameID, Variant(std::move(Text)));
}

int32_t TXmlNode::GetChoiceAttribute(std::string_view Name, const std::vector<std::string>& Allowed, int32_t Default)
{
    return GetChoiceAttribute(FNameTable->GetNameID(Name), Allowed, Default);
}

// Returns the index in Allowed of the first entry that matches: with "yes" and "no", the text "no"
// gives 1. A missing attribute gives Default, but a present one that matches nothing raises an
// error naming the attribute, the node and the allowed values, one to a line.
int32_t TXmlNode::GetChoiceAttribute(int32_t NameID, const std::vector<std::string>& Allowed, int32_t Default) const
{
    const TXmlAttrData* Attr = FindAttribute(NameID);
    if (!Attr)
        return Default;
    const std::string Text = Attr->Value.ToString();
    for (size_t I = 0; I < Allowed.size(); ++I)
        if (AnsiSameText(Text, Allowed[I]))
            return static_cast<int32_t>(I);
    std::string List;
    for (size_t I = 0; I < Allowed.size(); ++I) {
        if (I > 0)
            List += "\r\n";
        List += Allowed[I];
    }
    throw EXmlError(SBadChoice1 + FNameTable->GetName(NameID) + SBadChoice2 + GetNodeName() + SBadChoice3 + List);
}

int32_t TXmlNode::GetRequiredChoiceAttribute(std::string_view Name, const std::vector<std::string>& Allowed)
{
    return GetRequiredChoiceAttribute(FNameTable->GetNameID(Name), Allowed);
}

int32_t TXmlNode::GetRequiredChoiceAttribute(int32_t NameID, const std::vector<std::string>& Allowed) const
{
    // Tested beforehand, so the -1 passed on as the default is never returned.
    if (!FindAttribute(NameID))
        throw EXmlError(SAttrNotFound + Quoted(FNameTable->GetName(NameID)));
    return GetChoiceAttribute(NameID, Allowed, -1);
}

// ----------------------------------------------------------------- TXmlElement

TXmlNodeList* TXmlElement::GetChildList()
{
    TXmlNodeList* List = TXmlNode::GetChildList();
    if (!FValue.IsEmptyOrNull()) {
        Variant Value(std::move(FValue));
        FValue.Clear();
        List->AddNew(MakeNode<TXmlText>(std::move(Value)));
    }
    return List;
}

// Children take precedence over the value. A list that exists but is empty does not count, so the
// value is still found after the children are gone.
std::string TXmlElement::GetText()
{
    if (HasChildNodes())
        return GetChildrenText();
    return FValue.IsEmpty() ? std::string() : VariantToXmlText(FValue);
}

// Goes through RemoveAllChildren and not GetChildList, which would first make a child of the old
// value. The text is held in FValue until the list is asked for; attributes are not touched.
void TXmlElement::SetText(std::string Text)
{
    Edited();
    RemoveAllChildren();
    FValue = Variant(std::move(Text));
}

int32_t TXmlElement::GetValueType() const
{
    return HasChildNodes() || FValue.IsEmpty() ? varString : FValue.VarType();
}

// Returns the value in its own type as long as there are no children; with children it is their
// joined text.
Variant TXmlElement::GetValue()
{
    if (HasChildNodes())
        return Variant(GetChildrenText());
    return FValue;
}

void TXmlElement::SetValue(Variant Value)
{
    EditedBy(Value);
    RemoveAllChildren();
    FValue = std::move(Value);
}

void TXmlElement::SetTextAsCDATA(std::string_view Text)
{
    RemoveTextChildren();
    TXmlNodeList* List = GetChildList();
    // A CDATA section cannot contain its own end mark, so the text is cut after the first bracket
    // of each mark. "a]]>b" becomes the sections "a]" and "]>b", neither of which contains the
    // mark. Empty text still adds one empty section.
    for (;;) {
        const size_t End = Text.find("]]>");
        if (End == std::string_view::npos) {
            List->AddNew(MakeNode<TXmlCDATASection>(std::string(Text)));
            return;
        }
        List->AddNew(MakeNode<TXmlCDATASection>(std::string(Text.substr(0, End + 1))));
        Text.remove_prefix(End + 1);
    }
}

void TXmlElement::SetTextAsBase64(const void* Bytes, size_t Count, int LineLength)
{
    RemoveTextChildren();
    TXmlNodeList* List = GetChildList();
    List->AddNew(MakeNode<TXmlText>(Variant(Base64Encode(Bytes, Count, LineLength))));
}

std::string TXmlElement::GetTextFromBase64() { return Base64Decode(GetText()); }

// ------------------------------------------------------ character data, text

std::string TXmlCharacterData::GetText()
{
    const std::string_view Data = GetData();
    if (GetOwnerKeepWhitespace())
        return std::string(Data);
    size_t Begin = 0, End = Data.size();
    while (Begin < End && static_cast<unsigned char>(Data[Begin]) <= 32)
        ++Begin;
    while (End > Begin && static_cast<unsigned char>(Data[End - 1]) <= 32)
        --End;
    return std::string(Data.substr(Begin, End - Begin));
}

// Not trimmed here, whatever the whitespace setting.
std::string TXmlText::GetText() { return VariantToXmlText(FValue); }

// ---------------------------------------------------------------- TXmlDocument

TXmlDocument::TXmlDocument(TXmlNameTable* NameTable)
    : TXmlNode(NameTable ? NameTable : DefaultNameTable()), FKeepWhitespace(DefaultKeepWhitespace)
{
}

// Runs before the base destructor clears the children. If the document still held its reference
// then, the store's count would be above the number of children, and Clear would have to take the
// nodes down one by one instead of letting the store go whole.
TXmlDocument::~TXmlDocument() { ReleaseLoadStore(); }

void TXmlDocument::ReleaseLoadStore() noexcept
{
    if (FLoadStore)
        std::exchange(FLoadStore, nullptr)->Release();
}

// Picks up the store of the first child that has one and keeps a reference, so that nodes created
// later through this document go into the same memory. If no child comes from a store, the field
// stays null and new nodes go on the heap.
void TXmlDocument::TakeLoadStore() noexcept
{
    ReleaseLoadStore();
    if (FChildList)
        for (TXmlNode* Child : *FChildList)
            if (Child && Child->GetStore()) {
                FLoadStore = Child->GetStore();
                FLoadStore->AddRef();
                return;
            }
}

// Makes a node for the Create methods. It belongs to no list yet, so the reference they return is
// what keeps it until it is appended.
template <class T, class... A>
T* TXmlDocument::New(A&&... Args)
{
    return NewNode<T>(FLoadStore, FNameTable, std::forward<A>(Args)...);
}

std::string TXmlDocument::GetText()
{
    GetChildList();
    return GetChildrenText();
}

void TXmlDocument::SetText(std::string Text)
{
    RemoveAllChildren();
    // Made on the heap even if there is a load store, where the memory of replaced texts would
    // stay until the store goes.
    GetChildList()->AddNew(new TXmlText(FNameTable, Variant(std::move(Text)))); // the list is empty
}

// Returns the first element among the children, passing over comments and the like, or null. It
// does not create the child list.
IXmlElement TXmlDocument::GetDocumentElement() const noexcept
{
    if (FChildList)
        for (TXmlNode* Child : *FChildList)
            if (Child && Child->GetNodeType() == ntElement)
                return static_cast<TXmlElement*>(Child);
    return nullptr;
}

IXmlElement TXmlDocument::CreateElement(int32_t NameID) { return New<TXmlElement>(NameID); }

IXmlElement TXmlDocument::CreateElement(std::string_view Name) { return CreateElement(FNameTable->GetNameID(Name)); }

IXmlText TXmlDocument::CreateTextNode(std::string Text) { return New<TXmlText>(Variant(std::move(Text))); }

IXmlCDATASection TXmlDocument::CreateCDATASection(std::string Text)
{
    return New<TXmlCDATASection>(std::move(Text));
}

IXmlComment TXmlDocument::CreateComment(std::string Text) { return New<TXmlComment>(std::move(Text)); }

IXmlProcessingInstruction TXmlDocument::CreateProcessingInstruction(std::string_view Target, std::string Data)
{
    return CreateProcessingInstruction(FNameTable->GetNameID(Target), std::move(Data));
}

IXmlProcessingInstruction TXmlDocument::CreateProcessingInstruction(int32_t TargetID, std::string Data)
{
    return New<TXmlProcessingInstruction>(TargetID, std::move(Data));
}

// NameTable must not be null. It is referenced before the old one is released, so that passing the
// current table cannot free it. Only the document's own pointer changes: IDs already stored are
// not translated, and existing children keep the table they have.
void TXmlDocument::ReplaceNameTable(TXmlNameTable* NameTable) noexcept
{
    NameTable->AddRef();
    FNameTable->Release();
    FNameTable = NameTable;
}
