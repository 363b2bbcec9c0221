// The library's entry routine and the state the library keeps while it is
// loaded.
#pragma once

#include "host/win32.h"
#include "skeleton/key_times.h"

// Null until the entry routine has run.
extern HINSTANCE hInstance;

// The float-track key walk's state, which every export goes on from: zero
// when the library is loaded, then what the last walk left.
extern KeyWalkState keyWalkState;

// Called by the loader (on Windows) or by whoever loads the library (the
// command-line program, test fixtures): stores the module handle every time,
// initialises the controls on the first call only. C linkage, so that the
// runtime's start-up code finds it on Windows.
extern "C" BOOL WINAPI DllMain(HINSTANCE hinstDLL, DWORD fdwReason, LPVOID lpvReserved);
