#include "support/counted_allocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> liveAllocations{0};
thread_local bool failing = false;
} // namespace

long LiveAllocations() { return liveAllocations; }

FailingAllocations::FailingAllocations() : previous(failing) { failing = true; }
FailingAllocations::~FailingAllocations() { failing = previous; }

#if MS3D_COUNT_ALLOCATIONS
// Kept out of line: inlined into a caller, the pairing of new with free()
// below looks mismatched to the compiler's checks, though both ends are
// replaced together.
// As the library's own: a failed allocation calls the new handler (the
// converter's reading child has one) before it gives up.
__attribute__((noinline)) void* operator new(std::size_t size) {
    void* p = nullptr;
    while (!(p = failing ? nullptr : std::malloc(size ? size : 1))) {
        const std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
    ++liveAllocations;
    return p;
}
__attribute__((noinline)) void operator delete(void* p) noexcept {
    if (!p)
        return;
    --liveAllocations;
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
#endif
