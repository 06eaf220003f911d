#include "xml/XmlBase.h"

#include <cstdlib>
#include <new>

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

void TXmlBase::Destroy(TXmlBase* Object) noexcept
{
    if (Pending.Running) {
        Push(Object);
        return;
    }
    Pending.Running = true;
    delete Object;
    while (Pending.Count != 0)
        delete Pending.Items[--Pending.Count];
    std::free(Pending.Items);
    Pending.Items = nullptr;
    Pending.Capacity = 0;
    Pending.Running = false;
}
