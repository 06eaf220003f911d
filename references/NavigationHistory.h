// The places a reader left by following references and opening documents,
// for Back and Forward.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

// The most places kept; beyond it the oldest is dropped. A hundred steps
// back is far more than a reader retraces, and each place is only a path.
inline constexpr size_t CMaxHistoryPlaces = 100;

// A place in a document: its file and the first visible line (from 0).
struct TPlace {
    std::string File;
    size_t Line = 0;

    bool operator==(const TPlace&) const = default;
};

class TNavigationHistory final {
public:
    // Records Left as the place to go back to; the places ahead are dropped.
    void Push(TPlace Left);

    bool CanGoBack() const { return !FBack.empty(); }
    bool CanGoForward() const { return !FForward.empty(); }
    // The place Back would go to (CanGoBack() must be true).
    const TPlace& BackPlace() const { return FBack.back(); }
    // The place Forward would go to (CanGoForward() must be true).
    const TPlace& ForwardPlace() const { return FForward.back(); }

    // Back has gone to BackPlace() from Current: Current becomes the first place ahead.
    void WentBack(TPlace Current);
    // Forward has gone to ForwardPlace() from Current: Current becomes the place behind.
    void WentForward(TPlace Current);
    // Forgets BackPlace() (ForwardPlace()), a place that cannot be gone to.
    void DropBack() { FBack.pop_back(); }
    void DropForward() { FForward.pop_back(); }

    // The number of places behind and ahead.
    size_t BackCount() const { return FBack.size(); }
    size_t ForwardCount() const { return FForward.size(); }
    void Clear();

private:
    // Newest last in both.
    std::deque<TPlace> FBack;
    std::deque<TPlace> FForward;
};
