// Materials and texture maps.
#pragma once

#include <string>

#include "host/animatable.h"

class Color {
public:
    float r = 0, g = 0, b = 0;
    Color() = default;
    Color(float R, float G, float B) : r(R), g(G), b(B) {}
};

// The host's string class, read through its character-pointer conversion.
class CStr {
public:
    CStr() = default;
    CStr(const char* s) : text(s ? s : "") {}
    operator const char*() const { return text.c_str(); }
    const char* data() const { return text.c_str(); }

private:
    std::string text;
};

class Texmap;

class ISubMap {
public:
    virtual ~ISubMap() = default;
    virtual int NumSubTexmaps() { return 0; }
    // The map in slot i (ID_DI, ID_OP, ...) or null.
    virtual Texmap* GetSubTexmap(int /*i*/) { return nullptr; }
};

class MtlBase : public ReferenceTarget, public ISubMap {
public:
    virtual CStr& GetName() = 0;
};

class Mtl : public MtlBase {
public:
    // Sub-materials (of a multi/sub-object material); slots may be null.
    virtual int NumSubMtls() { return 0; }
    virtual Mtl* GetSubMtl(int /*i*/) { return nullptr; }
};

// The standard material; every parameter is read at a time.
class StdMat : public Mtl {
public:
    virtual Color GetAmbient(TimeValue t) = 0;
    virtual Color GetDiffuse(TimeValue t) = 0;
    virtual Color GetSpecular(TimeValue t) = 0;
    virtual float GetShininess(TimeValue t) = 0; // glossiness
    virtual float GetShinStr(TimeValue t) = 0;   // specular level; 1.0 = 100 %
    virtual float GetOpacity(TimeValue t) = 0;   // 1.0 = opaque
};

class Texmap : public MtlBase {};

class BitmapTex : public Texmap {
public:
    // The map's file path, or null.
    virtual const MCHAR* GetMapName() = 0;
};
