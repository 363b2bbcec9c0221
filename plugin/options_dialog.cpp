// The options dialog's procedure: every click updates its flag in the
// export's ExportOptions at once, so whatever closes the dialog, the flags
// match the boxes. Animation and Vertex weights are usable only while Bones is
// ticked, Materials only while GeometricObjects is: keys and weights need
// joints, materials need meshes.
#include "plugin/options_dialog.h"

#include "host/interface.h"

namespace {

// Enables a dependent box, or disables it and clears both its tick and its flag.
void SetDependentBox(HWND hWnd, int id, bool usable, bool& flag) {
    EnableWindow(GetDlgItem(hWnd, id), usable ? TRUE : FALSE);
    if (!usable) {
        CheckDlgButton(hWnd, id, BST_UNCHECKED);
        flag = false;
    }
}

// The options the dialog was opened for, kept with the dialog itself.
ExportOptions* OptionsOf(HWND hWnd) { return reinterpret_cast<ExportOptions*>(GetWindowLongPtr(hWnd, DWLP_USER)); }

void OnCommand(HWND hWnd, int id, bool ticked, ExportOptions& options) {
    switch (id) {
    case IDC_EXPORT:
        EndDialog(hWnd, 0);
        break;
    case IDC_ALL:
        // The refinements and the vertex weights keep what the user chose;
        // the boxes are not redrawn since the dialog closes at once.
        options.exportBones = true;
        options.exportAnimation = true;
        options.exportGeometry = true;
        options.exportMaterials = true;
        EndDialog(hWnd, 0);
        break;
    case IDC_BONES:
        options.exportBones = ticked;
        SetDependentBox(hWnd, IDC_ANIMATION, ticked, options.exportAnimation);
        SetDependentBox(hWnd, IDC_VERTEX_WEIGHTS, ticked, options.exportVertexWeights);
        break;
    case IDC_GEOMETRY:
        options.exportGeometry = ticked;
        SetDependentBox(hWnd, IDC_MATERIALS, ticked, options.exportMaterials);
        break;
    case IDC_ANIMATION:
        options.exportAnimation = ticked;
        break;
    case IDC_MATERIALS:
        options.exportMaterials = ticked;
        break;
    case IDC_SELECTED_BONES_ONLY:
        options.selectedBonesOnly = ticked;
        break;
    case IDC_NO_SMOOTHING:
        options.noSmoothing = ticked;
        break;
    case IDC_VERTEX_WEIGHTS:
        options.exportVertexWeights = ticked;
        break;
    default:
        break;
    }
}

INT_PTR HandleMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG:
        SetWindowLongPtr(hWnd, DWLP_USER, lParam);
        CenterWindow(hWnd, GetParent(hWnd));
        return TRUE;
    case WM_CLOSE:
        // No cancel: closing exports with the boxes as they stand.
        EndDialog(hWnd, 0);
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const bool ticked = SendDlgItemMessageA(hWnd, id, BM_GETCHECK, 0, 0) != 0;
        // A dialog opened without options still works, setting nothing.
        ExportOptions unused;
        ExportOptions* options = OptionsOf(hWnd);
        if (HIWORD(wParam) == BN_CLICKED)
            OnCommand(hWnd, id, ticked, options ? *options : unused);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

} // namespace

INT_PTR CALLBACK OptionsDialogProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The window system's code lies between this procedure and the export:
    // no exception may unwind through it. The host's CenterWindow is the
    // only call here that could throw (it is not ours); a message it fails
    // on counts as handled, the dialog left as it stands.
    try {
        return HandleMessage(hWnd, msg, wParam, lParam);
    } catch (...) {
        return TRUE;
    }
}
