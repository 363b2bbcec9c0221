#include "import/fitting/worker_threads.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include <sched.h>

namespace {

// The most threads one split starts unless asked for more.
const unsigned kMostWorkers = 8;

} // namespace

unsigned UsableProcessors() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return static_cast<unsigned>(std::max(CPU_COUNT(&set), 1));
    return std::max(std::thread::hardware_concurrency(), 1u);
}

unsigned WorkersFor(std::size_t items, unsigned workers) {
    const unsigned wanted = workers > 0 ? workers : std::min(UsableProcessors(), kMostWorkers);
    return static_cast<unsigned>(std::max<std::size_t>(1, std::min<std::size_t>(wanted, items)));
}

void ForEachItem(std::size_t items, unsigned workers, const std::function<void(std::size_t)>& work) {
    const unsigned count = WorkersFor(items, workers);
    if (count == 1) {
        for (std::size_t i = 0; i < items; ++i)
            work(i);
        return;
    }
    // Items go to whichever thread is free, so that one large item does not
    // hold back the others queued behind it.
    std::atomic<std::size_t> next{0};
    auto drain = [&] {
        for (std::size_t i = next++; i < items; i = next++)
            work(i);
    };
    std::vector<std::thread> threads;
    threads.reserve(count - 1);
    for (unsigned t = 1; t < count; ++t)
        threads.emplace_back(drain);
    drain();
    for (std::thread& thread : threads)
        thread.join();
}
