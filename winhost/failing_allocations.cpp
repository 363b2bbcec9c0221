/*
 * Diverts one module's malloc calls by overwriting the address in its import table. The
 * constructor finds the entry and points it at RefusingMalloc, which refuses large requests and
 * forwards the rest; the destructor restores the address. The replacement is a plain function
 * without an object, so its settings are file-level state and only one instance may be active at a
 * time.
 */
#include "winhost/failing_allocations.h"

#include <cstring>

namespace {

typedef void*(__cdecl* MallocFn)(std::size_t);

MallocFn originalMalloc = nullptr;
std::size_t refusedFrom = 0;
volatile LONG refused = 0;

void* __cdecl RefusingMalloc(std::size_t size) {
    // The threshold itself is refused: with 524288, a request for 524287 bytes still goes through.
    if (size >= refusedFrom) {
        InterlockedIncrement(&refused);
        return nullptr;
    }
    return originalMalloc(size);
}

// The import table entry through which module calls name in library, or null.
void** ImportSlot(HMODULE module, const char* library, const char* name) {
    // A module handle is the address the image is mapped at, and the offsets in its headers count
    // from there.
    auto* base = reinterpret_cast<BYTE*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0)
        return nullptr;
    for (auto* entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); entry->Name;
         ++entry) {
        if (_stricmp(reinterpret_cast<const char*>(base + entry->Name), library) != 0)
            continue;
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->OriginalFirstThunk);
        auto* addresses = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
        // The two arrays run in parallel: the first still holds the names, while the loader has
        // filled the second with function addresses.
        for (; names->u1.AddressOfData; ++names, ++addresses) {
            // An import by ordinal has no name to compare.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), name) == 0)
                return reinterpret_cast<void**>(&addresses->u1.Function);
        }
    }
    return nullptr;
}

void Replace(void** slot, void* value) {
    DWORD protection = 0;
    VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection);
    *slot = value;
    // The last argument must not be null, so the old protection variable is reused.
    VirtualProtect(slot, sizeof *slot, protection, &protection);
}

} // namespace

FailingAllocations::FailingAllocations(HMODULE module, std::size_t threshold)
    : slot(ImportSlot(module, "msvcrt.dll", "malloc")) {
    if (!slot)
        return;
    original = *slot;
    originalMalloc = reinterpret_cast<MallocFn>(original);
    // The forwarding address and threshold are set before the entry changes, since calls may
    // arrive at once.
    refusedFrom = threshold;
    refused = 0;
    Replace(slot, reinterpret_cast<void*>(&RefusingMalloc));
}

FailingAllocations::~FailingAllocations() {
    if (slot)
        Replace(slot, original);
}

// The count outlives the object, until the next successful installation resets it.
long FailingAllocations::Refused() { return refused; }
