#include "import/hosting/host_materials.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <tuple>

#include "model/file_rules.h"

namespace {

float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

Color ToColor(const SourceVec3& c) { return Color(Finite(c[0], 0), Finite(c[1], 0), Finite(c[2], 0)); }

// Everything of a material that the host keeps, as the host keeps it: two
// source materials are identical when their keys are equal. Ordered, so
// that a map finds a key's equal in log time; no part is ever NaN, and 0
// and -0 are alike, as they are for ==.
using HostKey = std::tuple<std::string, std::array<float, 9>, float, float, std::string, std::string>;

HostKey KeyOf(const ImportedMaterial& m) {
    const Color ambient = ToColor(m.ambient), diffuse = ToColor(m.diffuse), specular = ToColor(m.specular);
    return {m.name,
            {ambient.r, ambient.g, ambient.b, diffuse.r, diffuse.g, diffuse.b, specular.r, specular.g, specular.b},
            Finite(m.opacity, 1),
            SpecularLevelFor(m.shininess),
            m.texture,
            m.textureFile};
}

} // namespace

float SpecularLevelFor(float shininessExponent) {
    const float target = std::min(std::max(Finite(shininessExponent, 0), 0.0f), 128.0f);
    float level = 1.0f - target / 128.0f;
    // The division rounds; a few steps of one bit find the exact level where
    // there is one.
    for (int step = 0; step < 8 && ShininessFromSpecularLevel(level) != target; ++step)
        level = std::nextafter(level, ShininessFromSpecularLevel(level) < target ? -1.0f : 2.0f);
    return level;
}

std::vector<std::uint32_t> IdenticalMaterials(const ImportedScene& source) {
    std::map<HostKey, std::uint32_t> first;
    std::vector<std::uint32_t> identical;
    for (std::uint32_t i = 0; i < source.materials.size(); ++i)
        identical.push_back(first.emplace(KeyOf(source.materials[i]), i).first->second);
    return identical;
}

HostMaterials::HostMaterials(const ImportedScene& source, MemScene& scene) {
    std::map<HostKey, MemStdMat*> made;
    for (std::uint32_t i = 0; i < source.materials.size(); ++i) {
        const ImportedMaterial& m = source.materials[i];
        MemStdMat*& host = made[KeyOf(m)];
        if (!host) {
            host = scene.MakeStdMat(m.name);
            host->SetAmbient(ToColor(m.ambient))
                .SetDiffuse(ToColor(m.diffuse))
                .SetSpecular(ToColor(m.specular))
                .SetOpacity(Finite(m.opacity, 1))
                .SetShinStr(SpecularLevelFor(m.shininess));
            // The exporter writes the bitmap's bare file name: the one the
            // texture gets beside the output, once named.
            const std::string& bitmap = m.textureFile.empty() ? m.texture : m.textureFile;
            if (!bitmap.empty())
                host->SetSubTexmap(ID_DI, scene.MakeBitmapTex(bitmap.c_str()));
            distinct.push_back(i);
        }
        bySource.push_back(host);
    }
}
