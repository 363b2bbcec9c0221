// Dialog resource 101, the options dialog, as a table. The stand-in builds the
// dialog from it; on Windows ms3dexport.rc holds the same facts and a native
// test compares the two.
#pragma once

#include "host/resource_tables.h"

extern const DialogTemplate optionsDialogTemplate;
