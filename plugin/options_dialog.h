// The options dialog (resource 101): seven check boxes that set the
// export's ExportOptions.
#pragma once

#include "host/win32.h"
#include "model/export_options.h"

const int IDD_EXPORT_OPTIONS = 101;
const int IDB_OPTIONS_PICTURE = 105;
const int IDC_EXPORT = 1001;
const int IDC_ALL = 1002;
const int IDC_BONES = 1004;
const int IDC_GEOMETRY = 1005;
const int IDC_ANIMATION = 1006;
const int IDC_MATERIALS = 1007;
const int IDC_SELECTED_BONES_ONLY = 1011;
const int IDC_NO_SMOOTHING = 1012;
const int IDC_VERTEX_WEIGHTS = 1013;

// The dialog procedure. DialogBoxParam's parameter is the address of the
// ExportOptions that the clicks set, which outlive the dialog. The dialog's
// result is always 0. It never reads the flags: they are all clear when it
// opens, as every box is, so the two agree from the start. No exception
// leaves it.
INT_PTR CALLBACK OptionsDialogProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
