// The host's plug-in protocol: class descriptors and scene exporters.
#pragma once

#include "host/interface.h"
#include "host/win32.h"

class ClassDesc {
public:
    virtual ~ClassDesc() = default;
    virtual int IsPublic() = 0;
    // A new object of the class; the host deletes it.
    virtual void* Create(BOOL loading = FALSE) = 0;
    virtual const MCHAR* ClassName() = 0;
    virtual SClass_ID SuperClassID() = 0;
    virtual Class_ID ClassID() = 0;
    virtual const MCHAR* Category() = 0;
    virtual int NumActionTables() { return 0; }
};

class ClassDesc2 : public ClassDesc {
public:
    virtual const MCHAR* InternalName() { return nullptr; }
    virtual HINSTANCE HInstance() { return nullptr; }
};

class SceneExport {
public:
    SceneExport() = default;
    virtual ~SceneExport() = default;
    virtual int ExtCount() = 0;
    virtual const MCHAR* Ext(int n) = 0;
    virtual const MCHAR* LongDesc() = 0;
    virtual const MCHAR* ShortDesc() = 0;
    virtual const MCHAR* AuthorName() = 0;
    virtual const MCHAR* CopyrightMessage() = 0;
    virtual const MCHAR* OtherMessage1() = 0;
    virtual const MCHAR* OtherMessage2() = 0;
    virtual unsigned int Version() = 0;
    virtual void ShowAbout(HWND hWnd) = 0;
    virtual int DoExport(const MCHAR* name, ExpInterface* ei, Interface* i, BOOL suppressPrompts = FALSE,
                         DWORD options = 0) = 0;
    virtual BOOL SupportsOptions(int /*ext*/, DWORD /*options*/) { return FALSE; }
};

// The host's version constant for LibVersion.
const ULONG VERSION_3DSMAX = (0x13ECul << 16) | (8ul << 8) | 0ul;

// Registers the host's custom controls for the module.
HOST_EXPORT void InitCustomControls(HINSTANCE hInst);
