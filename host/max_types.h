// Basic types of the host's SDK: time, class identity, Windows-style scalars.
#pragma once

#include <cstdint>

#include "host/host_export.h"

typedef int BOOL;
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
typedef unsigned long ULONG;
#ifdef _WIN32
typedef unsigned long DWORD; // as <windows.h> has it
#else
typedef std::uint32_t DWORD;
#endif
typedef char MCHAR;

// Host time in ticks.
typedef int TimeValue;
const TimeValue TIME_NegInfinity = static_cast<TimeValue>(0x80000000u);
const TimeValue TIME_PosInfinity = 0x7fffffff;
const int TIME_TICKSPERSEC = 4800; // the host's time base

// A span of host time; the empty interval has both ends at TIME_NegInfinity.
class Interval {
public:
    Interval() : start(TIME_NegInfinity), end(TIME_NegInfinity) {}
    Interval(TimeValue s, TimeValue e) : start(s), end(e) {}
    TimeValue Start() const { return start; }
    TimeValue End() const { return end; }
    void Set(TimeValue s, TimeValue e) {
        start = s;
        end = e;
    }

private:
    TimeValue start;
    TimeValue end;
};

class Class_ID {
public:
    Class_ID() : a(0xffffffffu), b(0xffffffffu) {}
    Class_ID(ULONG aa, ULONG bb) : a(static_cast<std::uint32_t>(aa)), b(static_cast<std::uint32_t>(bb)) {}
    ULONG PartA() const { return a; }
    ULONG PartB() const { return b; }
    bool operator==(const Class_ID& o) const { return a == o.a && b == o.b; }
    bool operator!=(const Class_ID& o) const { return !(*this == o); }

private:
    std::uint32_t a;
    std::uint32_t b;
};

typedef ULONG SClass_ID;

// Super class identifiers.
const SClass_ID GEN_DERIVOB_CLASS_ID = 0x2;
const SClass_ID GEOMOBJECT_CLASS_ID = 0x10;
const SClass_ID CAMERA_CLASS_ID = 0x20;
const SClass_ID LIGHT_CLASS_ID = 0x30;
const SClass_ID HELPER_CLASS_ID = 0x40;
const SClass_ID MATERIAL_CLASS_ID = 0xc00;
const SClass_ID TEXMAP_CLASS_ID = 0xc10;
const SClass_ID OSM_CLASS_ID = 0x810;
const SClass_ID CTRL_MATRIX3_CLASS_ID = 0x9008;
const SClass_ID CTRL_FLOAT_CLASS_ID = 0x9003;
const SClass_ID CTRL_POSITION_CLASS_ID = 0x900b;
const SClass_ID CTRL_ROTATION_CLASS_ID = 0x900c;
const SClass_ID SCENE_EXPORT_CLASS_ID = 0xa20;

// Object and controller class identifiers.
const Class_ID triObjectClassID(0x0009, 0);
const Class_ID DUMMY_CLASS_ID(0x876234, 0);
const Class_ID BONE_CLASS_ID(0x8a63c0, 0);
const Class_ID BONE_OBJ_CLASSID(0x28bf6e8d, 0x2ecca840);
const Class_ID BIPSLAVE_CONTROL_CLASS_ID(0x9154, 0);
const Class_ID BIPBODY_CONTROL_CLASS_ID(0x9156, 0);
const Class_ID PRS_CONTROL_CLASS_ID(0x2005, 0);
const Class_ID HYBRIDINTERP_FLOAT_CLASS_ID(0x2007, 0); // Bezier float track
const Class_ID EULER_CONTROL_CLASS_ID(0x2012, 0);
const Class_ID IPOS_CONTROL_CLASS_ID(0x118f7e02, 0xffee238a); // Position XYZ
const Class_ID DMTL_CLASS_ID(0x2, 0);                         // standard material
const Class_ID MULTI_CLASS_ID(0x200, 0);                      // multi/sub-object material
const Class_ID BMTEX_CLASS_ID(0x240, 0);                      // bitmap texture
const Class_ID SKIN_CLASSID(9815843, 87654);
const Class_ID PHYSIQUE_CLASS_ID(0x00100, 0x00000);

// Interface identifiers for Animatable::GetInterface.
const ULONG I_KEYCONTROL = 0x1060;
const ULONG I_SKIN = 0x00010000;
const ULONG I_PHYINTERFACE = 0x00100100;

// Flags of Animatable::GetNextKeyTime.
const DWORD NEXTKEY_LEFT = 1 << 0;
const DWORD NEXTKEY_RIGHT = 1 << 1;
const DWORD NEXTKEY_POS = 1 << 2;
const DWORD NEXTKEY_ROT = 1 << 3;
const DWORD NEXTKEY_SCALE = 1 << 4;

// Sub-texmap slots of the standard material.
const int ID_AM = 0;
const int ID_DI = 1;
const int ID_SP = 2;
const int ID_OP = 6;

// Time settings of the running host (ticks per frame, frames per second).
HOST_EXPORT int GetTicksPerFrame();
HOST_EXPORT void SetTicksPerFrame(int ticks);
HOST_EXPORT int GetFrameRate();
HOST_EXPORT void SetFrameRate(int rate);
