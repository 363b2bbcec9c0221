/*
 * Turns source materials into host standard materials, with identical ones sharing a single host
 * material. The constructor compares each source material with the distinct ones found so far and
 * builds a host material only when none matches. Comparing and building clean up numbers the same
 * way, so two materials are not kept apart by numbers that would reach the host as the same value.
 */
#include "import/host_materials.h"

#include <algorithm>
#include <cmath>

#include "model/file_rules.h"

namespace {

float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

Color ToColor(const SourceVec3& c) { return Color(Finite(c[0], 0), Finite(c[1], 0), Finite(c[2], 0)); }

bool SameColour(const SourceVec3& a, const SourceVec3& b) {
    const Color x = ToColor(a);
    const Color y = ToColor(b);
    return x.r == y.r && x.g == y.g && x.b == y.b;
}

bool Identical(const ImportedMaterial& a, const ImportedMaterial& b) {
    return a.name == b.name && SameColour(a.ambient, b.ambient) && SameColour(a.diffuse, b.diffuse) &&
           SameColour(a.specular, b.specular) && Finite(a.opacity, 1) == Finite(b.opacity, 1) &&
           SpecularLevelFor(a.shininess) == SpecularLevelFor(b.shininess) && a.texture == b.texture &&
           a.textureFile == b.textureFile;
}

} // namespace

// A non-finite exponent counts as 0: 32 gives 1 - 32/128 = 0.75, and 200 is clamped to 128 and
// gives 0. The correction lowers the level when the shininess comes out too small, since shininess
// falls as the level rises.
float SpecularLevelFor(float shininessExponent) {
    const float target = std::min(std::max(Finite(shininessExponent, 0), 0.0f), 128.0f);
    float level = 1.0f - target / 128.0f;
    // The division rounds; a few steps of one bit find the exact level where
    // there is one.
    for (int step = 0; step < 8 && ShininessFromSpecularLevel(level) != target; ++step)
        level = std::nextafter(level, ShininessFromSpecularLevel(level) < target ? -1.0f : 2.0f);
    return level;
}

HostMaterials::HostMaterials(const ImportedScene& source, MemScene& scene) {
    std::vector<MemStdMat*> made;
    for (std::uint32_t i = 0; i < source.materials.size(); ++i) {
        const ImportedMaterial& m = source.materials[i];
        MemStdMat* host = nullptr;
        // made[d] is the host material built from source material distinct[d], so both lists must
        // grow together. Materials A, B, A leave distinct as 0, 1 and bySource as A, B, A.
        for (std::size_t d = 0; d < distinct.size() && !host; ++d) {
            if (Identical(source.materials[distinct[d]], m))
                host = made[d];
        }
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
            made.push_back(host);
            distinct.push_back(i);
        }
        bySource.push_back(host);
    }
}
