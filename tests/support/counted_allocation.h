// The test program's global operator new and delete: every allocation
// counted, and, on demand, every one failing, as when memory has run out.
// Under AddressSanitizer, which owns operator new, neither is there.
#pragma once

#include "support/address_sanitizer.h"

#if defined(MS3D_ADDRESS_SANITIZER)
#define MS3D_COUNT_ALLOCATIONS 0
#else
#define MS3D_COUNT_ALLOCATIONS 1
#endif

// Allocations made through operator new and not yet deleted.
long LiveAllocations();

// While one lives, on this thread, operator new fails: it calls the new
// handler, if any, and then throws std::bad_alloc, as when malloc finds no
// memory. Has no effect without MS3D_COUNT_ALLOCATIONS.
class FailingAllocations {
public:
    FailingAllocations();
    ~FailingAllocations();
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;

private:
    bool previous;
};
