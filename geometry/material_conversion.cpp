// Material conversion: each host material of the model's list becomes the
// file's 361-byte material record. Only the standard material is read field
// by field; any other kind gets the default record.
// Bitmap paths are reduced to bare file names, since MilkShape looks for
// textures beside the model file.
#include "geometry/material_conversion.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "host/win32.h"
#include "model/file_rules.h"
#include "model/name_field.h"

namespace {

// The file name of the bitmap texture in a map slot, or null when the slot is
// empty, holds another kind of map, or a bitmap without a file. Maps nested
// inside other maps are not looked at.
const char* BitmapPath(Texmap* map) {
    if (!map || map->ClassID() != BMTEX_CLASS_ID)
        return nullptr;
    // The host names a bitmap without a file with "" as well as with null.
    const char* path = static_cast<BitmapTex*>(map)->GetMapName();
    return path && *path ? path : nullptr;
}

// Puts the file name of path into a 128-byte field. The directory goes first,
// on the whole path, so that a long directory never cuts the name short; a
// name of 128 characters or more keeps its first 127 and the terminating zero.
void SetFileName(char (&field)[128], const char* path) {
    std::vector<char> buffer(path, path + std::strlen(path) + 1);
    StripDirectory(buffer.data());
    const std::size_t length = std::strlen(buffer.data());
    const std::size_t kept = length < sizeof field ? length : sizeof field - 1;
    std::memcpy(field, buffer.data(), kept);
    std::memset(field + kept, 0, sizeof field - kept);
}

void SetColour(float (&field)[4], const Color& colour) {
    field[0] = colour.r;
    field[1] = colour.g;
    field[2] = colour.b;
    field[3] = 1.0f;
}

} // namespace

ExportMaterial DefaultMaterial() {
    ExportMaterial m;
    CopyName(m.name, "Material01");
    const float ambient[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    const float diffuse[4] = {0.16f, 0.43f, 0.52f, 1.0f};
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    std::memcpy(m.ambient, ambient, sizeof m.ambient);
    std::memcpy(m.diffuse, diffuse, sizeof m.diffuse);
    std::memcpy(m.specular, black, sizeof m.specular);
    std::memcpy(m.emissive, black, sizeof m.emissive);
    m.shininess = 0.0f;
    m.transparency = 1.0f;
    m.mode = 2;
    return m;
}

void StripDirectory(char* path) {
    const char* separator = nullptr;
    for (const char* c = path; *c; ++c) {
        if (*c == '\\' || *c == '/')
            separator = c;
    }
    if (separator)
        std::memmove(path, separator + 1, std::strlen(separator + 1) + 1);
}

// Every parameter is read at the start of the animation range. The record
// starts all zero, so the bytes after each name's terminator are zero too.
ExportMaterial GetMaterial(const ExportModel& model, std::int8_t index) {
    ExportMaterial record; // all zero; the record has no padding

    if (index < 0 || static_cast<std::size_t>(index) >= model.materials.size()) {
        MessageBoxA(nullptr, "index out of bounds!", "GetMaterial", MB_OK | MB_ICONERROR);
        return record;
    }

    Mtl* material = model.materials[static_cast<std::size_t>(index)];
    if (material->ClassID() != DMTL_CLASS_ID)
        return DefaultMaterial();
    StdMat* standard = static_cast<StdMat*>(material);
    const TimeValue t = model.animStart;

    const char* name = standard->GetName();
    CopyName(record.name, name);
    SetColour(record.diffuse, standard->GetDiffuse(t));
    SetColour(record.ambient, standard->GetAmbient(t));
    SetColour(record.specular, standard->GetSpecular(t));
    SetColour(record.emissive, Color(0.0f, 0.0f, 0.0f));
    record.transparency = standard->GetOpacity(t);
    record.mode = 2;

    record.shininess = ShininessFromSpecularLevel(standard->GetShinStr(t));

    // A bitmap counts in its slot whether or not the slot is switched on.
    // MilkShape multiplies the texture by the diffuse colour, so a textured
    // material is made white.
    if (const char* path = BitmapPath(standard->GetSubTexmap(ID_DI))) {
        SetFileName(record.texture, path);
        SetColour(record.diffuse, Color(1.0f, 1.0f, 1.0f));
    }
    if (const char* path = BitmapPath(standard->GetSubTexmap(ID_OP)))
        SetFileName(record.alphamap, path);
    return record;
}

// The file's count is 16 bits wide; each converted mesh lists at most one
// material and the scene walk keeps the meshes within that count, so only a
// model built by hand holds more, and its first 65535 entries are taken.
// MilkShape wants at least one material, so a model without any gets the
// default one. The material indices are signed
// bytes: GetMaterial takes the low byte of each position as one, so from 128
// on it answers out of range, and from 256 on it names earlier entries
// again.
void ConvertMaterials(ExportModel& model) {
    const std::size_t count = std::min(model.materials.size(), kMaxFileCount);
    model.materialRecords.clear();
    if (count == 0) {
        model.materialRecords.push_back(DefaultMaterial());
        return;
    }
    model.materialRecords.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        model.materialRecords.push_back(
            GetMaterial(model, static_cast<std::int8_t>(static_cast<std::uint8_t>(i & 0xffu))));
}
