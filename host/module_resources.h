// Resources of a module on systems other than Windows: there is no resource
// section to read, so a library registers its tables under its module handle
// and DialogBoxParam and LoadString find them there.
#pragma once

#ifndef _WIN32

#include <vector>

#include "host/resource_tables.h"

struct DialogResource {
    WORD id;
    const DialogTemplate* dialog; // static table, not owned
};

struct ModuleResources {
    std::vector<DialogResource> dialogs;
    std::vector<StringTableEntry> strings; // texts are static, not owned
};

// Sets the resources of a module, replacing what was registered for that
// handle before.
void RegisterModuleResources(HINSTANCE module, ModuleResources resources);

// The resources registered for a module, or null.
const ModuleResources* FindModuleResources(HINSTANCE module);

#endif
