// The source's nodes posed at a time of a clip, evaluated as assimp's viewer
// plays a channel: positions and scales interpolated linearly, rotations
// spherically (the shorter arc), each held at its first key before it and at
// its last key after it. A channel's empty list, and a node without a
// channel, keep that part of the node's own transform.
#pragma once

#include <cstdint>
#include <vector>

#include "import/imported_scene.h"
#include "import/posing/source_transform.h"

class SourcePose {
public:
    // scene must outlive this.
    explicit SourcePose(const ImportedScene& scene);

    // The node's channel in the clip, or null. clip -1: no clip.
    const ImportedChannel* Channel(int clip, std::int32_t node) const;

    // nodeToParent of the node at seconds into the clip (clip -1: the node's
    // own transform).
    Affine Local(int clip, std::int32_t node, double seconds) const;
    // nodeToWorld of every node at seconds into the clip, indexed like
    // scene.nodes (whose parents come before their children).
    std::vector<Affine> World(int clip, double seconds) const;

    const ImportedScene& Scene() const { return scene; }

private:
    const ImportedScene& scene;
    // channelOf[clip][node]: index into the clip's channels, or -1.
    std::vector<std::vector<std::int32_t>> channelOf;
    // Each node's own transform and its parts, which a channel replaces.
    struct OwnTransform {
        Affine matrix;
        Vec3d translation, scale;
        Quatd rotation;
    };
    std::vector<OwnTransform> own;
};
