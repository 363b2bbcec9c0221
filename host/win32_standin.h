// How tests and the command-line program drive the Win32 stand-in on systems
// other than Windows: who sees the message boxes.
#pragma once

#ifndef _WIN32

#include <functional>

#include "host/win32.h"

// Receives every message box (text, caption, type) in the order shown.
using MessageBoxPresenter = std::function<void(const char* text, const char* caption, UINT type)>;

// Installs a presenter and returns the previous one. With none installed the
// boxes go nowhere. Modal boxes return IDOK at once.
MessageBoxPresenter SetMessageBoxPresenter(MessageBoxPresenter presenter);

#endif
