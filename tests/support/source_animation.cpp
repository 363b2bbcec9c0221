/*
 * Loads a model with assimp and works out, independently of any export, where its nodes and
 * skinned vertices stand at rest, at bind or at a time in a clip. Local gives a node's own
 * transform from its channel or its rest matrix, World multiplies these up to the root, and Posed
 * blends each vertex over its bones' worlds. BindSpace finds where a skin stood when it was bound,
 * for NodeBindWorld and BindVertices. All of them read the one scene that the importer owns, and a
 * negative clip means the rest pose.
 */
#include "support/source_animation.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

namespace {

double TicksPerSecond(const aiAnimation& animation) {
    // A file that states no rate leaves 0, and 25 ticks then count as a second: a duration of 50
    // ticks lasts 2 seconds.
    return animation.mTicksPerSecond > 0 ? animation.mTicksPerSecond : 25.0;
}

const aiNodeAnim* FindChannel(const aiAnimation& animation, const aiString& name) {
    for (unsigned c = 0; c < animation.mNumChannels; ++c) {
        if (animation.mChannels[c]->mNodeName == name)
            return animation.mChannels[c];
    }
    return nullptr;
}

// The key at or before time and the fraction towards the next.
template <class Key>
unsigned Bracket(const Key* keys, unsigned count, double time, double* fraction) {
    *fraction = 0;
    // Needs count above 0, which Local checks before it asks for a key. Times here are in ticks,
    // not seconds.
    if (time <= keys[0].mTime)
        return 0;
    if (time >= keys[count - 1].mTime)
        return count - 1;
    unsigned k = 0;
    // Cannot run past the end, since time lies before the last key. Keys at 0, 10 and 30 ticks
    // asked for 15 give k = 1 and a fraction of 5 / 20 = 0.25.
    while (k + 1 < count && keys[k + 1].mTime <= time)
        ++k;
    const double span = keys[k + 1].mTime - keys[k].mTime;
    *fraction = span > 0 ? (time - keys[k].mTime) / span : 0;
    return k;
}

aiVector3D Vector(const aiVectorKey* keys, unsigned count, double time) {
    double u = 0;
    const unsigned k = Bracket(keys, count, time, &u);
    // A fraction of 0 may mean the last key, which has no next one to read.
    if (u == 0)
        return keys[k].mValue;
    return keys[k].mValue + (keys[k + 1].mValue - keys[k].mValue) * static_cast<float>(u);
}

aiQuaternion Rotation(const aiQuatKey* keys, unsigned count, double time) {
    double u = 0;
    const unsigned k = Bracket(keys, count, time, &u);
    // A key's rotation is its quaternion made unit length, on a key as
    // between two (some files store them rounded off the unit sphere).
    if (u == 0)
        return aiQuaternion(keys[k].mValue).Normalize();
    aiQuaternion out;
    // Interpolates along the shorter arc; the result is made unit length again because the keys
    // themselves may not be.
    aiQuaternion::Interpolate(out, keys[k].mValue, keys[k + 1].mValue, static_cast<float>(u));
    return out.Normalize();
}

} // namespace

// Divides each of the first three columns by its length, so an axis (0,2,0) becomes (0,1,0). The
// translation stays as it was, and a column of zero length stays zero instead of becoming NaN.
aiMatrix4x4 WithoutScale(const aiMatrix4x4& m) {
    aiMatrix4x4 r = m;
    for (unsigned c = 0; c < 3; ++c) {
        const double length =
            std::sqrt(double(m[0][c]) * m[0][c] + double(m[1][c]) * m[1][c] + double(m[2][c]) * m[2][c]);
        for (unsigned row = 0; row < 3; ++row)
            r[row][c] = length > 0 ? static_cast<float>(m[row][c] / length) : 0.0f;
    }
    return r;
}

SourceAnimation::SourceAnimation(const std::string& path, bool foldPivots)
    : importer(std::make_unique<Assimp::Importer>()) {
    // Has to be set before ReadFile to take effect. When pivots are preserved, assimp gives an FBX
    // node's pivot steps helper nodes of their own; folded, they go into the node's transform.
    importer->SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, !foldPivots);
    scene = importer->ReadFile(path, aiProcess_Triangulate);
    // A scene without a root counts as not loaded, so the other methods can start from mRootNode
    // without a test.
    if (scene && !scene->mRootNode)
        scene = nullptr;
}

