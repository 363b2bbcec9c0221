/*
 * Brings a scene under the limit of kMaxGroups by merging meshes that can share one group.
 * JoinGroupsToFit lists the objects, sorts them into classes that may be merged, and replaces each
 * class's members by one new mesh, appended to the scene's meshes and used from the first member's
 * slot. It works class by class and stops once the count fits, so a scene already within the limit
 * is left as it was. The other members' slots are only marked meanwhile and dropped together at
 * the end, because objects are addressed by node and slot throughout.
 */
#include "import/fitting/group_joining.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "import/hosting/frame_change.h"
#include "import/hosting/host_materials.h"
#include "import/hosting/host_mesh.h"
#include "import/posing/source_transform.h"

namespace {

// One use of a mesh by a node: a group of the file.
struct MeshUse {
    std::size_t node = 0;
    std::size_t slot = 0; // index into the node's meshes
    // Index into the scene's meshes. Two nodes using the same mesh are two objects, so joining
    // them copies its geometry twice.
    std::uint32_t mesh = 0;
};

// What objects must share to join: material, attributes, and either the
// skeleton (skinned) or stillness (-1); a key of its own (lone >= 0) where
// nothing may join.
using ClassKey = std::tuple<std::uint32_t, bool, bool, std::int64_t, std::int64_t>;

std::vector<Affine> NodesToWorld(const ImportedScene& scene) {
    std::vector<SourceMatrix> world(scene.nodes.size());
    for (std::size_t i = 0; i < scene.nodes.size(); ++i) {
        const ImportedNode& node = scene.nodes[i];
        // One forward pass is enough because a parent's world transform must already be computed.
        // A parent index at or after the node itself counts as no parent.
        const bool hasParent = node.parent >= 0 && static_cast<std::size_t>(node.parent) < i;
        world[i] =
            hasParent ? Compose(world[static_cast<std::size_t>(node.parent)], node.nodeToParent) : node.nodeToParent;
    }
    std::vector<Affine> affine;
    affine.reserve(world.size());
    for (const SourceMatrix& m : world)
        affine.push_back(AffineFromRows(&m.m[0][0]));
    return affine;
}

// Per node: a clip moves it or a skin names it, or one of its ancestors.
std::vector<bool> HeldNodes(const ImportedScene& scene, std::vector<bool>* bones) {
    const std::size_t n = scene.nodes.size();
    std::vector<bool> held(n, false);
    bones->assign(n, false);
    for (const ImportedClip& clip : scene.clips)
        for (const ImportedChannel& channel : clip.channels)
            if (channel.node >= 0 && static_cast<std::size_t>(channel.node) < n)
                held[static_cast<std::size_t>(channel.node)] = true;
    // Skin bones are marked in both lists, clip targets only in held: SkeletonOf must climb by
    // bones alone.
    for (const ImportedMesh& mesh : scene.meshes)
        for (const ImportedSkinBone& bone : mesh.skin)
            if (bone.node >= 0 && static_cast<std::size_t>(bone.node) < n)
                held[static_cast<std::size_t>(bone.node)] = (*bones)[static_cast<std::size_t>(bone.node)] = true;
    // Passes the mark down in one sweep, since parents come first. With a clip on node 0 and the
    // chain 0, 1, 2, node 1 takes it from 0 and then node 2 from 1. The bones list is not spread
    // this way.
    for (std::size_t i = 0; i < n; ++i) {
        const std::int32_t parent = scene.nodes[i].parent;
        if (parent >= 0 && static_cast<std::size_t>(parent) < i && held[static_cast<std::size_t>(parent)])
            held[i] = true;
    }
    return held;
}

// The highest bone above (or at) a bone node: its skeleton.
std::int64_t SkeletonOf(const ImportedScene& scene, const std::vector<bool>& bones, std::int32_t node) {
    // The climb goes on past nodes that are not bones, so bone 2 under plain node 1 under bone 0
    // gives 0. With no bone above it, the node itself is the answer.
    std::int32_t top = node;
    for (std::int32_t at = node; at >= 0 && static_cast<std::size_t>(at) < scene.nodes.size();
         at = scene.nodes[static_cast<std::size_t>(at)].parent) {
        if (bones[static_cast<std::size_t>(at)])
            top = at;
        // Each step must reach a smaller index, so a circular parent chain cannot loop for ever.
        if (scene.nodes[static_cast<std::size_t>(at)].parent >= at)
            break; // parents come first; anything else ends the climb
    }
    return top;
}

bool SameOffset(const std::array<float, 12>& a, const std::array<float, 12>& b) {
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The tolerance is 1e-6 for entries up to 1 in size and relative above that: an entry of
        // 250 may differ by 0.00025. The negated comparison makes a NaN count as different.
        if (!(std::fabs(a[i] - b[i]) <= 1e-6f * std::max(1.0f, std::fabs(a[i]))))
            return false;
    }
    return true;
}

