// The library's entry routine and the module handle it stores.
#pragma once

#include "host/win32.h"

// Null until the entry routine has run.
extern HINSTANCE hInstance;

// Called by the loader (on Windows) or by whoever loads the library (the
// command-line program, test fixtures): stores the module handle every time,
// initialises the controls on the first call only. C linkage, so that the
// runtime's start-up code finds it on Windows.
extern "C" BOOL WINAPI DllMain(HINSTANCE hinstDLL, DWORD fdwReason, LPVOID lpvReserved);
