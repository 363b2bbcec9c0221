// How tests and the command-line program drive the Win32 stand-in on systems
// other than Windows: who sees the message boxes.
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
void SetDialogActions(std::vector<DialogAction> actions);

#endif