// The members' meshes as one, the first's space kept (toFirst[i] carries
// member i's positions there; normals turn by its inverse transpose).
ImportedMesh Joined(const ImportedScene& scene, const std::vector<MeshUse>& members,
                    const std::vector<Affine>& toFirst) {
    ImportedMesh joined;
    const ImportedMesh& first = scene.meshes[members.front().mesh];
    joined.name = first.name;
    joined.material = first.material;
    std::map<std::string, std::size_t> boneOf;
    for (std::size_t i = 0; i < members.size(); ++i) {
        const ImportedMesh& mesh = scene.meshes[members[i].mesh];
        // Taken before this member's positions are added, it shifts the member's vertex numbers.
        // After a first member of 100 vertices, the second's triangle (0, 1, 2) becomes (100, 101,
        // 102); skin weights shift likewise.
        const std::uint32_t base = static_cast<std::uint32_t>(joined.positions.size());
        const Affine& to = toFirst[i];
        const Affine normalTo = Inverse(to); // rows of its inverse are the transpose's columns
        for (std::size_t v = 0; v < mesh.positions.size(); ++v) {
            const SourceVec3& p = mesh.positions[v];
            const Vec3d q = Apply(to, Vec3d{p[0], p[1], p[2]});
            joined.positions.push_back({static_cast<float>(q[0]), static_cast<float>(q[1]), static_cast<float>(q[2])});
            if (v < mesh.normals.size()) {
                // Under uneven scaling, a normal turned like a position would no longer stand at
                // right angles to its surface. Doubling x must halve the normal's x before it is
                // brought back to unit length.
                const SourceVec3& n = mesh.normals[v];
                // The inverse transpose: the inverse's columns.
                Vec3d t{normalTo.m[0][0] * n[0] + normalTo.m[1][0] * n[1] + normalTo.m[2][0] * n[2],
                        normalTo.m[0][1] * n[0] + normalTo.m[1][1] * n[1] + normalTo.m[2][1] * n[2],
                        normalTo.m[0][2] * n[0] + normalTo.m[1][2] * n[1] + normalTo.m[2][2] * n[2]};
                const double length = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
                // A zero normal stays zero instead of being divided by zero.
                if (length > 0)
                    for (double& c : t)
                        c /= length;
                joined.normals.push_back(
                    {static_cast<float>(t[0]), static_cast<float>(t[1]), static_cast<float>(t[2])});
            }
        }
        joined.uvs.insert(joined.uvs.end(), mesh.uvs.begin(), mesh.uvs.end());
        for (const SourceTriangle& t : mesh.triangles)
            joined.triangles.push_back({base + t[0], base + t[1], base + t[2]});
        for (const std::string& bone : mesh.bones) {
            if (std::find(joined.bones.begin(), joined.bones.end(), bone) == joined.bones.end())
                joined.bones.push_back(bone);
        }
        for (const ImportedSkinBone& bone : mesh.skin) {
            // Bones are matched by name. A new name gets the next index in the joined skin; a
            // known one yields the index of its earlier entry, and the weights are added there.
            const auto found = boneOf.emplace(bone.name, joined.skin.size());
            if (found.second) {
                joined.skin.push_back(bone);
                // The copied weights still number the vertices of the member's own mesh, so they
                // are cleared and added again below with the shift.
                joined.skin.back().weights.clear();
            }
            ImportedSkinBone& to = joined.skin[found.first->second];
            for (const ImportedVertexWeight& w : bone.weights)
                to.weights.push_back({base + w.vertex, w.weight});
        }
    }
    return joined;
}

