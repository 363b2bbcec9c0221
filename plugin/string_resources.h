// The library's string resources and GetString, which reads them.
#pragma once

#include <array>

#include "host/max_types.h"
#include "host/resource_tables.h"

const UINT IDS_LIB_DESCRIPTION = 1;
const UINT IDS_CATEGORY = 2; // deliberately absent: the class has no category
const UINT IDS_CLASS_NAME = 3;

// The string table (language 1033); ms3dexport.rc holds the same entries.
extern const std::array<StringTableEntry, 2> stringTable;

// The string of that id, in one 256-character buffer shared by every call:
// the next call overwrites it, so a caller that keeps the text copies it.
// Null before the entry routine has stored the module handle, and null for a
// string the table does not hold.
MCHAR* GetString(int id);
