// Placeholders until the dialog stand-in lands.
#include "host/interface.h"
#include "host/plugin_api.h"
#include "host/win32_standin.h"

#ifndef _WIN32
// Every call here ignores its arguments and returns a constant at most, so no dialog procedure
// runs and DialogBoxParamA returns 0 immediately.
INT_PTR DialogBoxParamA(HINSTANCE, LPCSTR, HWND, DLGPROC, LPARAM) { return 0; }
BOOL EndDialog(HWND, INT_PTR) { return TRUE; }
HWND GetDlgItem(HWND, int) { return nullptr; }
LRESULT SendDlgItemMessageA(HWND, int, UINT, WPARAM, LPARAM) { return 0; }
BOOL CheckDlgButton(HWND, int, UINT) { return TRUE; }
UINT IsDlgButtonChecked(HWND, int) { return 0; }
BOOL EnableWindow(HWND, BOOL) { return FALSE; }
BOOL IsWindowEnabled(HWND) { return TRUE; }
HWND GetParent(HWND) { return nullptr; }
// The buffer is left untouched, without even a terminator, so callers must go by the 0 returned.
int LoadStringA(HINSTANCE, UINT, LPSTR, int) { return 0; }
void InitCommonControls() {}
void SetDialogActions(std::vector<DialogAction>) {}
#endif
void CenterWindow(HWND, HWND) {}
void InitCustomControls(HINSTANCE) {}
