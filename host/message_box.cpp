// Message boxes of the Win32 stand-in: handed to a replaceable presenter.
#ifndef _WIN32

#include <utility>

#include "host/win32_standin.h"

namespace {
// A function-local static is built at its first use, so a presenter can be installed even during
// static initialisation.
MessageBoxPresenter& CurrentPresenter() {
    static MessageBoxPresenter presenter;
    return presenter;
}
HWND lastOwner = nullptr;
} // namespace

HWND LastMessageBoxOwner() { return lastOwner; }

MessageBoxPresenter SetMessageBoxPresenter(MessageBoxPresenter presenter) {
    return std::exchange(CurrentPresenter(), std::move(presenter));
}

int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
    // Set before the presenter runs, so the presenter can already query this box's owner.
    lastOwner = hWnd;
    // Calling an empty std::function throws, hence the test; null strings reach the presenter as
    // "".
    if (CurrentPresenter())
        CurrentPresenter()(lpText ? lpText : "", lpCaption ? lpCaption : "", uType);
    return IDOK;
}

#endif
