// Memory running out inside the plug-in, on purpose: the host program
// replaces malloc in the plug-in's import table, so that the plug-in's own
// large allocations fail there and nowhere else. The exception that follows
// (std::bad_alloc) is raised inside the plug-in, where it must be caught:
// an exception cannot cross from one of these modules into another.
#pragma once

#include <windows.h>

#include <cstddef>

class FailingAllocations {
public:
    // While this lives, the module's calls of msvcrt's malloc for at least
    // `threshold` bytes return null.
    FailingAllocations(HMODULE module, std::size_t threshold);
    // Puts the original malloc back.
    ~FailingAllocations();
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;

    // False when the module imports no malloc from msvcrt.dll.
    bool Installed() const { return slot != nullptr; }
    // How many allocations were refused.
    static long Refused();

private:
    void** slot = nullptr; // the import table's entry for malloc
    void* original = nullptr;
};
