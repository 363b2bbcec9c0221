// Modal dialogs of the Win32 stand-in: DialogBoxParam builds the dialog from
// the template its module registered, then plays the user's actions (set by
// SetDialogActions) as Windows would deliver them, until EndDialog.
//
// A window handle is the address of one of the stand-in's own window records;
// a handle is only ever turned back into a record after it has been found
// among the open dialogs, so foreign handles (the host's main window) are
// never dereferenced.
#ifndef _WIN32

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <utility>

#include "host/module_resources.h"
#include "host/win32_standin.h"

namespace {

enum class ControlKind {
    PushButton,   // sends BN_CLICKED
    CheckBox,     // sends BN_CLICKED; the procedure sets the tick
    AutoCheckBox, // flips its tick, then sends BN_CLICKED
    Silent,       // group boxes, static text and pictures: send nothing
};

struct DialogWindow;

struct ControlWindow {
    DialogWindow* dialog;
    int id;
    ControlKind kind;
    DWORD style;
    bool checked;
    bool enabled;
};

struct DialogWindow {
    HWND parent = nullptr;
    std::vector<std::unique_ptr<ControlWindow>> controls; // template order
    bool ended = false;
    INT_PTR result = 0;
    LONG_PTR user = 0; // DWLP_USER
};

std::vector<DialogAction>& PendingActions() {
    static std::vector<DialogAction> actions;
    return actions;
}

DialogRun& LastRun() {
    static DialogRun run;
    return run;
}

// Open dialogs, innermost last.
std::vector<DialogWindow*>& OpenDialogs() {
    static std::vector<DialogWindow*> open;
    return open;
}

HWND Handle(DialogWindow* dialog) { return reinterpret_cast<HWND>(dialog); }
HWND Handle(ControlWindow* control) { return reinterpret_cast<HWND>(control); }

DialogWindow* FindDialog(HWND hWnd) {
    for (DialogWindow* dialog : OpenDialogs())
        if (Handle(dialog) == hWnd)
            return dialog;
    return nullptr;
}

ControlWindow* FindControl(HWND hWnd) {
    for (DialogWindow* dialog : OpenDialogs())
        for (auto& control : dialog->controls)
            if (Handle(control.get()) == hWnd)
                return control.get();
    return nullptr;
}

ControlWindow* FindControl(HWND hDlg, int id) {
    DialogWindow* dialog = FindDialog(hDlg);
    if (!dialog)
        return nullptr;
    for (auto& control : dialog->controls)
        if (control->id == id)
            return control.get();
    return nullptr;
}

bool SameClass(const char* a, const char* b) {
    if (!a || std::strlen(a) != std::strlen(b))
        return false;
    return std::equal(a, a + std::strlen(a), b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

ControlKind KindOf(const DialogItemTemplate& item) {
    if (!SameClass(item.windowClass, "Button"))
        return ControlKind::Silent; // static controls without SS_NOTIFY
    switch (item.style & BS_TYPEMASK) {
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON:
        return ControlKind::PushButton;
    case BS_CHECKBOX:
        return ControlKind::CheckBox;
    case BS_AUTOCHECKBOX:
        return ControlKind::AutoCheckBox;
    default:
        return ControlKind::Silent; // group boxes; other buttons are not modelled
    }
}

bool IsCheckBox(const ControlWindow& control) {
    return control.kind == ControlKind::CheckBox || control.kind == ControlKind::AutoCheckBox;
}

// Dialogs are found by number only (MAKEINTRESOURCE); 0 for a name.
WORD ResourceNumber(LPCSTR name) {
    return IS_INTRESOURCE(name) ? static_cast<WORD>(reinterpret_cast<std::uintptr_t>(name)) : 0;
}

const DialogTemplate* FindTemplate(HINSTANCE module, LPCSTR name) {
    const ModuleResources* resources = FindModuleResources(module);
    const WORD id = ResourceNumber(name);
    if (!resources || id == 0)
        return nullptr;
    for (const DialogResource& resource : resources->dialogs)
        if (resource.id == id)
            return resource.dialog;
    return nullptr;
}

// Sends a message to the procedure; a WM_CLOSE it leaves unanswered gets the
// default dialog handling, a cancel command.
void Send(DialogWindow& dialog, DLGPROC proc, UINT msg, WPARAM wParam, LPARAM lParam) {
    const INT_PTR handled = proc(Handle(&dialog), msg, wParam, lParam);
    if (!handled && msg == WM_CLOSE && !dialog.ended)
        proc(Handle(&dialog), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

void Play(DialogWindow& dialog, DLGPROC proc, const DialogAction& action) {
    if (action.kind == DialogAction::Close) {
        Send(dialog, proc, WM_CLOSE, 0, 0);
        return;
    }
    for (auto& control : dialog.controls) {
        if (control->id != action.controlId)
            continue;
        if (!control->enabled || control->kind == ControlKind::Silent)
            return;
        if (control->kind == ControlKind::AutoCheckBox)
            control->checked = !control->checked;
        Send(dialog, proc, WM_COMMAND, MAKEWPARAM(control->id, BN_CLICKED),
             reinterpret_cast<LPARAM>(Handle(control.get())));
        return;
    }
}

// The control that gets the keyboard focus first: the first enabled tab stop.
HWND FirstTabStop(DialogWindow& dialog) {
    for (auto& control : dialog.controls)
        if (control->enabled && (control->style & WS_TABSTOP))
            return Handle(control.get());
    return nullptr;
}

// Keeps the dialog findable while it is open, also when the procedure throws.
class OpenDialog {
public:
    explicit OpenDialog(DialogWindow* dialog) { OpenDialogs().push_back(dialog); }
    ~OpenDialog() { OpenDialogs().pop_back(); }
    OpenDialog(const OpenDialog&) = delete;
    OpenDialog& operator=(const OpenDialog&) = delete;
};

} // namespace

void SetDialogActions(std::vector<DialogAction> actions) { PendingActions() = std::move(actions); }

const DialogControlState* DialogRun::Control(int id) const {
    for (const DialogControlState& control : controls)
        if (control.id == id)
            return &control;
    return nullptr;
}

const DialogRun& LastDialogRun() { return LastRun(); }

// -1 when the module has no such dialog template; the actions are dropped
// then too.
INT_PTR DialogBoxParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam) {
    std::vector<DialogAction> actions = std::exchange(PendingActions(), {});
    const DialogTemplate* dialogTemplate = FindTemplate(hInstance, lpTemplateName);
    if (!dialogTemplate || !lpDialogFunc)
        return -1;

    DialogWindow dialog;
    dialog.parent = hWndParent;
    for (std::size_t i = 0; i < dialogTemplate->itemCount; ++i) {
        const DialogItemTemplate& item = dialogTemplate->items[i];
        dialog.controls.push_back(std::make_unique<ControlWindow>(
            ControlWindow{&dialog, item.id, KindOf(item), item.style, false, (item.style & WS_DISABLED) == 0}));
    }

    bool endedByProcedure = true;
    {
        OpenDialog open(&dialog);
        lpDialogFunc(Handle(&dialog), WM_INITDIALOG, reinterpret_cast<WPARAM>(FirstTabStop(dialog)), dwInitParam);
        for (const DialogAction& action : actions) {
            if (dialog.ended)
                break;
            Play(dialog, lpDialogFunc, action);
        }
        if (!dialog.ended)
            Send(dialog, lpDialogFunc, WM_CLOSE, 0, 0);
        if (!dialog.ended) {
            dialog.ended = true;
            dialog.result = 0;
            endedByProcedure = false;
        }
    }

    DialogRun& run = LastRun();
    run.templateId = ResourceNumber(lpTemplateName);
    run.dialog = Handle(&dialog);
    run.parent = hWndParent;
    run.result = dialog.result;
    run.endedByProcedure = endedByProcedure;
    run.controls.clear();
    for (auto& control : dialog.controls)
        if (control->id != -1)
            run.controls.push_back(DialogControlState{control->id, control->checked, control->enabled});
    return dialog.result;
}

BOOL EndDialog(HWND hDlg, INT_PTR nResult) {
    DialogWindow* dialog = FindDialog(hDlg);
    if (!dialog)
        return FALSE;
    dialog->ended = true;
    dialog->result = nResult;
    return TRUE;
}

HWND GetDlgItem(HWND hDlg, int nIDDlgItem) {
    ControlWindow* control = FindControl(hDlg, nIDDlgItem);
    return control ? Handle(control) : nullptr;
}

LRESULT SendDlgItemMessageA(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM) {
    ControlWindow* control = FindControl(hDlg, nIDDlgItem);
    if (!control || !IsCheckBox(*control))
        return 0;
    if (Msg == BM_GETCHECK)
        return control->checked ? BST_CHECKED : BST_UNCHECKED;
    if (Msg == BM_SETCHECK)
        control->checked = wParam == BST_CHECKED;
    return 0;
}

BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck) {
    ControlWindow* control = FindControl(hDlg, nIDButton);
    if (!control)
        return FALSE;
    SendDlgItemMessageA(hDlg, nIDButton, BM_SETCHECK, uCheck, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND hDlg, int nIDButton) {
    return static_cast<UINT>(SendDlgItemMessageA(hDlg, nIDButton, BM_GETCHECK, 0, 0));
}

// Non-zero when the window was disabled before.
BOOL EnableWindow(HWND hWnd, BOOL bEnable) {
    ControlWindow* control = FindControl(hWnd);
    if (!control)
        return FALSE;
    const bool wasDisabled = !control->enabled;
    control->enabled = bEnable != FALSE;
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hWnd) {
    if (FindDialog(hWnd))
        return TRUE;
    ControlWindow* control = FindControl(hWnd);
    return control && control->enabled ? TRUE : FALSE;
}

LONG_PTR SetWindowLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
    DialogWindow* dialog = FindDialog(hWnd);
    if (!dialog || nIndex != DWLP_USER)
        return 0;
    return std::exchange(dialog->user, dwNewLong);
}

LONG_PTR GetWindowLongPtrA(HWND hWnd, int nIndex) {
    DialogWindow* dialog = FindDialog(hWnd);
    return dialog && nIndex == DWLP_USER ? dialog->user : 0;
}

// A control's dialog; a dialog's owner.
HWND GetParent(HWND hWnd) {
    if (DialogWindow* dialog = FindDialog(hWnd))
        return dialog->parent;
    if (ControlWindow* control = FindControl(hWnd))
        return Handle(control->dialog);
    return nullptr;
}

#endif
