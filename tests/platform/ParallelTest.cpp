/*
 * Checks that RunInParts calls its function once for each part index, has finished every part by
 * the time it returns, passes on the exception of the lowest failed part, and serves several
 * calling threads at once. The functions given to it count their runs, and the counts are read
 * after the call.
 */
#include "platform/Parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(RunInParts, EveryPartRunsOnceWhateverTheirNumber)
{
    EXPECT_GE(UsableProcessors(), 1u);
    for (const size_t Parts : {size_t(0), size_t(1), size_t(2), size_t(UsableProcessors()), size_t(200)}) {
        SCOPED_TRACE(Parts);
        std::vector<std::atomic<int>> Runs(Parts);
        for (int Call = 0; Call < 3; ++Call)
            RunInParts(Parts, [&](size_t Part) { ++Runs[Part]; });
        for (size_t Part = 0; Part < Parts; ++Part)
            EXPECT_EQ(Runs[Part].load(), 3) << Part;
    }
}

TEST(RunInParts, TheLowestFailedPartsExceptionIsThrownAfterAllHaveRun)
{
    std::atomic<int> Ran{0};
    try {
        RunInParts(40, [&](size_t Part) {
            ++Ran;
            // Two parts fail so that there is a choice to make: part 30 may well throw first in
            // time, and part 7's message is still the one expected.
            if (Part == 7 || Part == 30)
                throw std::runtime_error("part " + std::to_string(Part));
        });
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& Error) {
        EXPECT_STREQ(Error.what(), "part 7");
    }
    EXPECT_EQ(Ran.load(), 40);
    // The threads kept serve the next call as before.
    std::atomic<int> Again{0};
    RunInParts(40, [&](size_t) { ++Again; });
    EXPECT_EQ(Again.load(), 40);
}

TEST(RunInParts, CallsFromSeveralThreadsEachGetTheirParts)
{
    std::vector<std::thread> Callers;
    // Each part of each caller has its own int, written again only after the previous call has
    // returned, so plain ints do.
    std::vector<std::vector<int>> Seen(4, std::vector<int>(50, 0));
    for (size_t C = 0; C < Seen.size(); ++C)
        Callers.emplace_back([&, C] {
            for (int Call = 0; Call < 20; ++Call)
                RunInParts(50, [&](size_t Part) { ++Seen[C][Part]; });
        });
    for (std::thread& Caller : Callers)
        Caller.join();
    for (const std::vector<int>& Parts : Seen)
        for (const int Runs : Parts)
            EXPECT_EQ(Runs, 20);
}

} // namespace
