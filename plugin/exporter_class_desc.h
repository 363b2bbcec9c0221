// The class descriptor through which the host lists and creates the exporter.
#pragma once

#include "host/plugin_api.h"

class ExporterClassDesc : public ClassDesc2 {
public:
    int IsPublic() override;
    // A new CMs3dExporter, as a SceneExport*; the host deletes it through the
    // virtual destructor. Null when it cannot be made (no memory).
    void* Create(BOOL loading) override;
    // GetString's shared buffer.
    const MCHAR* ClassName() override;
    SClass_ID SuperClassID() override;
    Class_ID ClassID() override;
    // Null: the string table has no category.
    const MCHAR* Category() override;
    const MCHAR* InternalName() override;
    HINSTANCE HInstance() override;
};

// The one descriptor, alive while the library is loaded.
extern ExporterClassDesc exporterClassDesc;
