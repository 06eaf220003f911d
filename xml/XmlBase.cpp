#include "xml/XmlBase.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace {

// Objects whose count fell to 0 while another destruction was running on this
// thread. Plain thread-local data (no destructor), so it works during exit.
struct TPendingDestruction {
    TXmlBase** Items = nullptr;
    size_t Count = 0;
    size_t Capacity = 0;
    bool Running = false;
};

thread_local TPendingDestruction Pending;

// References dropped by ReleaseShared during the running destruction.
struct TDeferredRelease {
    TXmlBase* Object = nullptr;
    int32_t Count = 0;
};

thread_local TDeferredRelease Deferred;

void Push(TXmlBase* Object) noexcept
{
    if (Pending.Count == Pending.Capacity) {
        const size_t NewCapacity = Pending.Capacity ? Pending.Capacity * 2 : 64;
        void* Items = std::realloc(Pending.Items, NewCapacity * sizeof(TXmlBase*));
        if (!Items)
            std::abort();
        Pending.Items = static_cast<TXmlBase**>(Items);
        Pending.Capacity = NewCapacity;
    }
    Pending.Items[Pending.Count++] = Object;
}

} // namespace

void TXmlBase::ReleaseMany(TXmlBase* Object, int32_t Count) noexcept
{
    // Only while a destruction runs: the loop there destroys the object.
    if (Object->FRefCount.fetch_sub(Count, std::memory_order_acq_rel) == Count)
        Push(Object);
}

void TXmlBase::ReleaseShared(TXmlBase* Object) noexcept
{
    if (!Pending.Running) {
        Object->Release();
        return;
    }
    if (Deferred.Object != Object) {
        if (Deferred.Object)
            ReleaseMany(Deferred.Object, Deferred.Count);
        Deferred.Object = Object;
        Deferred.Count = 0;
    }
    ++Deferred.Count;
}

void TXmlBase::Finish(TXmlBase* Object, bool HoldsStore) noexcept
{
    TXmlStore* Store = Object->FStore;
    if (!Store) {
        delete Object;
        return;
    }
    Object->~TXmlBase();
    if (HoldsStore)
        Store->Release();
}

void TXmlBase::Destroy(TXmlBase* Object, bool HoldsStore) noexcept
{
    if (Pending.Running) {
        Push(Object);
        return;
    }
    Pending.Running = true;
    Finish(Object, HoldsStore);
    for (;;) {
        while (Pending.Count != 0) {
            TXmlBase* Next = Pending.Items[--Pending.Count];
            const size_t Mark = Pending.Count;
            Finish(Next, true);
            // The objects Next queued (its children, first to last) are
            // destroyed first to last, so a tree goes in the order it was
            // built: the blocks freed are then reused in a stable order by
            // the next tree built the same way, instead of a little more
            // scattered each time.
            std::reverse(Pending.Items + Mark, Pending.Items + Pending.Count);
            // Fetch the next one while the loop goes round.
            if (Pending.Count != 0)
                __builtin_prefetch(Pending.Items[Pending.Count - 1]);
        }
        if (!Deferred.Object)
            break;
        const TDeferredRelease Release = std::exchange(Deferred, TDeferredRelease{});
        ReleaseMany(Release.Object, Release.Count);
    }
    std::free(Pending.Items);
    Pending.Items = nullptr;
    Pending.Capacity = 0;
    Pending.Running = false;
}

