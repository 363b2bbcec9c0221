// A module's dialog templates and string tables as plain tables.
//
// DialogTemplate follows the layout of an extended dialog template
// (DLGTEMPLATEEX followed by its DLGITEMTEMPLATEEX items), with the
// variable-length strings as pointers. The Win32 stand-in builds its dialogs
// from these tables; on Windows the resource script holds the same facts and a
// native test compares the two.
#pragma once

#include <cstddef>

#include "host/win32.h"

// One control of a dialog (the fields of DLGITEMTEMPLATEEX).
struct DialogItemTemplate {
    DWORD helpID;
    DWORD exStyle;
    DWORD style;             // WS_* | BS_* or SS_*; WS_DISABLED starts it disabled
    short x, y, cx, cy;      // dialog units
    int id;                  // -1 for controls that are never addressed
    const char* windowClass; // "Button" or "Static"
    const char* title;       // the control's text; null when titleOrdinal names a resource
    WORD titleOrdinal;       // bitmap resource of an SS_BITMAP picture, else 0
};

// A dialog (the fields of DLGTEMPLATEEX) and its controls in template order.
struct DialogTemplate {
    WORD dlgVer;    // 1
    WORD signature; // 0xFFFF: extended template
    DWORD helpID;
    DWORD exStyle;
    DWORD style;
    short x, y, cx, cy;      // dialog units
    const char* menu;        // null: none
    const char* windowClass; // null: the system's dialog class
    const char* title;
    WORD pointsize; // with DS_SETFONT
    WORD weight;
    BYTE italic;
    BYTE charset;
    const char* typeface;
    const DialogItemTemplate* items;
    std::size_t itemCount;
};

// One entry of a string table.
struct StringTableEntry {
    UINT id;
    const char* text;
};
