// The plain way to turn a vertex's influences into the extension's record:
// gather the parts that count (one per joint, in order), give each the
// floor of its share of 255, rank the remainders one against every other,
// hand the bytes left over to the best ranked, and sort the others by their
// parts. The reference the vertex weights must match byte for byte.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "model/file_rules.h"
#include "skeleton/vertex_weights.h"

inline ExportVertexWeights ReferenceQuantisation(const JointWeight* influences, std::size_t count) {
    ExportVertexWeights record;
    if (count == 0)
        return record;
    const auto bindable = [](int joint) { return joint >= 0 && static_cast<std::size_t>(joint) < kBindableJoints; };
    const auto weighs = [](float weight) { return std::isfinite(weight) && weight > 0.0f; };
    struct Part {
        int joint = -1;
        double weight = 0;
        int byte = 0;
    } parts[4];
    const bool strongestBound = bindable(influences[0].joint);
    parts[0].joint = strongestBound ? influences[0].joint : -1;
    parts[0].weight = strongestBound && weighs(influences[0].weight) ? influences[0].weight : 0.0;
    int used = 1;
    for (std::size_t i = 1; i < std::min<std::size_t>(count, 4); ++i) {
        if (!bindable(influences[i].joint) || !weighs(influences[i].weight))
            continue;
        int same = 0;
        while (same < used && parts[same].joint != influences[i].joint)
            ++same;
        if (same < used)
            parts[same].weight += influences[i].weight;
        else
            parts[used].joint = influences[i].joint, parts[used++].weight = influences[i].weight;
    }
    double total = 0;
    for (const Part& part : parts)
        total += part.weight;
    if (!(total > 0)) {
        record.weights[0] = parts[0].joint >= 0 ? 255 : 0;
        return record;
    }
    double remainder[4];
    int given = 0;
    for (int i = 0; i < 4; ++i) {
        const double share = 255.0 * parts[i].weight / total;
        parts[i].byte = static_cast<int>(std::floor(share));
        remainder[i] = share - parts[i].byte;
        given += parts[i].byte;
    }
    for (int i = 0; i < 4; ++i) {
        int rank = 0;
        for (int j = 0; j < 4; ++j)
            rank += remainder[j] > remainder[i] || (remainder[j] == remainder[i] && j < i);
        parts[i].byte += rank < 255 - given;
    }
    std::stable_sort(parts + 1, parts + 4, [](const Part& a, const Part& b) { return a.byte > b.byte; });
    record.weights[0] = static_cast<std::uint8_t>(parts[0].byte);
    for (int i = 1; i < 4 && parts[i].byte > 0; ++i) {
        record.boneIds[i - 1] = static_cast<std::int8_t>(parts[i].joint);
        if (i < 3)
            record.weights[i] = static_cast<std::uint8_t>(parts[i].byte);
    }
    return record;
}
