#include "import/skeleton/bind_pose.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

// Two bind poses of one joint that differ by more than float noise.
bool Differ(const Affine& a, const Affine& b) {
    double largest = 0, difference = 0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) {
            largest = std::max({largest, std::fabs(a.m[r][c]), std::fabs(b.m[r][c])});
            difference = std::max(difference, std::fabs(a.m[r][c] - b.m[r][c]));
        }
    return difference > 1e-4 * std::max(1.0, largest);
}

bool BindsAnything(const Affine& meshToBone) {
    return Usable(meshToBone) && std::fabs(Determinant(meshToBone)) > 1e-12;
}

// The joint's world at bind by this bone of a skin binding in meshToWorld;
// false when the bind matrix cannot say.
bool BoneAtBind(const ImportedSkinBone& bone, const Affine& meshToWorld, Affine* boneToWorld) {
    const Affine meshToBone = AffineFromRows(bone.meshToBone.data());
    if (!BindsAnything(meshToBone))
        return false;
    *boneToWorld = meshToWorld * Inverse(meshToBone);
    return Usable(*boneToWorld) && Usable(WithoutScale(*boneToWorld));
}

// The space a skin binds its mesh in. In theory that is the world of the
// mesh's node; but some formats (DirectX's) skin as if that node were not
// there, and their joints' own transforms are the bind pose. Where every
// bone's own world times its offset is one and the same transform, the
// source already stands in its bind pose, carried by that transform, and
// that is what its viewers show at rest: the skin binds in it.
Affine SkinSpace(const ImportedMesh& mesh, const std::vector<Affine>& own, const Affine& meshNodeToWorld) {
    bool found = false;
    Affine common;
    for (const ImportedSkinBone& bone : mesh.skin) {
        if (bone.node < 0 || static_cast<std::size_t>(bone.node) >= own.size())
            continue;
        const Affine meshToBone = AffineFromRows(bone.meshToBone.data());
        if (!BindsAnything(meshToBone))
            continue;
        const Affine carried = own[static_cast<std::size_t>(bone.node)] * meshToBone;
        if (!found) {
            found = true;
            common = carried;
        } else if (Differ(common, carried)) {
            return meshNodeToWorld;
        }
    }
    return found && Usable(common) ? common : meshNodeToWorld;
}

} // namespace

BindPose FindBindPose(const ImportedScene& scene) {
    const std::size_t n = scene.nodes.size();
    std::vector<Affine> own(n); // every node without animation
    for (std::size_t node = 0; node < n; ++node) {
        const Affine local = AffineFromRows(&scene.nodes[node].nodeToParent.m[0][0]);
        const std::int32_t parent = scene.nodes[node].parent;
        own[node] = parent >= 0 ? own[static_cast<std::size_t>(parent)] * local : local;
    }
    BindPose pose;
    std::vector<bool> bound(n, false), warned(n, false);
    std::vector<std::uint32_t> bindingMesh(n, 0);
    std::vector<Affine> atBind(n);
    for (std::size_t node = 0; node < n; ++node) {
        for (std::uint32_t m : scene.nodes[node].meshes) {
            if (m >= scene.meshes.size())
                continue;
            const Affine skinSpace = SkinSpace(scene.meshes[m], own, own[node]);
            for (const ImportedSkinBone& bone : scene.meshes[m].skin) {
                Affine boneToWorld;
                if (bone.node < 0 || static_cast<std::size_t>(bone.node) >= n ||
                    !BoneAtBind(bone, skinSpace, &boneToWorld))
                    continue;
                const std::size_t joint = static_cast<std::size_t>(bone.node);
                if (!bound[joint]) {
                    bound[joint] = true;
                    atBind[joint] = boneToWorld;
                    bindingMesh[joint] = m;
                } else if (!warned[joint] && Differ(atBind[joint], boneToWorld)) {
                    warned[joint] = true;
                    pose.warnings.push_back("bone '" + scene.nodes[joint].name + "' is bound differently by meshes '" +
                                            scene.meshes[bindingMesh[joint]].name + "' and '" + scene.meshes[m].name +
                                            "'; it rests where '" + scene.meshes[bindingMesh[joint]].name +
                                            "' binds it");
                }
            }
        }
    }
    pose.world.resize(n);
    for (std::size_t node = 0; node < n; ++node) {
        const std::int32_t parent = scene.nodes[node].parent;
        const Affine local = AffineFromRows(&scene.nodes[node].nodeToParent.m[0][0]);
        pose.world[node] = bound[node]   ? atBind[node]
                           : parent >= 0 ? pose.world[static_cast<std::size_t>(parent)] * local
                                         : local;
    }
    return pose;
}
