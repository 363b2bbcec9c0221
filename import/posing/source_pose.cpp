// Source nodes posed from their channels, the way assimp's viewer evaluates
// them (its AnimEvaluator), but holding the end keys instead of wrapping
// around: a clip played once.
#include "import/posing/source_pose.h"

#include <algorithm>
#include <cstddef>

namespace {

// The two keys around t and the fraction between them; one key when t lies
// at or outside the list's ends. A time that is not a number, or keys whose
// times are not (the reader leaves those out, but this never trusts it),
// take the first key: no index ever leaves the list.
template <class Key>
std::size_t KeyPair(const std::vector<Key>& keys, double t, double* fraction) {
    *fraction = 0;
    if (!(t > keys.front().seconds))
        return 0;
    if (t >= keys.back().seconds)
        return keys.size() - 1;
    auto next =
        std::upper_bound(keys.begin(), keys.end(), t, [](double time, const Key& k) { return time < k.seconds; });
    if (next == keys.begin() || next == keys.end())
        return 0;
    const std::size_t i = static_cast<std::size_t>(next - keys.begin()) - 1;
    const double span = keys[i + 1].seconds - keys[i].seconds;
    *fraction = span > 0 ? (t - keys[i].seconds) / span : 0;
    return i;
}

Vec3d VectorAt(const std::vector<ImportedVectorKey>& keys, double t) {
    double u = 0;
    const std::size_t i = KeyPair(keys, t, &u);
    Vec3d v{keys[i].value[0], keys[i].value[1], keys[i].value[2]};
    if (u > 0) {
        for (int c = 0; c < 3; ++c)
            v[c] += (keys[i + 1].value[c] - keys[i].value[c]) * u;
    }
    return v;
}

Quatd ToQuat(const ImportedRotationKey& key) { return {key.wxyz[0], key.wxyz[1], key.wxyz[2], key.wxyz[3]}; }

Quatd RotationAt(const std::vector<ImportedRotationKey>& keys, double t) {
    double u = 0;
    const std::size_t i = KeyPair(keys, t, &u);
    if (u > 0)
        return Slerp(Normalized(ToQuat(keys[i])), Normalized(ToQuat(keys[i + 1])), u);
    return Normalized(ToQuat(keys[i]));
}

} // namespace

SourcePose::SourcePose(const ImportedScene& s) : scene(s) {
    own.resize(scene.nodes.size());
    for (std::size_t n = 0; n < scene.nodes.size(); ++n) {
        own[n].matrix = AffineFromRows(&scene.nodes[n].nodeToParent.m[0][0]);
        DecomposeTRS(own[n].matrix, &own[n].translation, &own[n].rotation, &own[n].scale);
    }
    channelOf.resize(scene.clips.size());
    for (std::size_t c = 0; c < scene.clips.size(); ++c) {
        channelOf[c].assign(scene.nodes.size(), -1);
        const auto& channels = scene.clips[c].channels;
        for (std::size_t k = 0; k < channels.size(); ++k) {
            const std::int32_t node = channels[k].node;
            if (node >= 0 && static_cast<std::size_t>(node) < scene.nodes.size() &&
                channelOf[c][static_cast<std::size_t>(node)] < 0)
                channelOf[c][static_cast<std::size_t>(node)] = static_cast<std::int32_t>(k);
        }
    }
}

const ImportedChannel* SourcePose::Channel(int clip, std::int32_t node) const {
    if (clip < 0 || static_cast<std::size_t>(clip) >= channelOf.size() || node < 0)
        return nullptr;
    const std::int32_t k = channelOf[static_cast<std::size_t>(clip)][static_cast<std::size_t>(node)];
    return k < 0 ? nullptr : &scene.clips[static_cast<std::size_t>(clip)].channels[static_cast<std::size_t>(k)];
}

Affine SourcePose::Local(int clip, std::int32_t node, double seconds) const {
    const OwnTransform& parts = own[static_cast<std::size_t>(node)];
    const ImportedChannel* channel = Channel(clip, node);
    if (!channel)
        return parts.matrix;
    Vec3d translation = parts.translation, scale = parts.scale;
    Quatd rotation = parts.rotation;
    if (!channel->positions.empty())
        translation = VectorAt(channel->positions, seconds);
    if (!channel->rotations.empty())
        rotation = RotationAt(channel->rotations, seconds);
    if (!channel->scales.empty())
        scale = VectorAt(channel->scales, seconds);
    return ComposeTRS(translation, rotation, scale);
}

std::vector<Affine> SourcePose::World(int clip, double seconds) const {
    std::vector<Affine> world(scene.nodes.size());
    for (std::size_t n = 0; n < scene.nodes.size(); ++n) {
        const Affine local = Local(clip, static_cast<std::int32_t>(n), seconds);
        const std::int32_t parent = scene.nodes[n].parent;
        world[n] = parent >= 0 ? world[static_cast<std::size_t>(parent)] * local : local;
    }
    return world;
}
