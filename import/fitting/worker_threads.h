// Work split over threads where each item's answer depends on that item
// alone: the items are handed out one at a time, each writes only its own
// result, and the caller combines the results in the items' order, so the
// outcome is the same for any number of threads.
#pragma once

#include <cstddef>
#include <functional>

// The processors this process may run on (its affinity), at least 1.
unsigned UsableProcessors();

// The threads to use for items: workers when it is not 0, else one per
// usable processor up to eight; never more than there are items, at least 1.
unsigned WorkersFor(std::size_t items, unsigned workers);

// Calls work(i) for every i below items on WorkersFor(items, workers)
// threads, the calling one among them, and returns once every call has.
void ForEachItem(std::size_t items, unsigned workers, const std::function<void(std::size_t)>& work);
