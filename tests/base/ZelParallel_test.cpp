// ParallelFor: every slice exactly once, slices as documented, threads bounded, errors
// carried back to the caller.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "ZelParallel.h"

namespace {

TEST(ParallelFor, CallsEachSliceOnceWithTheDocumentedBounds) {
    struct TCase {
        size_t Count, Grain;
        unsigned Threads;
    };
    // Includes an empty range, a grain of 0, a grain equal to the count, a last slice that is
    // shorter, and more threads than slices.
    const TCase cases[] = {{0, 4, 0},     {1, 4, 0},     {4, 4, 0},     {5, 4, 0},   {1000, 7, 0},
                           {1000, 0, 3},  {1000, 1, 8},  {1000, 1000, 0}, {999, 100, 1}, {100000, 64, 0},
                           {3, 1, 64}};
    for (const TCase& c : cases) {
        SCOPED_TRACE("count " + std::to_string(c.Count) + " grain " + std::to_string(c.Grain) + " threads " +
                     std::to_string(c.Threads));
        // A grain of 0 is expected to act like 1, so the checks below use the same replacement.
        const size_t grain = c.Grain == 0 ? 1 : c.Grain;
        // Atomic counters let slices on different threads count without the lock, which guards
        // only the slice list.
        std::vector<std::atomic<int>> hits(c.Count);
        std::mutex lock;
        std::vector<std::pair<size_t, size_t>> slices;
        ParallelFor(
            c.Count, c.Grain,
            [&](size_t begin, size_t end) {
                for (size_t i = begin; i < end; ++i) hits[i].fetch_add(1);
                std::lock_guard<std::mutex> g(lock);
                slices.push_back({begin, end});
            },
            c.Threads);
        for (size_t i = 0; i < c.Count; ++i) ASSERT_EQ(hits[i].load(), 1) << "index " << i;
        // Count divided by grain, rounded up: 1000 with grain 7 gives 143 slices, the last one
        // from 994 to 1000. A count of 0 gives none.
        ASSERT_EQ(slices.size(), (c.Count + grain - 1) / grain);
        // Slices are checked one by one and not in sequence, because threads may record them in
        // any order.
        for (const auto& [begin, end] : slices) {
            EXPECT_EQ(begin % grain, 0u);
            EXPECT_EQ(end, std::min(begin + grain, c.Count));
        }
    }
}

TEST(ParallelFor, RunsOnTheCallersThreadAloneWhenOneThreadOrOneSlice) {
    const std::thread::id caller = std::this_thread::get_id();
    // Not locked, because each of the three calls is expected to stay on this thread: one by its
    // thread limit, two because the grain covers the whole range.
    std::set<std::thread::id> seen;
    ParallelFor(100, 10, [&](size_t, size_t) { seen.insert(std::this_thread::get_id()); }, 1);
    ParallelFor(100, 100, [&](size_t, size_t) { seen.insert(std::this_thread::get_id()); });
    ParallelFor(100, 500, [&](size_t, size_t) { seen.insert(std::this_thread::get_id()); });
    EXPECT_EQ(seen, std::set<std::thread::id>{caller});
}

TEST(ParallelFor, UsesNoMoreThreadsThanAllowed) {
    for (unsigned limit : {2u, 3u}) {
        std::mutex lock;
        std::set<std::thread::id> seen;
        ParallelFor(
            400, 1,
            [&](size_t, size_t) {
                // The pause keeps one thread from finishing all 400 slices before the others have
                // started, which would leave the limit untested.
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                std::lock_guard<std::mutex> g(lock);
                seen.insert(std::this_thread::get_id());
            },
            limit);
        EXPECT_LE(seen.size(), limit);
        // Only one thread is demanded, since the scheduler gives no promise that more will get a
        // slice.
        EXPECT_GE(seen.size(), 1u);
    }
    EXPECT_GE(ParallelThreadCount(), 1u);
}

TEST(ParallelFor, RethrowsTheFirstErrorAfterAllThreadsStopped) {
    for (unsigned threads : {1u, 4u}) {
        std::atomic<int> running{0}, after{0};
        bool caught = false;
        try {
            ParallelFor(
                1000, 1,
                [&](size_t begin, size_t) {
                    running.fetch_add(1);
                    if (begin == 10) {
                        // Leaves the count before throwing, so running covers only slices still at
                        // work and must be 0 once the error arrives.
                        running.fetch_sub(1);
                        throw std::runtime_error("slice 10");
                    }
                    std::this_thread::sleep_for(std::chrono::microseconds(50));
                    running.fetch_sub(1);
                    after.fetch_add(1);
                },
                threads);
        } catch (const std::runtime_error& e) {
            caught = true;
            EXPECT_STREQ(e.what(), "slice 10");
            // Every thread has left its slice before the error reaches the caller.
            EXPECT_EQ(running.load(), 0);
        }
        EXPECT_TRUE(caught) << threads << " threads";
        // Slices after the failing one are not started (only those already running finish).
        EXPECT_LT(after.load(), 1000 - 1) << threads << " threads";
        // A single thread takes the slices in order, so exactly slices 0 to 9 finish before slice
        // 10 throws.
        if (threads == 1) {
            EXPECT_EQ(after.load(), 10);
        }
    }
}

}  // namespace