// Stands where Assimp::Importer is a complete type, which destroying it needs. The scene goes with
// the importer, so pointers into it end here too.
SourceAnimation::~SourceAnimation() = default;

// Gives 0 when the file did not load. The other queries read the scene directly, so they need a
// loaded one, and a clip number below this count.
unsigned SourceAnimation::Clips() const { return scene ? scene->mNumAnimations : 0; }

std::string SourceAnimation::ClipName(unsigned clip) const { return scene->mAnimations[clip]->mName.C_Str(); }

double SourceAnimation::ClipSeconds(unsigned clip) const {
    const aiAnimation& animation = *scene->mAnimations[clip];
    return animation.mDuration / TicksPerSecond(animation);
}

// Collects the times of position and rotation keys over all channels. Equal ticks divided by the
// same rate give equal seconds, so a time shared by many channels appears once.
std::vector<double> SourceAnimation::KeySeconds(unsigned clip) const {
    const aiAnimation& animation = *scene->mAnimations[clip];
    const double rate = TicksPerSecond(animation);
    std::vector<double> times;
    for (unsigned c = 0; c < animation.mNumChannels; ++c) {
        const aiNodeAnim& channel = *animation.mChannels[c];
        for (unsigned k = 0; k < channel.mNumPositionKeys; ++k)
            times.push_back(channel.mPositionKeys[k].mTime / rate);
        for (unsigned k = 0; k < channel.mNumRotationKeys; ++k)
            times.push_back(channel.mRotationKeys[k].mTime / rate);
    }
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    return times;
}

aiMatrix4x4 SourceAnimation::Local(const aiNode* node, int clip, double seconds) const {
    if (clip < 0)
        return node->mTransformation;
    const aiAnimation& animation = *scene->mAnimations[clip];
    const aiNodeAnim* channel = FindChannel(animation, node->mName);
    // A node that the clip does not move keeps its rest transform.
    if (!channel)
        return node->mTransformation;
    const double time = seconds * TicksPerSecond(animation);
    aiVector3D scaling, position;
    aiQuaternion rotation;
    // The rest transform is taken apart first, so a channel with only rotation keys, say, keeps
    // the node's own position and scaling.
    node->mTransformation.Decompose(scaling, rotation, position);
    if (channel->mNumPositionKeys > 0)
        position = Vector(channel->mPositionKeys, channel->mNumPositionKeys, time);
    if (channel->mNumRotationKeys > 0)
        rotation = Rotation(channel->mRotationKeys, channel->mNumRotationKeys, time);
    if (channel->mNumScalingKeys > 0)
        scaling = Vector(channel->mScalingKeys, channel->mNumScalingKeys, time);
    return aiMatrix4x4(scaling, rotation, position);
}

aiMatrix4x4 SourceAnimation::World(const aiNode* node, int clip, double seconds) const {
    aiMatrix4x4 world;
    // Each ancestor multiplies from the left, which gives root * ... * parent * node; the matrix
    // starts as the identity.
    for (const aiNode* n = node; n; n = n->mParent)
        world = Local(n, clip, seconds) * world;
    return world;
}

bool SourceAnimation::NodeWorld(const std::string& name, int clip, double seconds, aiMatrix4x4* world) const {
    const aiNode* node = scene->mRootNode->FindNode(name.c_str());
    // On an unknown name the caller's matrix is left as it was.
    if (!node)
        return false;
    *world = World(node, clip, seconds);
    return true;
}

double SourceAnimation::ModelSize() const {
    // The bounds start inside out, so the first vertex sets both.
    aiVector3D low(1e30f, 1e30f, 1e30f), high(-1e30f, -1e30f, -1e30f);
    for (const SourceVertex& v : Vertices(-1, 0)) {
        for (unsigned c = 0; c < 3; ++c) {
            low[c] = std::min(low[c], v.position[c]);
            high[c] = std::max(high[c], v.position[c]);
        }
    }
    // The longest side of the rest pose's box: 2 by 5 by 3 gives 5. With no vertices low stays
    // above high, and the size is taken as 1.
    return low.x <= high.x ? std::max({high.x - low.x, high.y - low.y, high.z - low.z}) : 1.0;
}

