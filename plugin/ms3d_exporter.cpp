// The exporter's descriptive operations, in the order of SceneExport's slots.
// The export itself, DoExport, is in export_driver.cpp.
#include "plugin/ms3d_exporter.h"

// One file type is offered, so index 0 is the one index Ext has to answer for, and Ext can leave
// its argument unread.
int CMs3dExporter::ExtCount() { return 1; }

const MCHAR* CMs3dExporter::Ext(int) { return "ms3d"; }

const MCHAR* CMs3dExporter::LongDesc() { return "Milkshape 3d format"; }

const MCHAR* CMs3dExporter::ShortDesc() { return "Milkshape"; }

const MCHAR* CMs3dExporter::AuthorName() { return "ms3dexport developers"; }

const MCHAR* CMs3dExporter::CopyrightMessage() { return "Copyright (c) 2026 the ms3dexport developers"; }

// Both extra messages are empty strings rather than null, so a caller can read them like the other
// texts.
const MCHAR* CMs3dExporter::OtherMessage1() { return ""; }

const MCHAR* CMs3dExporter::OtherMessage2() { return ""; }

unsigned int CMs3dExporter::Version() { return 1; }

// MessageBoxA is modal: the call returns once the user dismisses the box, and hWnd owns it
// meanwhile.
void CMs3dExporter::ShowAbout(HWND hWnd) {
    MessageBoxA(hWnd,
                "This plugin was developed to make it possible to use the 3dsmax powerful animation "
                "utilities with the milkshape3d data format.",
                "About", MB_OK);
}

// Gives the same yes for each extension index and option set, reading neither.
BOOL CMs3dExporter::SupportsOptions(int, DWORD) { return TRUE; }
