// Materials and texture maps of the in-memory host: the standard material with
// constant or keyed parameters, any other material class, bitmap textures and
// procedural maps. Sub-texmap slots are filled by slot id (ID_DI, ID_OP, ...).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "host/material.h"
#include "memhost/memory_keyed_value.h"

// The slots of a material or map: maps by slot id. Slots not filled are null.
class MemSubTexmaps {
public:
    void Set(int slot, Texmap* map);
    Texmap* Get(int slot) const;
    // One more than the highest filled slot (at least minimum).
    int Count(int minimum) const;

private:
    std::map<int, Texmap*> maps;
};

// The standard material (DMTL_CLASS_ID). Defaults: ambient and diffuse grey
// (0.5), specular white, glossiness 0.1, specular level 0, opacity 1.
class MemStdMat : public StdMat {
public:
    explicit MemStdMat(const std::string& name);

    // Builder. Constant values replace any keys of that parameter.
    MemStdMat& SetName(const std::string& name);
    // One setter a line, chained as scenes are built.
    // clang-format off
    MemStdMat& SetAmbient(const Color& c) { ambient.Set(c); return *this; }
    MemStdMat& SetDiffuse(const Color& c) { diffuse.Set(c); return *this; }
    MemStdMat& SetSpecular(const Color& c) { specular.Set(c); return *this; }
    MemStdMat& SetShininess(float g) { glossiness.Set(g); return *this; }
    MemStdMat& SetShinStr(float level) { specularLevel.Set(level); return *this; }
    MemStdMat& SetOpacity(float o) { opacity.Set(o); return *this; }
    MemStdMat& SetAmbientKey(TimeValue t, const Color& c) { ambient.SetKey(t, c); return *this; }
    MemStdMat& SetDiffuseKey(TimeValue t, const Color& c) { diffuse.SetKey(t, c); return *this; }
    MemStdMat& SetSpecularKey(TimeValue t, const Color& c) { specular.SetKey(t, c); return *this; }
    MemStdMat& SetShininessKey(TimeValue t, float g) { glossiness.SetKey(t, g); return *this; }
    MemStdMat& SetShinStrKey(TimeValue t, float level) { specularLevel.SetKey(t, level); return *this; }
    MemStdMat& SetOpacityKey(TimeValue t, float o) { opacity.SetKey(t, o); return *this; }
    // clang-format on
    // Puts a map (or null) into a slot: ID_DI = 1 diffuse, ID_OP = 6 opacity.
    MemStdMat& SetSubTexmap(int slot, Texmap* map);

    // Animatable
    Class_ID ClassID() override { return DMTL_CLASS_ID; }
    SClass_ID SuperClassID() override { return MATERIAL_CLASS_ID; }
    // MtlBase, ISubMap
    CStr& GetName() override { return name; }
    int NumSubTexmaps() override { return slots.Count(12); }
    Texmap* GetSubTexmap(int i) override { return slots.Get(i); }
    // StdMat
    Color GetAmbient(TimeValue t) override { return ambient.At(t); }
    Color GetDiffuse(TimeValue t) override { return diffuse.At(t); }
    Color GetSpecular(TimeValue t) override { return specular.At(t); }
    float GetShininess(TimeValue t) override { return glossiness.At(t); }
    float GetShinStr(TimeValue t) override { return specularLevel.At(t); }
    float GetOpacity(TimeValue t) override { return opacity.At(t); }

private:
    CStr name;
    MemKeyedValue<Color> ambient{Color(0.5f, 0.5f, 0.5f)};
    MemKeyedValue<Color> diffuse{Color(0.5f, 0.5f, 0.5f)};
    MemKeyedValue<Color> specular{Color(1, 1, 1)};
    MemKeyedValue<float> glossiness{0.1f};
    MemKeyedValue<float> specularLevel{0.0f};
    MemKeyedValue<float> opacity{1.0f};
    MemSubTexmaps slots;
};

// Any material that is not a standard material, e.g. a multi/sub-object
// material (MULTI_CLASS_ID) with optional sub-materials.
class MemMtl : public Mtl {
public:
    MemMtl(const std::string& name, Class_ID classId);

    MemMtl& AddSubMtl(Mtl* sub); // null allowed: an empty sub-material slot
    MemMtl& SetSubTexmap(int slot, Texmap* map);

    // Animatable
    Class_ID ClassID() override { return classId; }
    SClass_ID SuperClassID() override { return MATERIAL_CLASS_ID; }
    // MtlBase, ISubMap
    CStr& GetName() override { return name; }
    int NumSubTexmaps() override { return slots.Count(0); }
    Texmap* GetSubTexmap(int i) override { return slots.Get(i); }
    // Mtl
    int NumSubMtls() override { return static_cast<int>(subs.size()); }
    Mtl* GetSubMtl(int i) override;

private:
    CStr name;
    Class_ID classId;
    std::vector<Mtl*> subs;
    MemSubTexmaps slots;
};

// A bitmap texture (BMTEX_CLASS_ID) whose file path may be absent.
class MemBitmapTex : public BitmapTex {
public:
    // mapName null: GetMapName gives null.
    explicit MemBitmapTex(const char* mapName);

    // Animatable
    Class_ID ClassID() override { return BMTEX_CLASS_ID; }
    SClass_ID SuperClassID() override { return TEXMAP_CLASS_ID; }
    // MtlBase
    CStr& GetName() override { return name; }
    // BitmapTex
    const MCHAR* GetMapName() override { return hasPath ? path.c_str() : nullptr; }

private:
    CStr name{"Map #1"};
    std::string path;
    bool hasPath;
};

// Class id of the procedural maps MemScene::MakeTexmap makes by default (the
// host's checker map).
const Class_ID MEM_CHECKER_CLASS_ID(0x200, 0x0);

// Any other map class, e.g. a procedural map; its sub-texmap slots may hold
// further maps.
class MemTexmap : public Texmap {
public:
    explicit MemTexmap(Class_ID classId);

    MemTexmap& SetSubTexmap(int slot, Texmap* map);

    // Animatable
    Class_ID ClassID() override { return classId; }
    SClass_ID SuperClassID() override { return TEXMAP_CLASS_ID; }
    // MtlBase, ISubMap
    CStr& GetName() override { return name; }
    int NumSubTexmaps() override { return slots.Count(0); }
    Texmap* GetSubTexmap(int i) override { return slots.Get(i); }

private:
    CStr name{"Map #2"};
    Class_ID classId;
    MemSubTexmaps slots;
};
