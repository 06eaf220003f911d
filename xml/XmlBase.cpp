#include "xml/XmlBase.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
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

void TXmlBase::Destroy(TXmlBase* Object) noexcept
{
    if (Pending.Running) {
        Push(Object);
        return;
    }
    Pending.Running = true;
    delete Object;
    for (;;) {
        while (Pending.Count != 0) {
            TXmlBase* Next = Pending.Items[--Pending.Count];
            const size_t Mark = Pending.Count;
            delete Next;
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

// ---------------------------------------------------------------- blocks

// AddressSanitizer (GCC's macro; Clang's feature test) must see every block.
#if defined(__SANITIZE_ADDRESS__)
#define LEXTANT_XML_PLAIN_BLOCKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LEXTANT_XML_PLAIN_BLOCKS 1
#endif
#endif

#if defined(LEXTANT_XML_PLAIN_BLOCKS)

void* XmlAllocate(size_t Size) { return ::operator new(Size); }

void XmlFree(void* Block, size_t) noexcept { ::operator delete(Block); }

#else

namespace {

// Sizes are rounded up to multiples of 16; class K holds blocks of 16 * (K + 1) bytes.
constexpr size_t kGranule = 16;
constexpr size_t kClassCount = kXmlMaxPooledBlock / kGranule;

constexpr size_t ClassOf(size_t Size) noexcept { return (Size + kGranule - 1) / kGranule - 1; }
constexpr size_t ClassSize(size_t Class) noexcept { return (Class + 1) * kGranule; }
// Blocks per batch: what a thread hands to the shared reserve at a time and
// what a new slab holds (about 32 KB, at least 32 blocks).
constexpr uint32_t ComputeBatchSize(size_t Class) noexcept
{
    const size_t Count = 32768 / ClassSize(Class);
    return static_cast<uint32_t>(Count < 32 ? 32 : Count);
}

struct TBatchSizes {
    uint32_t Sizes[kClassCount];
    constexpr TBatchSizes() : Sizes()
    {
        for (size_t Class = 0; Class < kClassCount; ++Class)
            Sizes[Class] = ComputeBatchSize(Class);
    }
};

constexpr TBatchSizes kBatchSizes;

constexpr uint32_t BatchSize(size_t Class) noexcept { return kBatchSizes.Sizes[Class]; }

// A free block: the next one of its list; the first block of a batch in the
// shared reserve also links to the next batch.
struct TFreeBlock {
    TFreeBlock* Next;
    TFreeBlock* NextBatch;
};

// One thread's free blocks of one size: the list in use and at most one full
// batch in waiting, so a thread that frees and allocates in turn never takes
// the lock.
struct TClassCache {
    TFreeBlock* Head;
    TFreeBlock* Full;
    uint32_t Count; // blocks in Head
};

// Plain data (no constructor or destructor): usable at any time, also while
// the thread or the program ends.
struct TThreadCache {
    TClassCache Classes[kClassCount];
    bool Registered; // the flusher below is set up
    bool Finished;   // the thread is ending: blocks go to the reserve directly
};

thread_local TThreadCache Cache;

// The shared reserve: full batches per size (a mutex with a trivial
// destructor, usable during exit).
struct TReserve {
    std::mutex Mutex;
    TFreeBlock* Batches[kClassCount];
};

TReserve Reserve;

void PushBatch(size_t Class, TFreeBlock* Batch) noexcept
{
    std::lock_guard<std::mutex> Lock(Reserve.Mutex);
    Batch->NextBatch = Reserve.Batches[Class];
    Reserve.Batches[Class] = Batch;
}

TFreeBlock* PopBatch(size_t Class) noexcept
{
    std::lock_guard<std::mutex> Lock(Reserve.Mutex);
    TFreeBlock* Batch = Reserve.Batches[Class];
    if (Batch)
        Reserve.Batches[Class] = Batch->NextBatch;
    return Batch;
}

// Hands an ending thread's blocks to the reserve.
struct TCacheFlusher {
    ~TCacheFlusher()
    {
        Cache.Finished = true;
        Cache.Registered = false;
        for (size_t Class = 0; Class < kClassCount; ++Class) {
            TClassCache& C = Cache.Classes[Class];
            if (C.Head)
                PushBatch(Class, C.Head);
            if (C.Full)
                PushBatch(Class, C.Full);
            C = TClassCache{};
        }
    }
    void Touch() noexcept {}
};

thread_local TCacheFlusher Flusher;

void Register() noexcept
{
    Cache.Registered = true;
    Flusher.Touch();
}

// A new slab cut into one batch of blocks.
TFreeBlock* NewSlab(size_t Class)
{
    const size_t Size = ClassSize(Class);
    const uint32_t Count = BatchSize(Class);
    char* Slab = static_cast<char*>(::operator new(Size * Count));
    for (uint32_t I = 0; I + 1 < Count; ++I)
        reinterpret_cast<TFreeBlock*>(Slab + I * Size)->Next = reinterpret_cast<TFreeBlock*>(Slab + (I + 1) * Size);
    reinterpret_cast<TFreeBlock*>(Slab + (Count - 1) * Size)->Next = nullptr;
    return reinterpret_cast<TFreeBlock*>(Slab);
}

[[gnu::noinline]] void* AllocateSlow(size_t Class)
{
    if (!Cache.Registered && !Cache.Finished)
        Register();
    TFreeBlock* Batch = nullptr;
    if (!Cache.Finished) {
        TClassCache& C = Cache.Classes[Class];
        if (C.Full) {
            Batch = C.Full;
            C.Full = nullptr;
        }
    }
    if (!Batch)
        Batch = PopBatch(Class);
    if (!Batch)
        Batch = NewSlab(Class);
    if (Cache.Finished) {
        // Keep the rest of the batch in the reserve.
        if (Batch->Next)
            PushBatch(Class, Batch->Next);
        return Batch;
    }
    TClassCache& C = Cache.Classes[Class];
    C.Head = Batch->Next;
    C.Count = BatchSize(Class) - 1; // a batch of a finished thread may hold fewer; the count only paces hand-overs
    return Batch;
}

[[gnu::noinline]] void FreeSlow(TFreeBlock* Block, size_t Class) noexcept
{
    if (Cache.Finished) {
        Block->Next = nullptr;
        PushBatch(Class, Block);
        return;
    }
    if (!Cache.Registered)
        Register();
    TClassCache& C = Cache.Classes[Class];
    // Head holds a batch's worth: it waits as the full batch, and the one
    // waiting before goes to the reserve.
    Block->Next = C.Head;
    if (C.Full)
        PushBatch(Class, C.Full);
    C.Full = Block;
    C.Head = nullptr;
    C.Count = 0;
}

} // namespace

void* XmlAllocate(size_t Size)
{
    if (Size > kXmlMaxPooledBlock || Size == 0)
        return ::operator new(Size);
    const size_t Class = ClassOf(Size);
    TClassCache& C = Cache.Classes[Class];
    TFreeBlock* Block = C.Head;
    if (Block) {
        C.Head = Block->Next;
        // Reused blocks come in the order they were freed, scattered over
        // memory: fetching the next one now saves a wait on the next call.
        __builtin_prefetch(C.Head, 1);
        if (C.Count > 0)
            --C.Count;
        return Block;
    }
    return AllocateSlow(Class);
}

void XmlFree(void* Block, size_t Size) noexcept
{
    if (!Block)
        return;
    if (Size > kXmlMaxPooledBlock || Size == 0) {
        ::operator delete(Block);
        return;
    }
    const size_t Class = ClassOf(Size);
    TClassCache& C = Cache.Classes[Class];
    auto* Free = static_cast<TFreeBlock*>(Block);
    if (C.Count + 1 < BatchSize(Class) && Cache.Registered) {
        Free->Next = C.Head;
        C.Head = Free;
        ++C.Count;
        return;
    }
    FreeSlow(Free, Class);
}

#endif
