// The scene exporter the host creates through ExporterClassDesc.
#pragma once

#include "host/plugin_api.h"

// Carries no data of its own: DoExport builds the model and options afresh on its stack, and only
// the library-wide keyWalkState passes from one export to the next, even between exporter objects.
class CMs3dExporter : public SceneExport {
public:
    CMs3dExporter() = default;
    // Create hands the object out as a SceneExport*, so deleting it there relies on the base's
    // destructor being virtual.
    ~CMs3dExporter() override = default;
    int ExtCount() override;
    const MCHAR* Ext(int n) override;
    const MCHAR* LongDesc() override;
    const MCHAR* ShortDesc() override;
    const MCHAR* AuthorName() override;
    const MCHAR* CopyrightMessage() override;
    const MCHAR* OtherMessage1() override;
    const MCHAR* OtherMessage2() override;
    unsigned int Version() override;
    void ShowAbout(HWND hWnd) override;
    // One whole export; see export_driver.cpp.
    int DoExport(const MCHAR* name, ExpInterface* ei, Interface* i, BOOL suppressPrompts = FALSE,
                 DWORD options = 0) override;
    // Whatever this answers, DoExport ignores its options word.
    BOOL SupportsOptions(int ext, DWORD options) override;
};
