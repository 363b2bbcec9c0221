// The library's exports; plugin/ms3dexport.def exports them by these names.
#include "plugin/library_exports.h"

#include "plugin/exporter_class_desc.h"
#include "plugin/string_resources.h"

extern "C" const MCHAR* LibDescription() { return GetString(IDS_LIB_DESCRIPTION); }

extern "C" int LibNumberClasses() { return 1; }

extern "C" ClassDesc* LibClassDesc(int i) { return i == 0 ? &exporterClassDesc : nullptr; }

extern "C" ULONG LibVersion() { return VERSION_3DSMAX; }
