// The base of every object of the XML library: an intrusive, atomically
// changed reference count, the counted handle type behind the I... names, and
// the library's one error kind.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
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

// A reference-counted library object. A new object has the count 0; the first
// handle that takes it raises the count to 1. When the count falls back to 0
// the object is destroyed; objects whose destruction is set off by another
// destruction are queued and destroyed one after the other, so freeing a
// deeply nested tree does not recurse once per level.
class TXmlBase {
public:
    TXmlBase() = default;
    TXmlBase(const TXmlBase&) = delete;
    TXmlBase& operator=(const TXmlBase&) = delete;
    virtual ~TXmlBase() = default;

    // Objects live in the library's blocks (XmlAllocate); the deleting
    // destructor passes the size of the object's own class.
    static void* operator new(size_t Size) { return XmlAllocate(Size); }
    static void operator delete(void* Block, size_t Size) noexcept { XmlFree(Block, Size); }

    // The object itself (what a handle of any of the library's types leads to).
    TXmlBase* GetObject() noexcept { return this; }

    void AddRef() noexcept { FRefCount.fetch_add(1, std::memory_order_relaxed); }
    // Drops one reference; the last one destroys the object.
    void Release() noexcept
    {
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
    // SetNewRefCount, and free with ReleaseAlone.
    friend class TXmlNode;
    friend class TXmlNodeList;

    // Release for an object whose destruction releases nothing that could
    // then be destroyed in turn: the last reference deletes it at once
    // instead of queueing it behind a running destruction.
    void ReleaseAlone() noexcept
    {
        if (FRefCount.load(std::memory_order_acquire) == 1 ||
            FRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            FRefCount.store(0, std::memory_order_relaxed);
            delete this;
        }
    }

    static void Destroy(TXmlBase* Object) noexcept;
    // Drops Count references at once (during a running destruction).
    static void ReleaseMany(TXmlBase* Object, int32_t Count) noexcept;

    std::atomic<int32_t> FRefCount{0};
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