void TXmlBase::ReleaseStored() noexcept
{
    TXmlStore* Store = FStore;
    // The last reference from outside: nothing can reach the store's objects
    // any more, whatever their own counts, and it goes whole.
    if (Store->GetRefCount() == 1) {
        Store->Release();
        return;
    }
    // Otherwise the object dies alone, if this was its last reference, and
    // the reference to the store goes with its destruction (Finish), which
    // keeps the store meanwhile.
    if (FRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        Destroy(this);
    else
        Store->Release();
}

void TXmlBase::ReleaseLink() noexcept
{
    if (FRefCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // Destroyed now, it and all it sets off go while the one who dropped the
    // link keeps the store; queued behind a running destruction, it holds
    // the store itself until its turn.
    if (Pending.Running)
        FStore->AddRef();
    Destroy(this, Pending.Running);
}

// ---------------------------------------------------------------- blocks

void* XmlAllocate(size_t Size) { return ::operator new(Size); }

void XmlFree(void* Block, size_t Size) noexcept { ::operator delete(Block, Size); }

// ----------------------------------------------------------------- stores

namespace {

// The store's own object and its first block are one allocation: a small
// document needs no other. Later blocks double up to CMaxStoreBlock.
constexpr size_t CFirstStoreBlock = 8192 - 256;
constexpr size_t CMaxStoreBlock = size_t(1) << 20;

} // namespace

TXmlStore* TXmlStore::Create(TXmlBase* NameTable)
{
    void* Memory = std::malloc(sizeof(TXmlStore) + CFirstStoreBlock);
    if (!Memory)
        throw std::bad_alloc();
    auto* Store = new (Memory) TXmlStore;
    Store->FNext = static_cast<char*>(Memory) + sizeof(TXmlStore);
    Store->FEnd = Store->FNext + CFirstStoreBlock;
    Store->FBlockSize = CFirstStoreBlock;
    Store->FNameTable = NameTable;
    NameTable->AddRef();
    Store->FRefCount.store(1, std::memory_order_relaxed);
    return Store;
}

void* TXmlStore::NewBlock(size_t Size)
{
    const size_t Header = (sizeof(TBlock) + 15) & ~size_t(15);
    size_t BlockSize = std::min(FBlockSize * 2, CMaxStoreBlock);
    // What does not fit a usual block gets one of its own, and the block
    // being carved goes on.
    if (Size + Header > BlockSize / 4 && Size + Header > 4096) {
        auto* Block = static_cast<TBlock*>(std::malloc(Header + Size));
        if (!Block)
            throw std::bad_alloc();
        if (FBlocks) {
            Block->Next = FBlocks->Next;
            FBlocks->Next = Block;
        } else {
            Block->Next = nullptr;
            FBlocks = Block;
        }
        return reinterpret_cast<char*>(Block) + Header;
    }
    auto* Block = static_cast<TBlock*>(std::malloc(BlockSize));
    if (!Block)
        throw std::bad_alloc();
    Block->Next = FBlocks;
    FBlocks = Block;
    FBlockSize = BlockSize;
    char* P = reinterpret_cast<char*>(Block) + Header;
    FNext = P + Size;
    FEnd = reinterpret_cast<char*>(Block) + BlockSize;
    return P;
}

void* TXmlStore::AllocateLocked(size_t Size, size_t Align)
{
    const std::lock_guard<std::mutex> Guard(FLock);
    return Carve(Size, Align);
}

std::string_view TXmlStore::CopyTextSlowly(const char* Text, size_t Size)
{
    if (Size == 0)
        return {};
    void* Chars = FOpen ? Carve(Size, 1) : AllocateLocked(Size, 1);
    std::memcpy(Chars, Text, Size);
    return {static_cast<const char*>(Chars), Size};
}

void TXmlStore::Keep(TXmlBase* Object, uintptr_t Tag) noexcept
{
    if (Object->FKeptSlot != 0)
        return;
    if (FOpen) {
        KeepLocked(Object, Tag);
        return;
    }
    const std::lock_guard<std::mutex> Guard(FLock);
    if (Object->FKeptSlot == 0)
        KeepLocked(Object, Tag);
}

void TXmlStore::KeepLocked(TXmlBase* Object, uintptr_t Tag) noexcept
{
    if (FKeptCount == FKeptCapacity) {
        const size_t Capacity = FKeptCapacity ? FKeptCapacity * 2 : 16;
        void* Items = std::realloc(FKept, Capacity * sizeof(uintptr_t));
        // As the destruction queue: called where nothing may throw.
        if (!Items || Capacity > UINT32_MAX)
            std::abort();
        FKept = static_cast<uintptr_t*>(Items);
        FKeptCapacity = Capacity;
    }
    FKept[FKeptCount++] = reinterpret_cast<uintptr_t>(Object) | Tag;
    Object->FKeptSlot = static_cast<uint32_t>(FKeptCount);
}

void TXmlStore::Forget(TXmlBase* Object) noexcept
{
    if (FGoing)
        return;
    std::unique_lock<std::mutex> Guard(FLock, std::defer_lock);
    if (!FOpen)
        Guard.lock();
    FKept[Object->FKeptSlot - 1] = 0;
    Object->FKeptSlot = 0;
    ++FForgotten;
}

void TXmlStore::Destroy(TXmlStore* Store) noexcept
{
    // Only the kept objects hold anything outside the store; the others end
    // with their blocks.
    // The lists first: they look at their items, which a node's destructor
    // would end.
    Store->FGoing = true;
    for (const uintptr_t Pass : {CKeptList, uintptr_t(0)})
        for (size_t I = 0; I < Store->FKeptCount; ++I) {
            const uintptr_t Kept = Store->FKept[I];
            if (Kept != 0 && (Kept & CKeptList) == Pass)
                reinterpret_cast<TXmlBase*>(Kept & ~CKeptList)->~TXmlBase();
        }
    std::free(Store->FKept);
    Store->FNameTable->Release();
    for (TBlock* Block = Store->FBlocks; Block;)
        std::free(std::exchange(Block, Block->Next));
    Store->~TXmlStore();
    std::free(Store);
}
