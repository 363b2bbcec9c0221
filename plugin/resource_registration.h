// Makes the library's dialog template and string table findable through its
// module handle.
#pragma once

#include "host/win32.h"

// On Windows the resource section already holds them and this does nothing;
// elsewhere it registers the tables with the Win32 stand-in.
void RegisterPluginResources(HINSTANCE module);
