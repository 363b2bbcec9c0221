// How tests and the command-line program drive the Win32 stand-in on systems
// other than Windows: who sees the message boxes, what the user does in a
// modal dialog, and what the dialog and the other calls left behind.
#pragma once

#ifndef _WIN32

#include <functional>
#include <vector>

#include "host/win32.h"

// Receives every message box (text, caption, type) in the order shown.
using MessageBoxPresenter = std::function<void(const char* text, const char* caption, UINT type)>;

// Installs a presenter and returns the previous one. With none installed the
// boxes go nowhere. Modal boxes return IDOK at once.
MessageBoxPresenter SetMessageBoxPresenter(MessageBoxPresenter presenter);

// The owner window of the last message box shown (null for none, and before
// any box).
HWND LastMessageBoxOwner();

// A user's action in a modal dialog: a click on a control, or a close
// request (the caption's close box, WM_CLOSE).
struct DialogAction {
    enum Kind { Click, Close };
    Kind kind;
    int controlId; // for Click
};
inline DialogAction ClickOn(int controlId) { return DialogAction{DialogAction::Click, controlId}; }
inline DialogAction CloseRequest() { return DialogAction{DialogAction::Close, 0}; }

// The actions the next DialogBoxParam plays, in order. When they run out
// before the dialog ends, it is sent a close request.
//
// One dialog run consumes the whole list, as Windows would deliver it:
// - a click on an auto check box flips its tick, then the dialog procedure
//   gets WM_COMMAND with MAKEWPARAM(id, BN_CLICKED) and the control's HWND;
//   a click on a push button (or a plain check box) sends only WM_COMMAND;
// - a click on a disabled control, an unknown id, a group box or a static
//   control sends nothing;
// - a close request sends WM_CLOSE. A procedure that returns FALSE for it gets
//   the default handling: WM_COMMAND with MAKEWPARAM(IDCANCEL, BN_CLICKED)
//   and no control. Every other unanswered message has no default effect.
// Actions after EndDialog are dropped. When the list runs out first, the
// dialog gets a close request; if even that does not end it, DialogBoxParam
// returns 0 so that nothing waits for ever.
void SetDialogActions(std::vector<DialogAction> actions);

// A control as the dialog left it.
struct DialogControlState {
    int id;
    bool checked;
    bool enabled;
};

// The last modal dialog that DialogBoxParam ran, as it stood when it ended.
struct DialogRun {
    int templateId = 0;                       // 0 when no dialog has run
    HWND dialog = nullptr;                    // the handle it had while it was open
    HWND parent = nullptr;                    // the owner passed to DialogBoxParam
    INT_PTR result = 0;                       // what DialogBoxParam returned
    bool endedByProcedure = false;            // false: the stand-in ended it (see above)
    std::vector<DialogControlState> controls; // controls with an id, template order

    // The control of that id, or null.
    const DialogControlState* Control(int id) const;
};
const DialogRun& LastDialogRun();

// Every CenterWindow call, in order.
struct CenterWindowCall {
    HWND child;
    HWND parent;
};
const std::vector<CenterWindowCall>& CenterWindowCalls();

// Every InitCustomControls and InitCommonControls call, in order.
struct ControlInitialisation {
    enum Kind { CustomControls, CommonControls };
    Kind kind;
    HINSTANCE module; // for CustomControls; null for CommonControls
};
const std::vector<ControlInitialisation>& ControlInitialisations();

#endif
