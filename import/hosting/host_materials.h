// Source materials as host standard materials: one per distinct source
// material, identical ones merged into one.
#pragma once

#include <cstdint>
#include <vector>

#include "import/imported_scene.h"
#include "memhost/memory_scene.h"

// The host specular level for which the exporter's shininess formula
// (ShininessFromSpecularLevel, model/file_rules.h) gives the source's specular exponent clamped to
// 0..128, to the last bit where a float allows it.
float SpecularLevelFor(float shininessExponent);

// Per source material, the first source material identical to it (itself
// when none before is): materials of one answer become one host material.
std::vector<std::uint32_t> IdenticalMaterials(const ImportedScene& source);

// One host material per source material; identical source materials (every
// field the host keeps alike, name included) share one. The scene owns them.
class HostMaterials {
public:
    HostMaterials(const ImportedScene& source, MemScene& scene);

    // The host material of source material i.
    MemStdMat* For(std::uint32_t i) const { return bySource.at(i); }
    // The source material that each host material was made from, in order.
    const std::vector<std::uint32_t>& Distinct() const { return distinct; }

private:
    std::vector<MemStdMat*> bySource;
    std::vector<std::uint32_t> distinct;
};
