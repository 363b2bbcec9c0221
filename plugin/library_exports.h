// The four functions the host looks up by name when it loads the library.
#pragma once

#include "host/plugin_api.h"

extern "C" {
// The library's description in the host's plug-in list: string 1, in
// GetString's shared buffer.
const MCHAR* LibDescription();
// The number of classes the library offers: 1.
int LibNumberClasses();
// The descriptor of class i: the exporter's for 0, null for any other index.
ClassDesc* LibClassDesc(int i);
// The host version the library was built for (VERSION_3DSMAX).
ULONG LibVersion();
}
