// Message boxes of the Win32 stand-in: handed to a replaceable presenter.
#ifndef _WIN32

#include <utility>

#include "host/win32_standin.h"

namespace {
MessageBoxPresenter& CurrentPresenter() {
    static MessageBoxPresenter presenter;
    return presenter;
}
} // namespace

MessageBoxPresenter SetMessageBoxPresenter(MessageBoxPresenter presenter) {
    return std::exchange(CurrentPresenter(), std::move(presenter));
}

int MessageBoxA(HWND, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
    if (CurrentPresenter())
        CurrentPresenter()(lpText ? lpText : "", lpCaption ? lpCaption : "", uType);
    return IDOK;
}

#endif