// Every object (a node's use of a mesh) that becomes a group: triangles,
// finite parts, not under a camera or light.
std::vector<MeshUse> ObjectsOf(const ImportedScene& scene) {
    std::vector<MeshUse> objects;
    for (std::size_t n = 0; n < scene.nodes.size(); ++n) {
        if (scene.nodes[n].cameraOrLight)
            continue;
        for (std::size_t s = 0; s < scene.nodes[n].meshes.size(); ++s) {
            const std::uint32_t m = scene.nodes[n].meshes[s];
            if (m < scene.meshes.size() && !scene.meshes[m].triangles.empty() &&
                NonFiniteParts(scene.meshes[m]).empty())
                objects.push_back({n, s, m});
        }
    }
    return objects;
}

// The objects in classes that may share a group, each class's members
// largest first, the classes of the most objects first.
std::vector<std::vector<std::size_t>> JoinableClasses(const ImportedScene& scene, const std::vector<MeshUse>& objects,
                                                      const std::vector<Affine>& world) {
    std::vector<bool> bones;
    const std::vector<bool> held = HeldNodes(scene, &bones);
    const std::vector<std::uint32_t> material = IdenticalMaterials(scene);
    std::map<ClassKey, std::vector<std::size_t>> classes; // objects, in scene order
    for (std::size_t o = 0; o < objects.size(); ++o) {
        const ImportedMesh& mesh = scene.meshes[objects[o].mesh];
        const std::size_t n = mesh.positions.size();
        // Both stay -1 for a still, unskinned object, so all such objects with equal material and
        // attributes meet in one class.
        std::int64_t skeleton = -1, lone = -1;
        if (!mesh.skin.empty()) {
            skeleton = SkeletonOf(scene, bones, mesh.skin.front().node);
            // A skin that reaches into a second skeleton, or has a bone without a node, is kept
            // alone.
            for (const ImportedSkinBone& bone : mesh.skin)
                if (bone.node < 0 || SkeletonOf(scene, bones, bone.node) != skeleton)
                    lone = static_cast<std::int64_t>(o);
        } else if (held[objects[o].node] || !IsFinite(world[objects[o].node])) {
            // The object's own index makes the key unique. Merging a moving object into another
            // node's space would lose its motion, and a transform that is not finite cannot carry
            // vertices over.
            lone = static_cast<std::int64_t>(o);
        }
        // A material number outside the table stands for itself.
        const std::uint32_t paint = mesh.material < material.size() ? material[mesh.material] : mesh.material;
        // Normals and UVs count as present only when there is one per vertex. Mixing meshes with
        // and without them would put the joined arrays out of step with the positions.
        classes[ClassKey{paint, mesh.normals.size() == n, mesh.uvs.size() == n, skeleton, lone}].push_back(o);
    }
    std::vector<std::vector<std::size_t>> order;
    for (auto& entry : classes) {
        std::vector<std::size_t> members = entry.second;
        // The first member gives the joined mesh its name, node and space, so the largest one
        // leads. Ties keep scene order.
        std::stable_sort(members.begin(), members.end(), [&](std::size_t a, std::size_t b) {
            return scene.meshes[objects[a].mesh].triangles.size() > scene.meshes[objects[b].mesh].triangles.size();
        });
        order.push_back(std::move(members));
    }
    using Members = std::vector<std::size_t>;
    const auto more = [](const Members& a, const Members& b) { return a.size() > b.size(); };
    // A class of n members can save up to n - 1 groups, so taking the big classes first reaches
    // the limit with fewer classes touched.
    std::stable_sort(order.begin(), order.end(), more);
    return order;
}

// The members of a class that one group can hold, the first first, each
// with its transform into the first's node (skinned: none, the skin places
// it). A skinned member whose bones another binds differently keeps its
// own group.
std::vector<MeshUse> GroupOf(const ImportedScene& scene, const std::vector<MeshUse>& objects,
                             const std::vector<std::size_t>& members, const std::vector<Affine>& world,
                             std::vector<Affine>& toFirst) {
    const MeshUse& first = objects[members.front()];
    const bool skinned = !scene.meshes[first.mesh].skin.empty();
    const Affine worldToFirst = Inverse(world[first.node]);
    std::vector<MeshUse> joined;
    std::map<std::string, std::array<float, 12>> offsets; // a skinned class's bones
    for (std::size_t o : members) {
        const ImportedMesh& mesh = scene.meshes[objects[o].mesh];
        if (skinned) {
            // All bones are checked before any is recorded, so a rejected member leaves no trace
            // in offsets. The first member meets an empty map and therefore always fits, which
            // keeps it at the front of the result.
            bool fits = true;
            for (const ImportedSkinBone& bone : mesh.skin) {
                const auto known = offsets.find(bone.name);
                fits = fits && (known == offsets.end() || SameOffset(known->second, bone.meshToBone));
            }
            if (!fits)
                continue;
            for (const ImportedSkinBone& bone : mesh.skin)
                offsets.emplace(bone.name, bone.meshToBone);
        }
        joined.push_back(objects[o]);
        // Goes from the member's space to the world, then into the first's space. With unrotated,
        // unscaled nodes at x = 10 (first) and x = 15, the member's origin lands at x = 5. Entries
        // run parallel to joined, so toFirst must come in empty.
        toFirst.push_back(skinned ? Affine{} : worldToFirst * world[objects[o].node]);
    }
    return joined;
}