// A bone's rest world times its offset matrix carries the mesh into the world. If the skeleton
// rests in its bind pose, each bone gives the same matrix, and that one is where the skin was
// bound. If they differ, the rest pose is not the bind pose and the mesh node's own transform is
// used, as it is when no bone is usable.
aiMatrix4x4 SourceAnimation::BindSpace(const aiNode* meshNode, const aiMesh& mesh) const {
    const aiMatrix4x4 nodeToWorld = World(meshNode, -1, 0);
    bool first = true;
    aiMatrix4x4 common;
    for (unsigned b = 0; b < mesh.mNumBones; ++b) {
        const aiNode* boneNode = scene->mRootNode->FindNode(mesh.mBones[b]->mName);
        // Leaves out bones whose offset matrix is close to singular; written as a negated
        // comparison so that a NaN determinant is left out too.
        if (!boneNode || !(std::fabs(mesh.mBones[b]->mOffsetMatrix.Determinant()) > 1e-12f))
            continue;
        const aiMatrix4x4 carried = World(boneNode, -1, 0) * mesh.mBones[b]->mOffsetMatrix;
        if (first)
            common = carried;
        else if (!common.Equal(carried, 1e-4f))
            return nodeToWorld;
        first = false;
    }
    return first ? nodeToWorld : common;
}

// The offset matrix takes mesh space to bone space, so its inverse, placed by BindSpace, gives the
// bone's world at bind. A node that no skin names hangs at its rest transform below its parent's
// bind world, found by recursion up to the root.
bool SourceAnimation::NodeBindWorld(const std::string& name, aiMatrix4x4* world) const {
    const aiNode* node = scene->mRootNode->FindNode(name.c_str());
    if (!node)
        return false;
    // The first skin that names the node, meshes met depth first.
    const aiBone* binding = nullptr;
    const aiNode* meshNode = nullptr;
    std::function<void(const aiNode*)> visit = [&](const aiNode* at) {
        for (unsigned i = 0; i < at->mNumMeshes && !binding; ++i) {
            const aiMesh& mesh = *scene->mMeshes[at->mMeshes[i]];
            for (unsigned b = 0; b < mesh.mNumBones && !binding; ++b)
                if (mesh.mBones[b]->mName == node->mName) {
                    binding = mesh.mBones[b];
                    meshNode = at;
                }
        }
        for (unsigned c = 0; c < at->mNumChildren && !binding; ++c)
            visit(at->mChildren[c]);
    };
    visit(scene->mRootNode);
    if (binding) {
        const aiMesh* mesh = nullptr;
        for (unsigned i = 0; i < meshNode->mNumMeshes && !mesh; ++i) {
            const aiMesh* candidate = scene->mMeshes[meshNode->mMeshes[i]];
            // Finds which of the node's meshes owns the bone, by address; once found, later bones
            // leave mesh unchanged.
            for (unsigned b = 0; b < candidate->mNumBones; ++b)
                mesh = candidate->mBones[b] == binding ? candidate : mesh;
        }
        *world = BindSpace(meshNode, *mesh) * aiMatrix4x4(binding->mOffsetMatrix).Inverse();
        return true;
    }
    // Remains the identity for the root, which ends the recursion.
    aiMatrix4x4 parent;
    if (node->mParent)
        NodeBindWorld(node->mParent->mName.C_Str(), &parent);
    *world = parent * node->mTransformation;
    return true;
}

std::vector<SourceVertex> SourceAnimation::Vertices(int clip, double seconds) const {
    return Posed(clip, seconds, false);
}

std::vector<SourceVertex> SourceAnimation::BindVertices() const { return Posed(-1, 0, true); }

