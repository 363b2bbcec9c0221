// What the host scene must hold so that the exporter's skeleton, keys and
// skinned vertices play as the source does: which source nodes become bones,
// their keyed transforms on one timeline of the chosen clips, translation
// carriers, the skinned meshes posed at rest and each vertex's weights.
// The rest is the source's bind pose (import/skeleton/bind_pose.h); the clips pose
// the model from time 0 on.
//
// Frames: everything here is in the source's frame (which is the file's:
// the host frame change and the exporter's cancel). A bone's transforms are
// unscaled (the file's joints carry rotation and translation only) and
// relative to its parent bone; a top bone's are relative to the world.
// Times are seconds on the output timeline: the first chosen clip starts at
// 0, each next one within two frames of the previous one's end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "import/imported_scene.h"
#include "import/posing/source_transform.h"

struct PlannedRotationKey {
    double seconds = 0;
    Quatd rotation;
};

struct PlannedPositionKey {
    double seconds = 0;
    Vec3d position{};
};

struct PlannedBone {
    std::string name;         // the source node's name; a carrier's is derived from it
    std::int32_t node = -1;   // the source node it stands for (a carrier: the node it carries)
    bool carrier = false;     // a translation carrier: no rotation against its parent, the node's moves
    std::int32_t parent = -1; // index into SkeletonPlan::bones; -1: under the scene's root
    Affine restLocal;         // at rest
    // The host node's keys, ascending; without keys the transform is
    // restLocal at every time.
    std::vector<PlannedRotationKey> rotations;
    std::vector<PlannedPositionKey> positions;
    // The key times the node's controller reports, ascending: the node's own
    // and those where nodes between it and its joint's parent move.
    std::vector<double> rotationKeyTimes;
    std::vector<double> positionKeyTimes;
};

struct PlannedWeight {
    std::int32_t bone = -1; // index into SkeletonPlan::bones
    float weight = 0;       // normalised: a vertex's weights sum to 1
};

// Bone weights a skin gives that the plan leaves out, by why.
struct DroppedWeights {
    std::size_t notNumbers = 0; // not a number, or infinite
    std::size_t negative = 0;
    std::size_t pastVertices = 0;          // naming a vertex the mesh does not have
    std::size_t unnamed = 0;               // of a bone that names no node
    std::vector<std::string> unnamedBones; // the first few of those bones' names, each once
};

// A mesh of a node that the skeleton moves: skinned (worldPositions and
// weights per source vertex) or bound whole to one bone (rigidBone).
struct PlannedMesh {
    std::int32_t node = -1;
    std::uint32_t mesh = 0;
    Affine nodeToWorld;                              // the mesh's node at rest
    std::vector<Vec3d> worldPositions;               // every vertex at rest (skinned, or placed by its node)
    std::vector<std::vector<PlannedWeight>> weights; // per vertex; empty when not skinned
    std::int32_t rigidBone = -1;                     // index into bones, or -1
    std::size_t droppedWeights = 0;                  // NaN, negative, naming no node, or past the mesh's vertices
    DroppedWeights dropped;                          // the same, by why
};

// A chosen clip on the timeline.
struct PlacedClip {
    int clip = 0;            // index into ImportedScene::clips
    double startSeconds = 0; // on the timeline
    double durationSeconds = 0;
    long firstFrame = 0; // frames at the chosen rate, 0 at time 0
    long lastFrame = 0;
};

// A joint's keys left out because their pose is not a usable number.
struct DroppedKeys {
    std::string joint;           // the bone's name
    std::vector<double> seconds; // on the timeline, ascending, each once
};

// A node whose scale the clips change, which the file cannot hold.
struct ScaledNode {
    std::string name;
    double largestLoss = 0; // how far it puts anything off the source at the most, by its own scale
};

struct SkeletonPlan {
    std::vector<PlannedBone> bones;       // parents before children, in the scene's order
    std::vector<std::int32_t> boneOfNode; // per source node: the bone keeping its name, or -1
    std::vector<PlannedMesh> meshes;      // skinned or rigidly bound meshes only
    std::vector<PlacedClip> clips;
    long lastFrame = 0;          // the timeline's end, in frames
    int cutClip = -1;            // the first clip cut at the host's last time (index into ImportedScene::clips), or -1
    std::size_t scaledBones = 0; // bones the clips scale (the file cannot)
    std::size_t droppedPositionChannels = 0; // position keys that never move a bone
    std::size_t carriers = 0;
    double modelSize = 0;                     // bounding-box diagonal at rest
    std::size_t droppedKeys = 0;              // keys whose pose is not a usable number (their neighbours interpolate)
    std::vector<DroppedKeys> droppedKeyTimes; // the same, per joint
    std::vector<ScaledNode> scaled;           // the bones the clips scale, the largest loss first
    std::vector<std::string> bindWarnings;    // joints two skins bind differently, one line each
    // Why the skeleton cannot be written at all: a bone whose rest pose is
    // not a number or out of range. Empty when it can; when not, nothing
    // else here is to be used.
    std::string error;
};
