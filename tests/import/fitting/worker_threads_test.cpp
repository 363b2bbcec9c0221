// Work split over threads: every item is done once, on no more threads than
// asked for or than there are items.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "import/fitting/worker_threads.h"

namespace {

TEST(WorkerThreads, EveryItemIsDoneOnceOnAtMostTheWorkersAskedFor) {
    struct Case {
        std::size_t items;
        unsigned workers;
        unsigned threads; // WorkersFor's answer
    };
    // No items still gives one worker, and 3 items with 8 workers give 3: the item count caps the
    // answer, with a floor of one.
    const Case cases[] = {{0, 4, 1}, {1, 4, 1}, {3, 8, 3}, {100, 1, 1}, {100, 3, 3}, {1000, 8, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.items) + " items, " + std::to_string(c.workers) + " workers");
        EXPECT_EQ(WorkersFor(c.items, c.workers), c.threads);
        std::vector<std::atomic<int>> done(c.items);
        std::mutex mutex;
        std::set<std::thread::id> threads;
        ForEachItem(c.items, c.workers, [&](std::size_t i) {
            // Atomic, so it needs no lock; the set below does, since callbacks may run at the same
            // time.
            ++done[i];
            const std::lock_guard<std::mutex> lock(mutex);
            threads.insert(std::this_thread::get_id());
        });
        for (std::size_t i = 0; i < c.items; ++i)
            EXPECT_EQ(done[i].load(), 1) << "item " << i;
        // A bound, not an equality: with no items the set stays empty, 0 threads against an answer
        // of 1.
        EXPECT_LE(threads.size(), c.threads);
    }
}

TEST(WorkerThreads, NoneAskedForIsOnePerUsableProcessorUpToEight) {
    const unsigned usable = UsableProcessors();
    EXPECT_GE(usable, 1u);
    // With 1000 items the item count is not the limit; with one item, below, it is.
    EXPECT_EQ(WorkersFor(1000, 0), std::min(usable, 8u));
    EXPECT_EQ(WorkersFor(1, 0), 1u);
}

} // namespace
