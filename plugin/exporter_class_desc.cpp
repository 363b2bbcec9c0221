// The exporter's class descriptor.
#include "plugin/exporter_class_desc.h"

#include <memory>

#include "plugin/dll_main.h"
#include "plugin/ms3d_exporter.h"
#include "plugin/string_resources.h"

ExporterClassDesc exporterClassDesc;

int ExporterClassDesc::IsPublic() { return 1; }

void* ExporterClassDesc::Create(BOOL) {
    // Ownership passes to the host, which casts back to the super class's
    // interface: hand it over as a SceneExport*. No exception may reach the
    // host's code: without memory for the object, there is none (null).
    try {
        SceneExport* exporter = std::make_unique<CMs3dExporter>().release();
        return exporter;
    } catch (...) {
        return nullptr;
    }
}

const MCHAR* ExporterClassDesc::ClassName() { return GetString(IDS_CLASS_NAME); }

SClass_ID ExporterClassDesc::SuperClassID() { return SCENE_EXPORT_CLASS_ID; }

Class_ID ExporterClassDesc::ClassID() { return Class_ID(0x41DDC13F, 0x4B13A0FA); }

const MCHAR* ExporterClassDesc::Category() { return GetString(IDS_CATEGORY); }

const MCHAR* ExporterClassDesc::InternalName() { return "CMs3dExporter"; }

HINSTANCE ExporterClassDesc::HInstance() { return hInstance; }
