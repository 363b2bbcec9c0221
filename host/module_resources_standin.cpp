// The stand-in's resource registry: module handle -> that module's tables.
#ifndef _WIN32

#include "host/module_resources.h"

#include <map>
#include <utility>

namespace {
std::map<HINSTANCE, ModuleResources>& Registry() {
    // Constructed on first use, so registration during static initialisation works in any order.
    static std::map<HINSTANCE, ModuleResources> registry;
    return registry;
}
} // namespace

void RegisterModuleResources(HINSTANCE module, ModuleResources resources) { Registry()[module] = std::move(resources); }

const ModuleResources* FindModuleResources(HINSTANCE module) {
    auto found = Registry().find(module);
    // Map nodes stay put, so the pointer survives other registrations; re-registering this handle
    // changes the tables behind it.
    return found == Registry().end() ? nullptr : &found->second;
}

#endif
