// assimp's bones and animation channels into plain records, in one pass.
#include "import/reading/animation_reading.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include <assimp/scene.h>

#include "import/reading/nodes_by_name.h"

namespace {

ImportedSkinBone ReadBone(const aiBone& bone, std::uint32_t mesh, const NodesByName& nodes) {
    ImportedSkinBone imported;
    imported.name = bone.mName.C_Str();
    const aiMatrix4x4& o = bone.mOffsetMatrix;
    imported.meshToBone = {o.a1, o.a2, o.a3, o.a4, o.b1, o.b2, o.b3, o.b4, o.c1, o.c2, o.c3, o.c4};
    imported.node = nodes.ForBone(imported.name, imported.meshToBone, mesh);
    imported.weights.reserve(bone.mNumWeights);
    for (unsigned w = 0; w < bone.mNumWeights; ++w)
        imported.weights.push_back({bone.mWeights[w].mVertexId, bone.mWeights[w].mWeight});
    return imported;
}

// Lists are put in time order (stable, so of two keys at one time the later
// in the file wins when planning looks them up).
template <class Key>
void SortByTime(std::vector<Key>& keys) {
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.seconds < b.seconds; });
}

bool AllFinite(double seconds, const float* values, std::size_t count) {
    return std::isfinite(seconds) && std::all_of(values, values + count, [](float v) { return std::isfinite(v); });
}
bool IsFinite(const ImportedVectorKey& key) { return AllFinite(key.seconds, key.value.data(), key.value.size()); }
bool IsFinite(const ImportedRotationKey& key) { return AllFinite(key.seconds, key.wxyz.data(), key.wxyz.size()); }

// Keys whose time or value is not a number (or infinite) are left out and
// counted into *dropped: their neighbours interpolate over them.
template <class Key, class SourceKey, class Convert>
void ReadKeys(const SourceKey* keys, unsigned count, Convert convert, std::vector<Key>& into, std::size_t* dropped) {
    for (unsigned k = 0; k < count; ++k) {
        const Key key = convert(keys[k]);
        if (IsFinite(key))
            into.push_back(key);
        else
            ++*dropped;
    }
    SortByTime(into);
}

// assimp's key times are ticks; ours seconds.
ImportedChannel ReadChannel(const aiNodeAnim& channel, std::int32_t node, double ticksPerSecond, std::size_t* dropped) {
    ImportedChannel imported;
    imported.node = node;
    auto vector = [ticksPerSecond](const aiVectorKey& key) {
        return ImportedVectorKey{key.mTime / ticksPerSecond, {key.mValue.x, key.mValue.y, key.mValue.z}};
    };
    auto rotation = [ticksPerSecond](const aiQuatKey& key) {
        return ImportedRotationKey{key.mTime / ticksPerSecond,
                                   {key.mValue.w, key.mValue.x, key.mValue.y, key.mValue.z}};
    };
    ReadKeys(channel.mPositionKeys, channel.mNumPositionKeys, vector, imported.positions, dropped);
    ReadKeys(channel.mRotationKeys, channel.mNumRotationKeys, rotation, imported.rotations, dropped);
    ReadKeys(channel.mScalingKeys, channel.mNumScalingKeys, vector, imported.scales, dropped);
    return imported;
}

} // namespace

double TicksPerSecond(const aiAnimation& animation) {
    return animation.mTicksPerSecond > 0 ? animation.mTicksPerSecond : 25.0;
}

void ReadSkinsAndChannels(const aiScene& source, ImportedScene& scene) {
    const NodesByName nodes(scene);
    const std::size_t meshes = std::min<std::size_t>(source.mNumMeshes, scene.meshes.size());
    for (std::size_t m = 0; m < meshes; ++m) {
        const aiMesh& mesh = *source.mMeshes[m];
        for (unsigned b = 0; b < mesh.mNumBones; ++b)
            scene.meshes[m].skin.push_back(ReadBone(*mesh.mBones[b], static_cast<std::uint32_t>(m), nodes));
    }

    const std::size_t clips = std::min<std::size_t>(source.mNumAnimations, scene.clips.size());
    std::size_t droppedKeys = 0;
    for (std::size_t a = 0; a < clips; ++a) {
        const aiAnimation& animation = *source.mAnimations[a];
        const double ticksPerSecond = TicksPerSecond(animation);
        std::vector<bool> taken(scene.nodes.size(), false);
        std::unordered_map<std::string, std::size_t> named; // channels of each name so far
        for (unsigned c = 0; c < animation.mNumChannels; ++c) {
            const aiNodeAnim& channel = *animation.mChannels[c];
            const std::int32_t node = nodes.ForChannel(channel.mNodeName.C_Str(), named[channel.mNodeName.C_Str()]++);
            // One channel per node: a second one for the same node is a
            // broken file, and the first is what assimp's viewer plays.
            if (node < 0 || taken[static_cast<std::size_t>(node)])
                continue;
            taken[static_cast<std::size_t>(node)] = true;
            scene.clips[a].channels.push_back(ReadChannel(channel, node, ticksPerSecond, &droppedKeys));
        }
    }
    if (droppedKeys > 0)
        scene.warnings.push_back(std::to_string(droppedKeys) +
                                 " animation keys left out: their time or value is not a number");
    // Clips that change meshes' shapes (morph targets, vertex animation):
    // the file holds bones' motion only. Said once, naming the first few.
    std::vector<std::string> morphing;
    std::size_t morphingClips = 0;
    for (std::size_t a = 0; a < clips; ++a) {
        const aiAnimation& animation = *source.mAnimations[a];
        if (animation.mNumMorphMeshChannels == 0 && animation.mNumMeshChannels == 0)
            continue;
        ++morphingClips;
        if (morphing.size() < 3)
            morphing.push_back("'" + std::string(animation.mName.C_Str()) + "'");
    }
    if (morphingClips > 0) {
        std::string names;
        for (std::size_t i = 0; i < morphing.size(); ++i)
            names += (i == 0                                                         ? ""
                      : i + 1 == morphing.size() && morphingClips == morphing.size() ? " and "
                                                                                     : ", ") +
                     morphing[i];
        if (morphingClips > morphing.size())
            names += " and " + std::to_string(morphingClips - morphing.size()) + " more";
        scene.warnings.push_back(std::string(morphingClips == 1 ? "clip " : "clips ") + names +
                                 (morphingClips == 1 ? " changes" : " change") +
                                 " the shapes of meshes (morph targets or vertex animation), which the file cannot "
                                 "hold: those changes are left out, the bones' motion kept");
    }
}
