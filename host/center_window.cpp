// The host's CenterWindow: places a window over the middle of its parent.
// The stand-in only records the call, having no screen to place it on.
#include "host/interface.h"

#ifdef _WIN32

void CenterWindow(HWND hWndChild, HWND hWndParent) {
    RECT child;
    RECT parent;
    if (!GetWindowRect(hWndChild, &child))
        return;
    if (!hWndParent || !GetWindowRect(hWndParent, &parent))
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &parent, 0);
    const int width = child.right - child.left;
    const int height = child.bottom - child.top;
    const int x = parent.left + (parent.right - parent.left - width) / 2;
    const int y = parent.top + (parent.bottom - parent.top - height) / 2;
    SetWindowPos(hWndChild, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

#else

#include "host/win32_standin.h"

namespace {
std::vector<CenterWindowCall>& Calls() {
    static std::vector<CenterWindowCall> calls;
    return calls;
}
} // namespace

void CenterWindow(HWND hWndChild, HWND hWndParent) { Calls().push_back(CenterWindowCall{hWndChild, hWndParent}); }

const std::vector<CenterWindowCall>& CenterWindowCalls() { return Calls(); }

#endif
