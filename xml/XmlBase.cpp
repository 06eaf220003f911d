#include "xml/XmlBase.h"

#include <algorithm>
#include <cstdlib>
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

void* XmlAllocate(size_t Size) { return ::operator new(Size); }

void XmlFree(void* Block, size_t Size) noexcept { ::operator delete(Block, Size); }
