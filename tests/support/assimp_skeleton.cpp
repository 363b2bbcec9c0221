/*
 * Works out from a file, as Assimp reads it, where joints stand at rest or at a key's time, which
 * bones hold each mesh corner, which keys a channel has and what a node's parent is called. Each
 * query opens the file with its own importer and copies its answer out, because the scene dies
 * with that importer. The two frame queries share Frame, which walks from the node up to the root
 * and gets each step's transform from LocalTransform, and through it from Channel and KeyAt.
 */
#include "support/assimp_skeleton.h"

#include <assimp/Importer.hpp>
#include <assimp/anim.h>
#include <assimp/scene.h>

namespace {

// The first channel with this name in any animation, or null when the node is not animated.
const aiNodeAnim* Channel(const aiScene* scene, const aiString& name) {
    for (unsigned a = 0; a < scene->mNumAnimations; ++a) {
        const aiAnimation* animation = scene->mAnimations[a];
        for (unsigned c = 0; c < animation->mNumChannels; ++c) {
            if (animation->mChannels[c]->mNodeName == name)
                return animation->mChannels[c];
        }
    }
    return nullptr;
}

// A single key holds for every time. Among several, only one at exactly this time counts, with no
// interpolation: with keys at 0, 1 and 2, a time of 1.5 gives null, and so does an empty list.
template <class Key>
const Key* KeyAt(const Key* keys, unsigned count, double time) {
    if (count == 1)
        return keys;
    for (unsigned k = 0; k < count; ++k) {
        if (keys[k].mTime == time)
            return keys + k;
    }
    return nullptr;
}

// The node's transform to its parent: its own, or the one its keys give at
// time. False when a key is missing at that time.
bool LocalTransform(const aiScene* scene, const aiNode* node, double time, bool animated, aiMatrix4x4& local) {
    local = node->mTransformation;
    // A node without a channel keeps its resting transform even in an animated frame.
    const aiNodeAnim* channel = animated ? Channel(scene, node->mName) : nullptr;
    if (!channel)
        return true;
    // These start as no rotation and no offset, which stand when the channel has no keys of that
    // kind. The keys then replace the node's own transform; they are not applied on top of it.
    aiQuaternion rotation;
    aiVector3D position;
    if (channel->mNumRotationKeys > 0) {
        const aiQuatKey* key = KeyAt(channel->mRotationKeys, channel->mNumRotationKeys, time);
        if (!key)
            return false;
        rotation = key->mValue;
    }
    if (channel->mNumPositionKeys > 0) {
        const aiVectorKey* key = KeyAt(channel->mPositionKeys, channel->mNumPositionKeys, time);
        if (!key)
            return false;
        position = key->mValue;
    }
    local = aiMatrix4x4(aiVector3D(1, 1, 1), rotation, position);
    return true;
}

AssimpJointFrame Frame(const std::string& path, const std::string& name, double time, bool animated) {
    AssimpJointFrame frame;
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(path, 0);
    if (!scene || !scene->mRootNode)
        return frame;
    const aiNode* node = scene->mRootNode->FindNode(name.c_str());
    if (!node)
        return frame;
    // Starts as the identity. Each parent is multiplied on the left, so a node N under P under the
    // root R goes from N to P * N to R * P * N, which takes points from the joint's space to the
    // scene's.
    aiMatrix4x4 global;
    for (const aiNode* n = node; n; n = n->mParent) {
        aiMatrix4x4 local;
        // One missing key on the way up, even an ancestor's, leaves the frame without found set.
        if (!LocalTransform(scene, n, time, animated, local))
            return frame;
        global = local * global;
    }
    frame.found = true;
    const aiVector3D origin = global * aiVector3D(0, 0, 0);
    frame.origin = {origin.x, origin.y, origin.z};
    for (int axis = 0; axis < 3; ++axis) {
        aiVector3D unit(0, 0, 0);
        unit[static_cast<unsigned>(axis)] = 1;
        // Subtracting the origin removes the translation and leaves the direction alone: with a
        // pure shift of (5, 0, 0), the x tip (6, 0, 0) becomes the axis (1, 0, 0).
        const aiVector3D tip = global * unit - origin;
        frame.axes[static_cast<std::size_t>(axis)] = {tip.x, tip.y, tip.z};
    }
    return frame;
}

} // namespace

