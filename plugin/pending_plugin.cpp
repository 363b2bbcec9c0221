// Placeholders until the plug-in frame lands.
#include "plugin/dll_main.h"
#include "plugin/ms3d_exporter.h"
#include "plugin/options_dialog.h"

// Null until DllMain runs; GetString returns null as long as it is.
HINSTANCE hInstance = nullptr;
// Stores the handle whatever the reason for the call, which does no harm since the system passes
// the same module handle each time. Returning TRUE lets the library load.
BOOL WINAPI DllMain(HINSTANCE h, DWORD, LPVOID) {
    hInstance = h;
    return TRUE;
}
// FALSE tells the dialog manager that the message was not handled here.
INT_PTR CALLBACK OptionsDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
int CMs3dExporter::ExtCount() { return 1; }
const MCHAR* CMs3dExporter::Ext(int) { return "ms3d"; }
const MCHAR* CMs3dExporter::LongDesc() { return "Milkshape 3d format"; }
const MCHAR* CMs3dExporter::ShortDesc() { return "Milkshape"; }
const MCHAR* CMs3dExporter::AuthorName() { return ""; }
const MCHAR* CMs3dExporter::CopyrightMessage() { return ""; }
const MCHAR* CMs3dExporter::OtherMessage1() { return ""; }
const MCHAR* CMs3dExporter::OtherMessage2() { return ""; }
unsigned int CMs3dExporter::Version() { return 1; }
void CMs3dExporter::ShowAbout(HWND) {}
BOOL CMs3dExporter::SupportsOptions(int, DWORD) { return TRUE; }
