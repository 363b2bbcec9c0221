// LoadString of the Win32 stand-in: reads the module's registered string table.
#ifndef _WIN32

#include <cstring>

#include "host/module_resources.h"

// As on Windows: at most cchBufferMax - 1 characters and a terminating zero;
// the number of characters copied, 0 when the string does not exist.
int LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax) {
    if (!lpBuffer || cchBufferMax <= 0)
        return 0;
    const ModuleResources* resources = FindModuleResources(hInstance);
    if (!resources)
        return 0;
    for (const StringTableEntry& entry : resources->strings) {
        if (entry.id != uID)
            continue;
        std::size_t length = std::strlen(entry.text);
        const std::size_t room = static_cast<std::size_t>(cchBufferMax) - 1;
        if (length > room)
            length = room;
        std::memcpy(lpBuffer, entry.text, length);
        lpBuffer[length] = '\0';
        return static_cast<int>(length);
    }
    return 0;
}

#endif