std::vector<std::vector<std::string>> AssimpCornerBones(const std::string& path) {
    std::vector<std::vector<std::string>> meshes;
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(path, 0);
    if (!scene)
        return meshes;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        const aiMesh* mesh = scene->mMeshes[m];
        // Gathered per vertex first, since bones refer to vertices, and then spread over the
        // corners through the face indices.
        std::vector<std::string> ofVertex(mesh->mNumVertices);
        for (unsigned b = 0; b < mesh->mNumBones; ++b) {
            const aiBone* bone = mesh->mBones[b];
            for (unsigned w = 0; w < bone->mNumWeights; ++w) {
                std::string& entry = ofVertex.at(bone->mWeights[w].mVertexId);
                if (!entry.empty())
                    entry += "+";
                entry += bone->mName.C_Str();
                if (bone->mWeights[w].mWeight != 1.0f)
                    entry += "@" + std::to_string(bone->mWeights[w].mWeight);
            }
        }
        std::vector<std::string> corners;
        for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
            for (unsigned c = 0; c < mesh->mFaces[f].mNumIndices; ++c)
                corners.push_back(ofVertex.at(mesh->mFaces[f].mIndices[c]));
        }
        meshes.push_back(corners);
    }
    return meshes;
}

AssimpJointFrame AssimpRestFrame(const std::string& path, const std::string& name) {
    return Frame(path, name, 0, false);
}

AssimpJointFrame AssimpAnimatedFrame(const std::string& path, const std::string& name, double time) {
    return Frame(path, name, time, true);
}

// Takes the first channel with this name; found then stops the outer loop as well. Times and
// duration stay in the animation's ticks, and rotations are stored w first.
AssimpJointKeys AssimpChannelKeys(const std::string& path, const std::string& name) {
    AssimpJointKeys keys;
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(path, 0);
    if (!scene)
        return keys;
    for (unsigned a = 0; a < scene->mNumAnimations && !keys.found; ++a) {
        const aiAnimation* animation = scene->mAnimations[a];
        for (unsigned c = 0; c < animation->mNumChannels; ++c) {
            const aiNodeAnim* channel = animation->mChannels[c];
            if (name != channel->mNodeName.C_Str())
                continue;
            keys.found = true;
            keys.ticksPerSecond = animation->mTicksPerSecond;
            keys.duration = animation->mDuration;
            for (unsigned k = 0; k < channel->mNumRotationKeys; ++k) {
                const aiQuatKey& key = channel->mRotationKeys[k];
                keys.rotations.emplace_back(
                    key.mTime, std::array<float, 4>{key.mValue.w, key.mValue.x, key.mValue.y, key.mValue.z});
            }
            for (unsigned k = 0; k < channel->mNumPositionKeys; ++k) {
                const aiVectorKey& key = channel->mPositionKeys[k];
                keys.positions.emplace_back(key.mTime, std::array<float, 3>{key.mValue.x, key.mValue.y, key.mValue.z});
            }
            break;
        }
    }
    return keys;
}

std::string AssimpParentName(const std::string& path, const std::string& name) {
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(path, 0);
    if (!scene || !scene->mRootNode)
        return "";
    const aiNode* node = scene->mRootNode->FindNode(name.c_str());
    // The root has no parent and gives "", as do an unknown node and an unreadable file. The name
    // is copied into the returned string before the importer frees the scene.
    return node && node->mParent ? node->mParent->mName.C_Str() : "";
}
