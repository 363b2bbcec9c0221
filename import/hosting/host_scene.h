// Node mapping: an imported scene becomes the in-memory host's scene, as the
// host itself would hold it.
//
// - Each source node that is not a camera or light becomes host nodes under
//   its nearest kept ancestor's: one per convertible mesh (the first is the
//   node's own host node, the others its children at the same place), or
//   one dummy when it has none, so that the hierarchy stays whole.
// - Host nodes are placed by their source node's world transform, turned
//   into the host's frame (import/hosting/frame_change.h).
// - Names are unique and fit the file's name fields (import/hosting/node_names.h).
// - A mesh with non-finite positions or UVs, or on a node whose transform is
//   not finite, is left out with a warning; a mesh without triangles is left
//   out silently (its points and lines were counted when it was read).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "import/imported_scene.h"
#include "import/skeleton/planned_skeleton.h"
#include "memhost/memory_scene.h"

struct HostMeshNode {
    std::string name; // the host node's (and the file group's) name
    int vertices = 0; // after welding
    int triangles = 0;
    std::uint32_t material = 0; // source material index
};

struct HostSceneSummary {
    std::vector<HostMeshNode> meshes; // in the host's enumeration order
    // Source materials the converted meshes use, first use first, one per
    // distinct host material.
    std::vector<std::uint32_t> materials;
    std::vector<std::string> bones; // distinct bone names, first met first
    // The skinned meshes' vertices by how many of the source's bones weigh
    // on them (a weight above 0): [k] for k bones, [0] for more than four.
    std::array<std::size_t, 5> influences{};
    std::vector<std::string> warnings;

    // False when the file gives the exporter nothing: no mesh and no bone.
    bool HasContent() const { return !meshes.empty() || !bones.empty(); }
};

// Whether the host scene's mesh nodes get their meshes (and skins), or only
// the summary counts them: what --info lists needs no geometry, and keeping
// every welded mesh of a large file would need more memory than converting
// it.
enum class HostMeshes { Kept, CountedOnly };

// Fills scene, which must hold nothing but its root, from source. The scene
// owns everything made; source may go once this returns. With
// HostMeshes::CountedOnly the mesh nodes hold empty meshes and no Skin
// modifiers, and the summary is the same.
//
// With a skeleton plan (import/skeleton/skeleton_plan.h), the plan's bones become
// bone nodes with keyed transforms in place of the nodes they stand for (a
// node's meshes hang under its bone on nodes of their own), the planned
// meshes are posed at rest and carry Skin modifiers, and the host's time
// settings span the plan's timeline; summary.bones lists the bone nodes.
HostSceneSummary BuildHostScene(const ImportedScene& source, MemScene& scene, const SkeletonPlan* skeleton = nullptr,
                                int framesPerSecond = 30, HostMeshes kept = HostMeshes::Kept);