// Drops the node meshes marked removed, keeping the others in order.
void DropRemoved(ImportedScene& scene, const std::vector<std::vector<bool>>& removed) {
    for (std::size_t n = 0; n < scene.nodes.size(); ++n) {
        std::vector<std::uint32_t> kept;
        // The flags must have the same shape as the nodes' mesh lists, as they had when
        // JoinGroupsToFit sized them.
        for (std::size_t s = 0; s < scene.nodes[n].meshes.size(); ++s)
            if (!removed[n][s])
                kept.push_back(scene.nodes[n].meshes[s]);
        scene.nodes[n].meshes = std::move(kept);
    }
}

} // namespace

GroupJoining JoinGroupsToFit(ImportedScene& scene) {
    GroupJoining joining;
    const std::vector<MeshUse> objects = ObjectsOf(scene);
    // Both counts are set here so that the early return reports an unchanged scene.
    joining.groupsBefore = joining.groupsAfter = objects.size();
    if (objects.size() <= kMaxGroups)
        return joining;

    const std::vector<Affine> world = NodesToWorld(scene);
    std::vector<std::vector<bool>> removed(scene.nodes.size());
    for (std::size_t n = 0; n < scene.nodes.size(); ++n)
        removed[n].assign(scene.nodes[n].meshes.size(), false);
    std::size_t groups = objects.size();
    for (const std::vector<std::size_t>& members : JoinableClasses(scene, objects, world)) {
        if (groups <= kMaxGroups)
            break;
        const MeshUse& first = objects[members.front()];
        const bool skinned = !scene.meshes[first.mesh].skin.empty();
        // A first node flattened to almost no volume has no usable inverse, so its class is passed
        // over. Skinned classes do not use that inverse.
        if (!skinned && std::fabs(Determinant(world[first.node])) < 1e-12)
            continue;
        std::vector<Affine> toFirst;
        const std::vector<MeshUse> joined = GroupOf(scene, objects, members, world, toFirst);
        if (joined.size() < 2)
            continue;
        // The index the new mesh will have once it is appended; it must be read before the push.
        const std::uint32_t index = static_cast<std::uint32_t>(scene.meshes.size());
        scene.meshes.push_back(Joined(scene, joined, toFirst));
        // Only this slot is redirected. Other nodes that use the first's old mesh still find it,
        // because source meshes are not erased.
        scene.nodes[first.node].meshes[first.slot] = index;
        for (std::size_t i = 1; i < joined.size(); ++i)
            removed[joined[i].node][joined[i].slot] = true;
        // Five objects joined into one group lower the count by four.
        groups -= joined.size() - 1;
        joining.objectsJoined += joined.size();
        ++joining.groupsMade;
    }
    DropRemoved(scene, removed);
    // This can still exceed kMaxGroups when the classes ran out first; GroupJoiningWarning then
    // adds its second part.
    joining.groupsAfter = groups;
    return joining;
}

std::string GroupJoiningWarning(const GroupJoining& joining) {
    // An empty string means there is nothing to report. The test uses the count before joining, so
    // a scene that was brought within the limit is still reported.
    if (joining.groupsBefore <= kMaxGroups)
        return "";
    const std::string made = std::to_string(joining.groupsMade) + (joining.groupsMade == 1 ? " group" : " groups");
    std::string line = std::to_string(joining.groupsBefore) + " objects are past the file's " +
                       std::to_string(kMaxGroups) + " groups: joined " + std::to_string(joining.objectsJoined) +
                       " of them, of one material each, into " + made;
    if (joining.groupsAfter > kMaxGroups)
        line += "; " + std::to_string(joining.groupsAfter) + " groups remain, and those past the " +
                std::to_string(kMaxGroups) + "th read wrong";
    return line;
}
