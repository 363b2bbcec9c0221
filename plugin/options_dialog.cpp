// The options dialog's procedure: every click updates its ExportOptions flag
// at once, so whatever closes the dialog, the flags match the boxes. Animation
// is usable only while Bones is ticked, Materials only while GeometricObjects
// is: keys need joints, materials need meshes.
#include "plugin/options_dialog.h"

#include "host/interface.h"
#include "model/export_options.h"

namespace {

// Enables a dependent box, or disables it and clears both its tick and its flag.
void SetDependentBox(HWND hWnd, int id, bool usable, bool& flag) {
    EnableWindow(GetDlgItem(hWnd, id), usable ? TRUE : FALSE);
    if (!usable) {
        CheckDlgButton(hWnd, id, BST_UNCHECKED);
        flag = false;
    }
}

void OnCommand(HWND hWnd, int id, bool ticked) {
    switch (id) {
    case IDC_EXPORT:
        EndDialog(hWnd, 0);
        break;
    case IDC_ALL:
        // The two refinements keep what the user chose; the boxes are not
        // redrawn since the dialog closes at once.
        exportOptions.exportBones = true;
        exportOptions.exportAnimation = true;
        exportOptions.exportGeometry = true;
        exportOptions.exportMaterials = true;
        EndDialog(hWnd, 0);
        break;
    case IDC_BONES:
        exportOptions.exportBones = ticked;
        SetDependentBox(hWnd, IDC_ANIMATION, ticked, exportOptions.exportAnimation);
        break;
    case IDC_GEOMETRY:
        exportOptions.exportGeometry = ticked;
        SetDependentBox(hWnd, IDC_MATERIALS, ticked, exportOptions.exportMaterials);
        break;
    case IDC_ANIMATION:
        exportOptions.exportAnimation = ticked;
        break;
    case IDC_MATERIALS:
        exportOptions.exportMaterials = ticked;
        break;
    case IDC_SELECTED_BONES_ONLY:
        exportOptions.selectedBonesOnly = ticked;
        break;
    case IDC_NO_SMOOTHING:
        exportOptions.noSmoothing = ticked;
        break;
    default:
        break;
    }
}

} // namespace

INT_PTR CALLBACK OptionsDialogProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
    case WM_INITDIALOG:
        CenterWindow(hWnd, GetParent(hWnd));
        return TRUE;
    case WM_CLOSE:
        // No cancel: closing exports with the boxes as they stand.
        EndDialog(hWnd, 0);
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const bool ticked = SendDlgItemMessageA(hWnd, id, BM_GETCHECK, 0, 0) != 0;
        if (HIWORD(wParam) == BN_CLICKED)
            OnCommand(hWnd, id, ticked);
        return TRUE;
    }
    default:
        return FALSE;
    }
}
