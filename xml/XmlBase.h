// The base of every object of the XML library: an intrusive, atomically
// changed reference count, the counted handle type behind the I... names, and
// the library's one error kind.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/Exceptions.h"

// Every failure of the XML library: the message is Windows-1251 bytes
// (Message()); MessageUtf8() and what() give it for display.
class EXmlError : public Exception {
public:
    using Exception::Exception;
};

// Memory for the library's objects and their small arrays (operator new and
// the sized operator delete: Free must get the Size given to Allocate).
// Arrays bigger than CXmlMaxSmallBlock bytes come from the C heap instead, so
// that growing them can be done in place.
inline constexpr size_t CXmlMaxSmallBlock = 512;
void* XmlAllocate(size_t Size);
void XmlFree(void* Block, size_t Size) noexcept;

class TXmlBase;

// The memory of the nodes one load builds (the text parser's, the binary
// reader's): their objects, attribute and item arrays and the characters of
// their strings are carved from a few large blocks, freed together when the
// store goes.
//
// Objects of a store keep their own counts, as every object does, so they
// live and die by the same rules as the others; what changes is where their
// memory goes. The store itself counts the references to its objects that
// come from outside it (handles, lists of the heap or of another store) and
// the holds of loads and documents: while that count is above 0, an object
// whose own count falls to 0 is destroyed in place (its memory stays in the
// store); when it falls to 0, nothing outside can reach any of its objects,
// and the store frees its blocks without visiting them. Only the objects
// that hold something outside the store (a node of another store or of the
// heap in their children, a value owning its text) are kept on a list whose
// destructors then run.
class TXmlStore {
public:
    // A store holding a reference to NameTable, the name table of its nodes;
    // open (see SetOpen), with one reference for the caller.
    static TXmlStore* Create(TXmlBase* NameTable);
    TXmlStore(const TXmlStore&) = delete;
    TXmlStore& operator=(const TXmlStore&) = delete;

    void AddRef() noexcept { FRefCount.fetch_add(1, std::memory_order_relaxed); }
    // The last reference frees the store: the kept objects' destructors run,
    // then the blocks go. (The last one needs no atomic change: nobody else
    // can reach the store to add one.)
    void Release() noexcept { Release(1); }
    // Drops Count references at once.
    void Release(int32_t Count) noexcept
    {
        if (FRefCount.load(std::memory_order_acquire) == Count ||
            FRefCount.fetch_sub(Count, std::memory_order_acq_rel) == Count)
            Destroy(this);
    }
    int32_t GetRefCount() const noexcept { return FRefCount.load(std::memory_order_relaxed); }

    // Size bytes aligned for any of the library's objects, freed with the store.
    void* Allocate(size_t Size)
    {
        if (!FOpen)
            return AllocateLocked(Size, 8);
        return Carve(Size, 8);
    }
    // A copy of Text in the store.
    std::string_view CopyText(const char* Text, size_t Size)
    {
        if (!FOpen || Size > static_cast<size_t>(FEnd - FNext))
            return CopyTextSlowly(Text, Size);
        char* Chars = FNext;
        FNext += Size;
        CopyChars(Chars, Text, Size);
        return {Chars, Size};
    }
    // While a store is open only the load filling it can reach it, so it
    // allocates and keeps without a lock; a finished load closes it, and
    // edits made later (from any thread) take the store's lock.
    void SetOpen(bool Open) noexcept { FOpen = Open; }
    // Puts Object, an object of this store that now holds something outside
    // it, on the list of objects whose destructors run when the store goes
    // (once: later calls do nothing). KeepList for a node list: lists go
    // first, while the nodes they hold are still whole.
    void Keep(TXmlBase* Object) noexcept { Keep(Object, 0); }
    void KeepList(TXmlBase* List) noexcept { Keep(List, CKeptList); }
    // Takes a destroyed object off that list.
    void Forget(TXmlBase* Object) noexcept;
    // Number of kept objects (for tests and diagnostics).
    size_t GetKeptCount() const noexcept { return FKeptCount - FForgotten; }
    // True while the store frees its blocks: its objects' destructors then
    // release only what lies outside it.
    bool IsGoing() const noexcept { return FGoing; }

private:
    TXmlStore() = default;
    ~TXmlStore() = default;
    static void Destroy(TXmlStore* Store) noexcept;
    void* Carve(size_t Size, size_t Align)
    {
        char* P = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(FNext) + (Align - 1)) & ~uintptr_t(Align - 1));
        if (static_cast<size_t>(FEnd - P) < Size)
            return NewBlock(Size);
        FNext = P + Size;
        return P;
    }
    void* AllocateLocked(size_t Size, size_t Align);
    // memcpy, the short copies of most names and values without a call:
    // two words that may overlap.
    static void CopyChars(char* To, const char* From, size_t Size) noexcept
    {
        if (Size >= 8 && Size <= 16) {
            uint64_t First, Last;
            std::memcpy(&First, From, 8);
            std::memcpy(&Last, From + Size - 8, 8);
            std::memcpy(To, &First, 8);
            std::memcpy(To + Size - 8, &Last, 8);
        } else if (Size >= 4 && Size < 8) {
            uint32_t First, Last;
            std::memcpy(&First, From, 4);
            std::memcpy(&Last, From + Size - 4, 4);
            std::memcpy(To, &First, 4);
            std::memcpy(To + Size - 4, &Last, 4);
        } else {
            std::memcpy(To, From, Size);
        }
    }
    std::string_view CopyTextSlowly(const char* Text, size_t Size);
    // Starts a new block and carves Size bytes from it.
    void* NewBlock(size_t Size);
    // Kept objects are recorded with this bit for lists.
    static constexpr uintptr_t CKeptList = 1;
    void Keep(TXmlBase* Object, uintptr_t Tag) noexcept;
    void KeepLocked(TXmlBase* Object, uintptr_t Tag) noexcept;

    struct TBlock {
        TBlock* Next;
    };

    std::atomic<int32_t> FRefCount{0};
    bool FOpen = true;
    bool FGoing = false;
    char* FNext = nullptr;
    char* FEnd = nullptr;
    TBlock* FBlocks = nullptr; // the blocks after the first, newest first
    size_t FBlockSize = 0;     // the size of the newest block
    uintptr_t* FKept = nullptr; // the objects, tagged
    size_t FKeptCount = 0;
    size_t FKeptCapacity = 0;
    size_t FForgotten = 0;
    TXmlBase* FNameTable = nullptr;
    std::mutex FLock;
};

