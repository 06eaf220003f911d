// Guards that put state back when their scope ends, also when an exception
// leaves it. The GUI's own guards are in platform/QtErrors.h.
#pragma once

#include <unistd.h>

// Closes a file descriptor when the guard goes (none below 0).
class THandleGuard final {
public:
    explicit THandleGuard(int Handle) noexcept : FHandle(Handle) {}
    ~THandleGuard()
    {
        if (FHandle >= 0)
            ::close(FHandle);
    }
    THandleGuard(const THandleGuard&) = delete;
    THandleGuard& operator=(const THandleGuard&) = delete;

private:
    int FHandle;
};

// Keeps a counter raised by one for the guard's lifetime (re-entrancy locks,
// nesting depths).
class TCounterGuard final {
public:
    explicit TCounterGuard(int& Counter) noexcept : FCounter(Counter) { ++FCounter; }
    ~TCounterGuard() { --FCounter; }
    TCounterGuard(const TCounterGuard&) = delete;
    TCounterGuard& operator=(const TCounterGuard&) = delete;

private:
    int& FCounter;
};

// Keeps a flag raised for the guard's lifetime and then gives it its value
// from before (nested guards on one flag restore in turn).
class TFlagGuard final {
public:
    explicit TFlagGuard(bool& Flag) noexcept : FFlag(Flag), FOld(Flag) { FFlag = true; }
    ~TFlagGuard() { FFlag = FOld; }
    TFlagGuard(const TFlagGuard&) = delete;
    TFlagGuard& operator=(const TFlagGuard&) = delete;

private:
    bool& FFlag;
    bool FOld;
};

// Holds an edit bracket open for the guard's lifetime: Object.BeginEdit() at
// the start, Object.EndEdit() (which must not throw) at the end.
template <class T>
class TEditBracketGuard final {
public:
    explicit TEditBracketGuard(T& Object) : FObject(Object) { FObject.BeginEdit(); }
    ~TEditBracketGuard() { FObject.EndEdit(); }
    TEditBracketGuard(const TEditBracketGuard&) = delete;
    TEditBracketGuard& operator=(const TEditBracketGuard&) = delete;

private:
    T& FObject;
};
