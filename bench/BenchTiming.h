// Timing helpers of the benchmarks that measure two things in turn: the time
// of one run, and the median of a series.
#pragma once

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

// Milliseconds that Run takes.
template <class F>
double MillisecondsOf(F&& Run)
{
    const auto Start = std::chrono::steady_clock::now();
    std::forward<F>(Run)();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count();
}

// The median of Values (the mean of the middle two for an even count; 0 for none).
inline double Median(std::vector<double> Values)
{
    if (Values.empty())
        return 0.0;
    std::sort(Values.begin(), Values.end());
    const size_t N = Values.size();
    return N % 2 ? Values[N / 2] : (Values[N / 2 - 1] + Values[N / 2]) / 2;
}
