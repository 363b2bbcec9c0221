// String resources, read through the module handle like every resource.
#include "plugin/string_resources.h"

#include "plugin/dll_main.h"

const std::array<StringTableEntry, 2> stringTable = {{
    {IDS_LIB_DESCRIPTION, "Exports a scene to ms3d format"},
    {IDS_CLASS_NAME, "CMs3dExporter"},
}};

namespace {
MCHAR stringBuffer[256];
} // namespace

MCHAR* GetString(int id) {
    if (!hInstance)
        return nullptr;
    const int copied =
        LoadStringA(hInstance, static_cast<UINT>(id), stringBuffer, static_cast<int>(sizeof(stringBuffer)));
    return copied > 0 ? stringBuffer : nullptr;
}
