// The options dialog's layout. Positions and sizes are in dialog units; every
// box starts clear, and Animation, Vertex weights and Materials start disabled
// because Bones and GeometricObjects do. Vertex weights came last: it sits
// below the others, and the frame and the buttons make room for it.
#include "plugin/options_dialog_template.h"

#include <iterator>

#include "plugin/options_dialog.h"

namespace {

const DWORD kPushButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
const DWORD kCheckBox = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
const DWORD kGroupBox = WS_CHILD | WS_VISIBLE | BS_GROUPBOX;
const DWORD kPicture = WS_CHILD | WS_VISIBLE | SS_BITMAP;
const DWORD kText = WS_CHILD | WS_VISIBLE | SS_LEFT;

const DialogItemTemplate optionsDialogItems[] = {
    // helpID, exStyle, style, x, y, cx, cy, id, class, title, titleOrdinal
    {0, 0, kPushButton, 105, 115, 27, 15, IDC_EXPORT, "Button", "Export", 0},
    {0, 0, kGroupBox, 12, 9, 86, 97, -1, "Button", "Export Options", 0},
    {0, 0, kCheckBox, 17, 45, 74, 9, IDC_BONES, "Button", "Bones", 0},
    {0, 0, kCheckBox, 18, 23, 73, 9, IDC_GEOMETRY, "Button", "GeometricObjects", 0},
    {0, 0, kCheckBox | WS_DISABLED, 17, 56, 70, 9, IDC_ANIMATION, "Button", "Animation", 0},
    {0, 0, kCheckBox | WS_DISABLED, 17, 33, 71, 9, IDC_MATERIALS, "Button", "Materials", 0},
    {0, 0, kPicture, 103, 11, 63, 86, -1, "Static", nullptr, IDB_OPTIONS_PICTURE},
    {0, 0, kText, 9, 119, 20, 11, -1, "Static", "v1.1", 0},
    {0, 0, kPushButton, 139, 115, 27, 15, IDC_ALL, "Button", "All", 0},
    {0, 0, kCheckBox, 17, 79, 76, 10, IDC_SELECTED_BONES_ONLY, "Button", "Selected bones only", 0},
    {0, 0, kCheckBox, 17, 69, 66, 10, IDC_NO_SMOOTHING, "Button", "No smoothing", 0},
    {0, 0, kCheckBox | WS_DISABLED, 17, 89, 70, 10, IDC_VERTEX_WEIGHTS, "Button", "Vertex weights", 0},
};

} // namespace

const DialogTemplate optionsDialogTemplate = {
    1,      // dlgVer
    0xFFFF, // signature: extended template
    0,      // helpID
    WS_EX_TOOLWINDOW,
    // No WS_SYSMENU: the caption has no system menu, only the close request.
    DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_VISIBLE | WS_CAPTION,
    0,
    0,
    173,
    137,
    nullptr, // menu
    nullptr, // window class
    "Milkshape3d exporter",
    8, // points
    0, // weight: FW_DONTCARE
    0, // italic
    1, // charset: DEFAULT_CHARSET
    "MS Sans Serif",
    optionsDialogItems,
    std::size(optionsDialogItems),
};
