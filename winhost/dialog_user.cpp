// Polls the host thread's top-level windows every few milliseconds, as a
// user's eyes would: a visible dialog-class window is either the options
// dialog (caption "Milkshape3d exporter", with an "Export" button) or a
// message box. Each is handled once; the user waits until it has gone.
#include "winhost/dialog_user.h"

#include <cstdio>

namespace {

const char kOptionsCaption[] = "Milkshape3d exporter";
const int kExportId = 1001;
const int kBonesId = 1004;
const int kGeometryId = 1005;
const int kAnimationId = 1006;
const int kMaterialsId = 1007;
// The static control that holds a message box's text.
const int kMessageBoxTextId = 0xFFFF;
const DWORD kPatience = 20000; // milliseconds to wait for a window to react
// How often the user looks at the screen, in milliseconds: every look costs
// the host thread time too, which counts under an emulator.
const DWORD kPollInterval = 50;

struct ExpectedControl {
    int id;
    const char* text;
    bool enabled;
};
const ExpectedControl kOptionControls[] = {
    {1001, "Export", true},
    {1002, "All", true},
    {1004, "Bones", true},
    {1005, "GeometricObjects", true},
    {1006, "Animation", false},
    {1007, "Materials", false},
    {1011, "Selected bones only", true},
    {1012, "No smoothing", true},
    {1013, "Vertex weights", false},
};

std::string WindowText(HWND window) {
    const int length = GetWindowTextLengthA(window);
    std::string text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
    const int copied = GetWindowTextA(window, &text[0], static_cast<int>(text.size()));
    text.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
    return text;
}

std::string ClassOf(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

struct Search {
    HWND found;
};

BOOL CALLBACK TakeVisibleDialog(HWND window, LPARAM lParam) {
    if (IsWindowVisible(window) && IsWindowEnabled(window) && ClassOf(window) == "#32770") {
        reinterpret_cast<Search*>(lParam)->found = window;
        return FALSE;
    }
    return TRUE;
}

// The first visible, enabled dialog-class window of the thread (a dialog
// under a box of its own would be disabled).
HWND ModalWindowOf(DWORD thread) {
    Search search{nullptr};
    EnumThreadWindows(thread, TakeVisibleDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

template <class Done>
bool WaitUntil(Done done) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > kPatience)
            return false;
        Sleep(kPollInterval);
    }
    return true;
}

bool MouseCaptured(DWORD thread) {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(thread, &info) && info.hwndCapture != nullptr;
}

std::string Describe(int id, const char* what) {
    char line[160];
    std::snprintf(line, sizeof line, "control %d: %s", id, what);
    return line;
}

BOOL CALLBACK FindStaticText(HWND child, LPARAM lParam) {
    if (ClassOf(child) == "Static" && GetWindowTextLengthA(child) > 0) {
        *reinterpret_cast<HWND*>(lParam) = child;
        return FALSE;
    }
    return TRUE;
}

struct PictureSearch {
    bool versionText;
    bool picture;
};

BOOL CALLBACK FindStatics(HWND child, LPARAM lParam) {
    PictureSearch& search = *reinterpret_cast<PictureSearch*>(lParam);
    if (ClassOf(child) != "Static")
        return TRUE;
    if (WindowText(child) == "v1.1")
        search.versionText = true;
    if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_BITMAP &&
        SendMessageA(child, STM_GETIMAGE, IMAGE_BITMAP, 0) != 0)
        search.picture = true;
    return TRUE;
}

} // namespace

DialogUser::DialogUser(DWORD hostThread_, UserPlan plan_) : hostThread(hostThread_), plan(std::move(plan_)) {
    thread = CreateThread(nullptr, 0, Run, this, 0, nullptr);
    if (!thread)
        problems.push_back("the user's thread could not be started");
}

DialogUser::~DialogUser() { Stop(); }

void DialogUser::Stop() {
    if (!thread)
        return;
    InterlockedExchange(&stopping, 1);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    thread = nullptr;
}

DWORD WINAPI DialogUser::Run(LPVOID self) {
    static_cast<DialogUser*>(self)->Watch();
    return 0;
}

void DialogUser::Watch() {
    HWND handled = nullptr;
    while (!InterlockedCompareExchange(&stopping, 0, 0)) {
        const HWND window = ModalWindowOf(hostThread);
        if (window && window != handled) {
            handled = window;
            if (WindowText(window) == kOptionsCaption && GetDlgItem(window, kExportId))
                UseOptionsDialog(window);
            else
                AnswerBox(window);
        }
        Sleep(kPollInterval);
    }
}

void DialogUser::UseOptionsDialog(HWND dialog) {
    ++dialogsSeen;
    InspectOptionsDialog(dialog);
    if (!plan.pauseDir.empty())
        PauseFor("dialog");
    if (plan.clicks.empty()) {
        problems.push_back("no clicks planned: the dialog was left open");
        return;
    }
    for (std::size_t i = 0; i < plan.clicks.size(); ++i)
        Click(dialog, plan.clicks[i], i + 1 == plan.clicks.size());
    // A dialog that a click failed to close would hold the host for ever.
    if (IsWindow(dialog))
        PostMessageA(dialog, WM_CLOSE, 0, 0);
}

