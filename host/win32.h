// The Win32 calls the exporter makes. On Windows this is <windows.h>; on
// other systems host/ supplies the same calls (see win32_standin.h for how
// tests and the command-line program drive them).
#pragma once

#ifdef _WIN32
#include <windows.h>
#include <commctrl.h>
#include <propidl.h>
#else

#include <cstdint>

#include "host/max_types.h"

// Windows' own names for its handles' types.
struct HWND__; // NOLINT(bugprone-reserved-identifier)
typedef HWND__* HWND;
struct HINSTANCE__; // NOLINT(bugprone-reserved-identifier)
typedef HINSTANCE__* HINSTANCE;
typedef HINSTANCE HMODULE;
typedef unsigned int UINT;
typedef std::uintptr_t WPARAM;
typedef std::intptr_t LPARAM;
typedef std::intptr_t INT_PTR;
typedef std::intptr_t LRESULT;
typedef std::intptr_t LONG_PTR;
typedef void* LPVOID;
typedef const char* LPCSTR;
typedef char* LPSTR;
typedef unsigned short WORD;
typedef unsigned char BYTE;

#define WINAPI
#define CALLBACK
#define APIENTRY

typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);

#define IS_INTRESOURCE(r) ((reinterpret_cast<std::uintptr_t>(r) >> 16) == 0)
#define MAKEINTRESOURCE(i) (reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(static_cast<WORD>(i))))
#define LOWORD(l) (static_cast<WORD>(static_cast<std::uintptr_t>(l) & 0xffff))
#define HIWORD(l) (static_cast<WORD>((static_cast<std::uintptr_t>(l) >> 16) & 0xffff))
#define MAKEWPARAM(l, h)                                                                                               \
    (static_cast<WPARAM>(static_cast<DWORD>((static_cast<WORD>(l)) | (static_cast<DWORD>(static_cast<WORD>(h)) << 16))))

// Message box types and results.
const UINT MB_OK = 0x00000000u;
const UINT MB_ICONERROR = 0x00000010u;
const UINT MB_ICONHAND = MB_ICONERROR;
const UINT MB_ICONWARNING = 0x00000030u;
const UINT MB_ICONEXCLAMATION = MB_ICONWARNING;
const UINT MB_ICONINFORMATION = 0x00000040u;
const int IDOK = 1;
const int IDCANCEL = 2;

// Window messages.
const UINT WM_CLOSE = 0x0010;
const UINT WM_INITDIALOG = 0x0110;
const UINT WM_COMMAND = 0x0111;
const UINT BM_GETCHECK = 0x00F0;
const UINT BM_SETCHECK = 0x00F1;
const UINT BN_CLICKED = 0;
const UINT BST_UNCHECKED = 0;
const UINT BST_CHECKED = 1;

// Window and dialog styles.
const DWORD WS_POPUP = 0x80000000u;
const DWORD WS_CHILD = 0x40000000u;
const DWORD WS_VISIBLE = 0x10000000u;
const DWORD WS_DISABLED = 0x08000000u;
const DWORD WS_CAPTION = 0x00C00000u;
const DWORD WS_SYSMENU = 0x00080000u;
const DWORD WS_GROUP = 0x00020000u;
const DWORD WS_TABSTOP = 0x00010000u;
const DWORD WS_EX_TOOLWINDOW = 0x00000080u;
const DWORD DS_MODALFRAME = 0x80u;
const DWORD DS_SETFONT = 0x40u;

// Button and static control styles.
const DWORD BS_PUSHBUTTON = 0x0u;
const DWORD BS_DEFPUSHBUTTON = 0x1u;
const DWORD BS_CHECKBOX = 0x2u;
const DWORD BS_AUTOCHECKBOX = 0x3u;
const DWORD BS_GROUPBOX = 0x7u;
const DWORD BS_TYPEMASK = 0xFu;
const DWORD SS_LEFT = 0x0u;
const DWORD SS_BITMAP = 0xEu;
const DWORD SS_TYPEMASK = 0x1Fu;

// Library entry reasons.
const DWORD DLL_PROCESS_DETACH = 0;
const DWORD DLL_PROCESS_ATTACH = 1;
const DWORD DLL_THREAD_ATTACH = 2;
const DWORD DLL_THREAD_DETACH = 3;

// Document properties (the host's file properties: title, subject,
// comments, ...): which property a lookup asks for, and its value. Only what
// the exporter reads: numbered properties and narrow strings.
typedef unsigned long PROPID;
typedef unsigned short VARTYPE;
const ULONG PRSPEC_PROPID = 1;
const PROPID PIDSI_COMMENTS = 6;
const VARTYPE VT_EMPTY = 0;
const VARTYPE VT_LPSTR = 30;
struct PROPSPEC {
    ULONG ulKind;
    union {
        PROPID propid;
        wchar_t* lpwstr;
    };
};
struct PROPVARIANT {
    VARTYPE vt;
    union {
        char* pszVal;
        long lVal;
    };
};

// A modal box; the stand-in hands it to the presenter and returns IDOK.
int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);

// Modal dialog from a dialog template resource of the module.
INT_PTR DialogBoxParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam);
#define DialogBoxParam DialogBoxParamA
BOOL EndDialog(HWND hDlg, INT_PTR nResult);
HWND GetDlgItem(HWND hDlg, int nIDDlgItem);
LRESULT SendDlgItemMessageA(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam);
#define SendDlgItemMessage SendDlgItemMessageA
BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck);
UINT IsDlgButtonChecked(HWND hDlg, int nIDButton);
BOOL EnableWindow(HWND hWnd, BOOL bEnable);

// A dialog's own value (DWLP_USER), for its procedure to keep; the stand-in
// knows no other index. Set returns the previous value.
const int DWLP_MSGRESULT = 0;
const int DWLP_DLGPROC = static_cast<int>(sizeof(LRESULT));
const int DWLP_USER = DWLP_DLGPROC + static_cast<int>(sizeof(DLGPROC));
LONG_PTR SetWindowLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
LONG_PTR GetWindowLongPtrA(HWND hWnd, int nIndex);
#define SetWindowLongPtr SetWindowLongPtrA
#define GetWindowLongPtr GetWindowLongPtrA
BOOL IsWindowEnabled(HWND hWnd);
HWND GetParent(HWND hWnd);

// String resources of the module; the number of characters copied, 0 when
// the string does not exist.
int LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax);
#define LoadString LoadStringA

void InitCommonControls();

#endif // _WIN32