// The reference of a load to the store it fills (the one Create gives):
// closes the store and drops the reference when the load ends, however it ends.
class TXmlStoreHold {
public:
    explicit TXmlStoreHold(TXmlStore* Store) noexcept : FStore(Store) {}
    TXmlStoreHold(const TXmlStoreHold&) = delete;
    TXmlStoreHold& operator=(const TXmlStoreHold&) = delete;
    ~TXmlStoreHold()
    {
        FStore->SetOpen(false);
        FStore->Release();
    }
    TXmlStore& operator*() const noexcept { return *FStore; }
    TXmlStore* Get() const noexcept { return FStore; }

private:
    TXmlStore* FStore;
};

// A reference-counted library object. A new object has the count 0; the first
// handle that takes it raises the count to 1. When the count falls back to 0
// the object is destroyed; objects whose destruction is set off by another
// destruction are queued and destroyed one after the other, so freeing a
// deeply nested tree does not recurse once per level. An object of a store
// (GetStore) counts like any other, and each reference from outside its store
// counts the store too (see TXmlStore); it is destroyed in place and its
// memory goes with the store.
class TXmlBase {
public:
    TXmlBase() = default;
    TXmlBase(const TXmlBase&) = delete;
    TXmlBase& operator=(const TXmlBase&) = delete;
    virtual ~TXmlBase()
    {
        if (FKeptSlot != 0)
            FStore->Forget(this);
    }

    // Objects live in the library's blocks (XmlAllocate); the deleting
    // destructor passes the size of the object's own class.
    static void* operator new(size_t Size) { return XmlAllocate(Size); }
    static void operator delete(void* Block, size_t Size) noexcept { XmlFree(Block, Size); }

    // The object itself (what a handle of any of the library's types leads to).
    TXmlBase* GetObject() noexcept { return this; }

    // A reference from outside the object's store (a handle, a list of the
    // heap or of another store), or to an object of the heap.
    void AddRef() noexcept
    {
        if (FStore)
            FStore->AddRef();
        FRefCount.fetch_add(1, std::memory_order_relaxed);
    }
    // Drops one such reference; the last one destroys the object.
    void Release() noexcept
    {
        if (FStore) {
            ReleaseStored();
            return;
        }
        // The last reference: nobody else can reach the object to add one,
        // so no atomic change is needed (the acquire load orders the other
        // holders' earlier releases before the destruction).
        if (FRefCount.load(std::memory_order_acquire) == 1) {
            FRefCount.store(0, std::memory_order_relaxed);
            Destroy(this);
        } else if (FRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            Destroy(this);
        }
    }
    // The current count (for tests and diagnostics).
    int32_t GetRefCount() const noexcept { return FRefCount.load(std::memory_order_relaxed); }
    // The store holding the object, nullptr for one of its own on the heap.
    TXmlStore* GetStore() const noexcept { return FStore; }

protected:
    // Gives a new object, which nothing else can reach yet, Count references
    // at once (a plain store instead of Count atomic increments).
    void SetNewRefCount(int32_t Count) noexcept { FRefCount.store(Count, std::memory_order_relaxed); }
    // Release for a destructor dropping a reference to a shared object (a
    // node's name table): while a destruction runs on this thread, the
    // references dropped to the same object are counted and released at once
    // when it ends, instead of one atomic change per node.
    static void ReleaseShared(TXmlBase* Object) noexcept;

private:
    // They give the objects they create their first references with
    // SetNewRefCount, link objects of one store with AddLink and ReleaseLink,
    // and free with ReleaseAlone.
    friend class TXmlNode;
    friend class TXmlNodeList;