// Emits vertices node by node depth first, then by mesh and vertex index. The order does not
// depend on the clip or time, so two poses can be compared index by index. A mesh used by two
// nodes appears twice.
std::vector<SourceVertex> SourceAnimation::Posed(int clip, double seconds, bool atBind) const {
    std::vector<SourceVertex> out;
    std::function<void(const aiNode*)> visit = [&](const aiNode* node) {
        const aiMatrix4x4 nodeToWorld = World(node, clip, seconds);
        for (unsigned i = 0; i < node->mNumMeshes; ++i) {
            const aiMesh& mesh = *scene->mMeshes[node->mMeshes[i]];
            const aiMatrix4x4 bindSpace = atBind ? BindSpace(node, mesh) : aiMatrix4x4();
            const unsigned n = mesh.mNumVertices;
            std::vector<aiVector3D> sum(n, aiVector3D(0, 0, 0)), normalSum(n, aiVector3D(0, 0, 0));
            std::vector<double> total(n, 0), strongest(n, -1);
            std::vector<std::string> bone(n);
            std::vector<unsigned> count(n, 0);
            for (unsigned b = 0; b < mesh.mNumBones; ++b) {
                const aiBone& skinBone = *mesh.mBones[b];
                const aiNode* boneNode = scene->mRootNode->FindNode(skinBone.mName);
                // The weights of a bone without a node are left out of the total as well, so the
                // remaining bones share the vertex.
                if (!boneNode)
                    continue;
                // At bind every bone gets the same matrix, so blending only places the mesh, while
                // the bone names and weights are still gathered.
                const aiMatrix4x4 meshToWorld =
                    atBind ? bindSpace : World(boneNode, clip, seconds) * skinBone.mOffsetMatrix;
                // The inverse transpose keeps normals at right angles to the surface under uneven
                // scaling: stretching X by 2 turns the normal (1,1,0) into (0.5,1,0), still square
                // to the edge (1,-1,0), now (2,-1,0).
                const aiMatrix3x3 normalToWorld = aiMatrix3x3(meshToWorld).Inverse().Transpose();
                for (unsigned w = 0; w < skinBone.mNumWeights; ++w) {
                    const aiVertexWeight& weight = skinBone.mWeights[w];
                    // The negated comparison drops NaN along with negative weights.
                    if (weight.mVertexId >= n || !(weight.mWeight >= 0) || !std::isfinite(weight.mWeight))
                        continue;
                    const unsigned v = weight.mVertexId;
                    sum[v] += (meshToWorld * mesh.mVertices[v]) * weight.mWeight;
                    if (mesh.mNormals)
                        normalSum[v] += (normalToWorld * mesh.mNormals[v]) * weight.mWeight;
                    total[v] += weight.mWeight;
                    ++count[v];
                    // Strictly greater, so of equal weights the bone met first gives the name.
                    if (weight.mWeight > strongest[v]) {
                        strongest[v] = weight.mWeight;
                        bone[v] = skinBone.mName.C_Str();
                    }
                }
            }
            const aiMatrix3x3 nodeNormalToWorld = aiMatrix3x3(nodeToWorld).Inverse().Transpose();
            for (unsigned v = 0; v < n; ++v) {
                SourceVertex vertex;
                if (mesh.mNormals) {
                    // Needs no division by the total, since the length is set to 1 below. A zero
                    // sum is left at zero, as it has no direction.
                    vertex.normal = total[v] > 0 ? normalSum[v] : nodeNormalToWorld * mesh.mNormals[v];
                    if (vertex.normal.Length() > 0)
                        vertex.normal.Normalize();
                }
                if (total[v] > 0) {
                    // Dividing by the total makes weights that do not add up to 1 a true average:
                    // 0.5 and 0.25 count as two thirds and one third.
                    vertex.position = sum[v] / static_cast<float>(total[v]);
                    vertex.bone = bone[v];
                    // True when one weight holds all but a millionth of the total: a lone weight
                    // of 0.5 passes, 0.8 beside 0.2 does not.
                    vertex.fullyBound = strongest[v] >= total[v] * (1 - 1e-6);
                } else {
                    // A vertex without any usable weight moves with its mesh node, and its bone
                    // name stays unset.
                    vertex.position = nodeToWorld * mesh.mVertices[v];
                }
                out.push_back(vertex);
            }
        }
        for (unsigned c = 0; c < node->mNumChildren; ++c)
            visit(node->mChildren[c]);
    };
    visit(scene->mRootNode);
    return out;
}
