// The library entry routine: remembers the module handle, through which the
// dialog and string resources are found, and initialises the controls once.
#include "plugin/dll_main.h"

#include "host/plugin_api.h"
#include "plugin/resource_registration.h"

HINSTANCE hInstance = nullptr;
KeyWalkState keyWalkState = {NoKeyTrack, 0};

namespace {
bool controlsInitialised = false;
} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE hinstDLL, DWORD, LPVOID) {
    // Every call, whatever the reason: the handle may arrive with a thread
    // attach as well as with the process attach.
    hInstance = hinstDLL;
    RegisterPluginResources(hinstDLL);
    if (!controlsInitialised) {
        controlsInitialised = true;
        InitCustomControls(hInstance);
        InitCommonControls();
    }
    return TRUE;
}
