// The library's resources: dialog 101 and the string table. On Windows they
// are compiled from ms3dexport.rc into the resource section; elsewhere the
// same facts, kept as tables in options_dialog_template.cpp and
// string_resources.cpp, are handed to the stand-in.
#include "plugin/resource_registration.h"

#ifdef _WIN32

void RegisterPluginResources(HINSTANCE) {}

#else

#include <iterator>
#include <utility>

#include "host/module_resources.h"
#include "plugin/options_dialog.h"
#include "plugin/options_dialog_template.h"
#include "plugin/string_resources.h"

void RegisterPluginResources(HINSTANCE module) {
    ModuleResources resources;
    resources.dialogs.push_back(DialogResource{IDD_EXPORT_OPTIONS, &optionsDialogTemplate});
    resources.strings.assign(std::begin(stringTable), std::end(stringTable));
    RegisterModuleResources(module, std::move(resources));
}

#endif
