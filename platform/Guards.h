// Guards that put state back when their scope ends, also when an exception
// leaves it. The GUI's own guards are in platform/QtErrors.h.
#pragma once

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
