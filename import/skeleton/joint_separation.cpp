#include "import/skeleton/joint_separation.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "import/skeleton/bone_choice.h"
#include "import/skeleton/point_grid.h"
#include "import/posing/source_pose.h"
#include "import/posing/source_transform.h"

namespace {

using NodeIndex = std::int32_t;

// A bone moved aside keeps at least this much room from every other bone at
// time 0: clear of the merge distance with room for float rounding.
const double kClearance = 2 * kMergeDistance;

// Whether each node's world transform changes in some clip of the file: it
// or an ancestor has keys.
std::vector<bool> MovingNodes(const ImportedScene& scene) {
    std::vector<bool> moving(scene.nodes.size(), false);
    for (const ImportedClip& clip : scene.clips)
        for (const ImportedChannel& channel : clip.channels)
            if (channel.node >= 0 && static_cast<std::size_t>(channel.node) < moving.size() &&
                !(channel.positions.empty() && channel.rotations.empty() && channel.scales.empty()))
                moving[static_cast<std::size_t>(channel.node)] = true;
    for (std::size_t node = 0; node < scene.nodes.size(); ++node) {
        const NodeIndex parent = scene.nodes[node].parent;
        if (parent >= 0 && static_cast<std::size_t>(parent) < node && moving[static_cast<std::size_t>(parent)])
            moving[node] = true;
    }
    return moving;
}

// An offset in the node's own frame that puts it clear of every other bone
// at time 0 (places, with the node of each in placeNodes), a short step
// along one of the world's axes; false when the node's frame cannot be
// inverted or no step tried is clear.
bool ClearOffset(NodeIndex node, const Affine& world, const PointGrid& places,
                 const std::vector<NodeIndex>& placeNodes, Vec3d* offset) {
    if (!Usable(world) || !(std::fabs(Determinant(world)) > 0))
        return false;
    const Vec3d at = world.Translation();
    // A step a float still tells apart from where the node is.
    const double magnitude = std::max({std::fabs(at[0]), std::fabs(at[1]), std::fabs(at[2])});
    const double shortest = std::max(1.5 * kClearance, 1e-5 * magnitude);
    const Affine toNode = Inverse(world);
    for (double length = shortest; length < 64 * shortest; length *= 2) {
        for (int step = 0; step < 6; ++step) {
            Vec3d place = at;
            place[static_cast<std::size_t>(step % 3)] += step < 3 ? length : -length;
            bool clear = true;
            places.ForEachNear(place, [&](std::size_t p) {
                clear = clear && (placeNodes[p] == node || Distance(place, places[p]) >= kClearance);
            });
            if (clear) {
                *offset = Apply(toNode, place);
                return true;
            }
        }
    }
    return false;
}

void Translate(float (&m)[3][4], const Vec3d& by) {
    for (int i = 0; i < 3; ++i)
        m[i][3] = static_cast<float>(m[i][3] + by[static_cast<std::size_t>(i)]);
}

// The node's frame moved by offset (in the frame itself) with every other
// node and every vertex kept in place: its children, their position keys
// and its bind matrices take the opposite offset. The node has no keys.
void MoveAside(ImportedScene& scene, NodeIndex node, const Vec3d& offset) {
    SourceMatrix& own = scene.nodes[static_cast<std::size_t>(node)].nodeToParent;
    const Vec3d moved = Apply(AffineFromRows(&own.m[0][0]), offset);
    for (int i = 0; i < 3; ++i)
        own.m[i][3] = static_cast<float>(moved[static_cast<std::size_t>(i)]);
    const Vec3d back{-offset[0], -offset[1], -offset[2]};
    std::vector<bool> child(scene.nodes.size(), false);
    for (std::size_t n = 0; n < scene.nodes.size(); ++n) {
        if (scene.nodes[n].parent == node) {
            child[n] = true;
            Translate(scene.nodes[n].nodeToParent.m, back);
        }
    }
    for (ImportedClip& clip : scene.clips)
        for (ImportedChannel& channel : clip.channels)
            if (channel.node >= 0 && static_cast<std::size_t>(channel.node) < child.size() &&
                child[static_cast<std::size_t>(channel.node)])
                for (ImportedVectorKey& key : channel.positions)
                    for (std::size_t i = 0; i < 3; ++i)
                        key.value[i] = static_cast<float>(key.value[i] + back[i]);
    // Mesh space to the node's moved frame: the old one, then back.
    for (ImportedMesh& mesh : scene.meshes)
        for (ImportedSkinBone& bone : mesh.skin)
            if (bone.node == node)
                for (std::size_t i = 0; i < 3; ++i)
                    bone.meshToBone[i * 4 + 3] = static_cast<float>(bone.meshToBone[i * 4 + 3] + back[i]);
}

std::string Note(const ImportedScene& scene, NodeIndex moved, NodeIndex kept, double distance) {
    char length[32];
    std::snprintf(length, sizeof length, "%g", distance);
    return "bone '" + scene.nodes[static_cast<std::size_t>(moved)].name + "' moved " + length +
           " aside, off bone '" + scene.nodes[static_cast<std::size_t>(kept)].name +
           "', so that the two keep joints and motions of their own";
}

} // namespace

std::vector<std::string> SeparateMergingBones(ImportedScene& scene, const std::vector<int>& clips) {
    std::vector<std::string> notes;
    const std::vector<bool> moving = MovingNodes(scene);
    // Where nothing moves, merged bones move alike.
    if (std::find(moving.begin(), moving.end(), true) == moving.end())
        return notes;
    std::vector<bool> moved(scene.nodes.size(), false);
    const int firstClip = clips.empty() ? -1 : clips.front();
    // A bone moved aside can free a third one that sat on the same place:
    // a few rounds see to those.
    for (int round = 0; round < 4; ++round) {
        const std::vector<Affine> worldAtZero = SourcePose(scene).World(firstClip, 0);
        const BoneChoice choice = ChooseBones(scene, worldAtZero);
        PointGrid places(kClearance);
        std::vector<NodeIndex> placeNodes;
        for (std::size_t node = 0; node < scene.nodes.size(); ++node) {
            if (choice.nodes[node].bone) {
                places.Add(worldAtZero[node].Translation());
                placeNodes.push_back(static_cast<NodeIndex>(node));
            }
        }
        bool any = false;
        for (std::size_t node = 0; node < scene.nodes.size(); ++node) {
            const NodeIndex joint = choice.nodes[node].standIn;
            if (joint < 0 || moving[node] == moving[static_cast<std::size_t>(joint)])
                continue;
            // The one that never moves steps aside; one carrying meshes of
            // its own would take them along.
            const NodeIndex still = moving[node] ? joint : static_cast<NodeIndex>(node);
            const NodeIndex other = still == joint ? static_cast<NodeIndex>(node) : joint;
            const ImportedNode& stillNode = scene.nodes[static_cast<std::size_t>(still)];
            if (moved[static_cast<std::size_t>(still)] || !stillNode.meshes.empty())
                continue;
            const Affine& world = worldAtZero[static_cast<std::size_t>(still)];
            Vec3d offset{};
            if (!ClearOffset(still, world, places, placeNodes, &offset))
                continue;
            MoveAside(scene, still, offset);
            const Vec3d place = Apply(world, offset);
            places.Add(place);
            placeNodes.push_back(still);
            moved[static_cast<std::size_t>(still)] = true;
            notes.push_back(Note(scene, still, other, Distance(place, world.Translation())));
            any = true;
        }
        if (!any)
            break;
    }
    return notes;
}