// Dialog 101 as it must open: every box clear, Animation and Materials
// disabled, the version text and the picture present.
void DialogUser::InspectOptionsDialog(HWND dialog) {
    for (const ExpectedControl& expected : kOptionControls) {
        const HWND control = GetDlgItem(dialog, expected.id);
        if (!control) {
            problems.push_back(Describe(expected.id, "missing"));
            continue;
        }
        if (WindowText(control) != expected.text)
            problems.push_back(Describe(expected.id, ("reads '" + WindowText(control) + "'").c_str()));
        if ((IsWindowEnabled(control) != FALSE) != expected.enabled)
            problems.push_back(Describe(expected.id, expected.enabled ? "disabled" : "enabled"));
        if (IsDlgButtonChecked(dialog, expected.id) != BST_UNCHECKED)
            problems.push_back(Describe(expected.id, "ticked when the dialog opens"));
    }
    PictureSearch statics{false, false};
    EnumChildWindows(dialog, FindStatics, reinterpret_cast<LPARAM>(&statics));
    if (!statics.versionText)
        problems.push_back("no static text 'v1.1'");
    if (!statics.picture)
        problems.push_back("no picture in the bitmap control");
}

// One click on a control. A check box must change its tick; the closing
// button must end the dialog.
void DialogUser::Click(HWND dialog, int id, bool closes) {
    const HWND control = GetDlgItem(dialog, id);
    if (!control) {
        problems.push_back(Describe(id, "missing, not clicked"));
        return;
    }
    const UINT before = IsDlgButtonChecked(dialog, id);
    if (plan.mouse) {
        // Every event carries its own absolute position: a press must not land
        // where an earlier cursor move, still on its way, puts the cursor.
        RECT box;
        GetWindowRect(control, &box);
        const int x = (box.left + box.right) / 2;
        const int y = (box.top + box.bottom) / 2;
        INPUT events[3] = {};
        const DWORD flags[3] = {MOUSEEVENTF_MOVE, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP};
        for (int i = 0; i < 3; ++i) {
            events[i].type = INPUT_MOUSE;
            events[i].mi.dx = MulDiv(x, 65536, GetSystemMetrics(SM_CXSCREEN)) + 1;
            events[i].mi.dy = MulDiv(y, 65536, GetSystemMetrics(SM_CYSCREEN)) + 1;
            events[i].mi.dwFlags = flags[i] | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
        }
        if (SendInput(3, events, sizeof(INPUT)) != 3)
            problems.push_back(Describe(id, "mouse input refused"));
    } else {
        SendMessageA(control, BM_CLICK, 0, 0);
    }
    // Done when the user can see the click's whole effect: the tick flipped
    // and, for Bones and GeometricObjects, the dependent box enabled with it.
    const int dependent = id == kBonesId ? kAnimationId : id == kGeometryId ? kMaterialsId : 0;
    // A button keeps the mouse captured until it has handled the release;
    // the next press would go to it.
    const auto settled = [&] {
        const UINT now = IsDlgButtonChecked(dialog, id);
        return now != before && !MouseCaptured(hostThread) &&
               (!dependent || (IsWindowEnabled(GetDlgItem(dialog, dependent)) != FALSE) == (now == BST_CHECKED));
    };
    const bool reacted = closes ? WaitUntil([dialog] { return !IsWindow(dialog); }) : WaitUntil(settled);
    if (!reacted)
        problems.push_back(Describe(id, closes ? "clicked, but the dialog stayed open" : "clicked, no effect seen"));
}

void DialogUser::AnswerBox(HWND box) {
    HWND textControl = GetDlgItem(box, kMessageBoxTextId);
    if (!textControl)
        EnumChildWindows(box, FindStaticText, reinterpret_cast<LPARAM>(&textControl));
    SeenBox seen{WindowText(box), textControl ? WindowText(textControl) : std::string(), GetWindow(box, GW_OWNER)};
    boxes.push_back(seen);
    if (seen.caption == "Done" && !plan.pauseDir.empty())
        PauseFor("summary");

    const HWND ok = GetDlgItem(box, IDOK);
    if (ok)
        SendMessageA(ok, BM_CLICK, 0, 0);
    else
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    if (!WaitUntil([box] { return !IsWindow(box); }))
        problems.push_back("the box '" + seen.caption + "' did not close on OK");
}

// Tells the screenshot taker that the window is on screen, and waits until
// it has been taken (or the patience of a minute runs out).
void DialogUser::PauseFor(const char* name) {
    const std::string ready = plan.pauseDir + "\\" + name + ".ready";
    const std::string done = plan.pauseDir + "\\" + name + ".done";
    if (std::FILE* marker = std::fopen(ready.c_str(), "w"))
        std::fclose(marker);
    const DWORD start = GetTickCount();
    while (GetFileAttributesA(done.c_str()) == INVALID_FILE_ATTRIBUTES && GetTickCount() - start < 60000)
        Sleep(50);
}