    // A reference from another object of the same store (a list holding its
    // item, a node its children list): the store is not counted.
    void AddLink() noexcept { FRefCount.fetch_add(1, std::memory_order_relaxed); }
    // Drops such a reference. Whoever drops it keeps the store alive
    // meanwhile; a store that is going drops none.
    void ReleaseLink() noexcept;
    // Release of a reference to an object of a store from outside it.
    void ReleaseStored() noexcept;
    // Release for an object whose destruction releases nothing that could
    // then be destroyed in turn: the last reference destroys it at once
    // instead of queueing it behind a running destruction. (For an object of
    // a store: a link.)
    void ReleaseAlone() noexcept
    {
        if (FRefCount.load(std::memory_order_acquire) == 1 ||
            FRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            FRefCount.store(0, std::memory_order_relaxed);
            if (FStore)
                this->~TXmlBase();
            else
                delete this;
        }
    }

    friend class TXmlStore;

    // Destroys Object, now or (behind a running destruction) in its turn.
    // An object of a store holds a reference to its store for it, which goes
    // when it has gone, unless HoldsStore says the caller keeps the store
    // until then (only when nothing runs: queued objects always hold one).
    static void Destroy(TXmlBase* Object, bool HoldsStore = true) noexcept;
    // Deletes Object, or, in a store, runs its destructor and then drops the
    // reference to the store its destruction held (when HoldsStore).
    static void Finish(TXmlBase* Object, bool HoldsStore) noexcept;
    // Drops Count references at once (during a running destruction).
    static void ReleaseMany(TXmlBase* Object, int32_t Count) noexcept;

    std::atomic<int32_t> FRefCount{0};
    uint32_t FKeptSlot = 0; // 1 + its place on its store's list of kept objects, 0 when not there
    TXmlStore* FStore = nullptr;
};

// A counted handle to a library object: copying adds a reference, destroying
// or resetting releases it. Handles convert implicitly from a derived to a
// base type; the As... operations of TXmlNode convert the other way.
template <class T>
class TXmlPtr {
public:
    TXmlPtr() noexcept = default;
    TXmlPtr(std::nullptr_t) noexcept {}
    // Takes a new reference to Object (none for nullptr).
    TXmlPtr(T* Object) noexcept : FPtr(Object)
    {
        if (FPtr)
            FPtr->AddRef();
    }
    TXmlPtr(const TXmlPtr& Other) noexcept : TXmlPtr(Other.FPtr) {}
    TXmlPtr(TXmlPtr&& Other) noexcept : FPtr(std::exchange(Other.FPtr, nullptr)) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    TXmlPtr(const TXmlPtr<U>& Other) noexcept : TXmlPtr(Other.Get())
    {
    }
    template <class U>
        requires std::is_convertible_v<U*, T*>
    TXmlPtr(TXmlPtr<U>&& Other) noexcept : FPtr(Other.Detach())
    {
    }
    ~TXmlPtr()
    {
        if (FPtr)
            FPtr->Release();
    }

    TXmlPtr& operator=(TXmlPtr Other) noexcept
    {
        std::swap(FPtr, Other.FPtr);
        return *this;
    }

    T* operator->() const noexcept { return FPtr; }
    T& operator*() const noexcept { return *FPtr; }
    // The object behind the handle (nullptr for none); no reference is taken.
    T* Get() const noexcept { return FPtr; }
    T* GetObject() const noexcept { return FPtr; }
    explicit operator bool() const noexcept { return FPtr != nullptr; }

    // Gives up the reference without releasing it.
    T* Detach() noexcept { return std::exchange(FPtr, nullptr); }
    // Takes over a reference the caller already holds (no AddRef).
    static TXmlPtr Adopt(T* Object) noexcept
    {
        TXmlPtr Result;
        Result.FPtr = Object;
        return Result;
    }

    template <class U>
    bool operator==(const TXmlPtr<U>& Other) const noexcept
    {
        return static_cast<const void*>(FPtr) == static_cast<const void*>(Other.Get());
    }
    bool operator==(std::nullptr_t) const noexcept { return FPtr == nullptr; }

private:
    T* FPtr = nullptr;
};

using IXmlBase = TXmlPtr<TXmlBase>;
