// Skeleton planning: source nodes, skins and clips into the bones, keys and
// posed meshes the host scene gets.
//
// The exporter writes a joint's rest pose as its transform at time 0 and a
// key as the local transform at the key's time relative to that rest
// (MilkShape 3D's convention: rest, then key). Readers such as assimp and
// Irrlicht add a position key to the rest translation unturned, so the two
// readings differ for a joint that both turns at rest and moves. Such a
// joint gets a translation carrier: a parent bone that does not turn
// against its own parent and carries the moves; the joint under it keeps
// the name, the rotation keys and the vertices. The exporter also makes
// bones closer than 0.0005 at time 0 one joint, so the carrier sits a
// constant offset away from the joint, on no other bone.
#include "import/skeleton_plan.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

#include "import/source_pose.h"
#include "model/file_rules.h"

namespace {

using NodeIndex = std::int32_t;

// The exporter's joint-merge distance, compared here in double precision
// with the float's own value.
const double kMergeDistance = kJointMergeDistance;

void SortUnique(std::vector<double>& times) {
    std::sort(times.begin(), times.end());
    std::vector<double> unique;
    for (double t : times) {
        if (unique.empty() || t - unique.back() > 1e-9)
            unique.push_back(t);
    }
    times.swap(unique);
}

// A clip's key times for one list, clip-local: its start, its end and every
// key between. The ends are always keys, so that each clip on the timeline
// starts and ends in its own pose whatever lies before and after it.
template <class Key>
void AddListTimes(const std::vector<Key>& keys, double duration, std::vector<double>& times) {
    times.push_back(0);
    if (duration > 0)
        times.push_back(duration);
    for (const Key& key : keys) {
        if (key.seconds > 0 && key.seconds < duration)
            times.push_back(key.seconds);
    }
}

bool IsFiniteNumber(double v) { return std::isfinite(v); }

// The largest difference between a rotation's matrix and the identity.
double TurnOf(const Affine& a) {
    double largest = 0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            largest = std::max(largest, std::fabs(a.m[r][c] - (r == c ? 1.0 : 0.0)));
    return largest;
}

Affine Translation(const Vec3d& t) {
    Affine a;
    for (int r = 0; r < 3; ++r)
        a.m[r][3] = t[r];
    return a;
}

Affine RotationPart(const Affine& a) {
    Affine r = a;
    for (int i = 0; i < 3; ++i)
        r.m[i][3] = 0;
    return r;
}

// Times at which the chosen clips sample a node, per clip on the timeline.
struct NodeTimes {
    std::vector<std::vector<double>> rotation; // per placed clip, clip-local seconds
    std::vector<std::vector<double>> position;
};

class Planner {
public:
    Planner(const ImportedScene& s, const std::vector<int>& clipList, int fps)
        : scene(s), pose(s), clipList(clipList), fps(fps > 0 ? fps : 30) {}

    SkeletonPlan Run();

private:
    void ChooseBones();
    void PlaceClips();
    void PoseMeshes();
    void SimulateJoints();
    void CollectTimes();
    void EvaluateKeys();
    void AddCarriers();
    int ClipAt(std::size_t placed) const { return plan.clips[placed].clip; }

    const ImportedScene& scene;
    SourcePose pose;
    std::vector<int> clipList;
    int fps;
    SkeletonPlan plan;

    std::vector<char> isBone;        // per node
    std::vector<char> animated;      // per node: a channel in some clip of the file
    std::vector<Affine> worldAtZero; // per node, with scale
    std::vector<NodeIndex> jointParent; // per bone node: the node of its joint's parent, -1 for a root joint
    std::vector<char> kept;          // per bone node: a joint of its own (not merged)
    std::vector<NodeTimes> own;      // per node: its own key times
    // Per node, timeline samples (placed clip, clip-local seconds).
    std::vector<std::vector<std::pair<std::size_t, double>>> rotationSamples, positionSamples;
    std::vector<std::vector<PlannedRotationKey>> rotationKeys; // per node, relative to the source parent
    std::vector<std::vector<PlannedPositionKey>> positionKeys;
    std::vector<double> largestMove; // per node: its joint's translation from rest, largest over the keys
};

SkeletonPlan Planner::Run() {
    ChooseBones();
    PlaceClips();
    const int firstClip = plan.clips.empty() ? -1 : ClipAt(0);
    worldAtZero = pose.World(firstClip, 0);
    PoseMeshes();
    SimulateJoints();
    CollectTimes();
    EvaluateKeys();
    AddCarriers();
    return plan;
}

// Every node a skin's bone names and every node with a channel, with their
// ancestors below the root, so that no chain is broken.
void Planner::ChooseBones() {
    const std::size_t n = scene.nodes.size();
    isBone.assign(n, 0);
    animated.assign(n, 0);
    auto mark = [&](NodeIndex node) {
        while (node > 0 && !isBone[static_cast<std::size_t>(node)]) {
            isBone[static_cast<std::size_t>(node)] = 1;
            node = scene.nodes[static_cast<std::size_t>(node)].parent;
        }
    };
    for (const ImportedMesh& mesh : scene.meshes)
        for (const ImportedSkinBone& bone : mesh.skin)
            mark(bone.node);
    for (const ImportedClip& clip : scene.clips) {
        for (const ImportedChannel& channel : clip.channels) {
            if (channel.node > 0) {
                animated[static_cast<std::size_t>(channel.node)] = 1;
                mark(channel.node);
            }
        }
    }
}

// Clips one after another, a frame apart; each spans whole frames so that
// its last key lies inside the exported range.
void Planner::PlaceClips() {
    long frame = 0;
    for (int clip : clipList) {
        double duration = scene.clips[static_cast<std::size_t>(clip)].durationSeconds;
        if (!IsFiniteNumber(duration) || duration < 0)
            duration = 0;
        PlacedClip placed;
        placed.clip = clip;
        placed.durationSeconds = duration;
        placed.firstFrame = frame;
        placed.lastFrame = frame + static_cast<long>(std::ceil(duration * fps - 1e-6));
        placed.startSeconds = static_cast<double>(frame) / fps;
        plan.clips.push_back(placed);
        frame = placed.lastFrame + 2;
    }
    plan.lastFrame = plan.clips.empty() ? 0 : plan.clips.back().lastFrame;
}

// Skinned meshes take their pose at time 0 by linear blend skinning: each
// vertex is carried by its bones' world transforms times their offset
// matrices, weighted. Weights are normalised (some files' do not sum to 1,
// and no viewer shrinks a model for it). Meshes without skin under an
// animated node are bound whole to the nearest one.
void Planner::PoseMeshes() {
    Vec3d low{1e300, 1e300, 1e300}, high{-1e300, -1e300, -1e300};
    auto grow = [&](const Vec3d& p) {
        for (int c = 0; c < 3; ++c) {
            low[c] = std::min(low[c], p[c]);
            high[c] = std::max(high[c], p[c]);
        }
    };
    for (std::size_t node = 0; node < scene.nodes.size(); ++node) {
        for (std::uint32_t meshIndex : scene.nodes[node].meshes) {
            const ImportedMesh& mesh = scene.meshes[meshIndex];
            PlannedMesh planned;
            planned.node = static_cast<NodeIndex>(node);
            planned.mesh = meshIndex;
            const std::size_t count = mesh.positions.size();
            std::vector<Vec3d> sum(count, Vec3d{0, 0, 0});
            std::vector<double> total(count, 0);
            std::vector<std::vector<std::pair<NodeIndex, float>>> weights(count);
            for (const ImportedSkinBone& bone : mesh.skin) {
                const bool named = bone.node > 0 && isBone[static_cast<std::size_t>(bone.node)];
                const Affine meshToWorld =
                    named ? worldAtZero[static_cast<std::size_t>(bone.node)] * AffineFromRows(bone.meshToBone.data())
                          : Affine{};
                for (const ImportedVertexWeight& w : bone.weights) {
                    if (!named || !(w.weight >= 0) || !std::isfinite(w.weight) || w.vertex >= count) {
                        ++planned.droppedWeights;
                        continue;
                    }
                    const auto& v = mesh.positions[w.vertex];
                    const Vec3d p = Apply(meshToWorld, Vec3d{v[0], v[1], v[2]});
                    for (int c = 0; c < 3; ++c)
                        sum[w.vertex][c] += w.weight * p[c];
                    total[w.vertex] += w.weight;
                    weights[w.vertex].push_back({bone.node, w.weight});
                }
            }
            bool skinned = false;
            for (const auto& list : weights)
                skinned = skinned || !list.empty();

            NodeIndex mover = static_cast<NodeIndex>(node);
            while (mover > 0 && !(isBone[static_cast<std::size_t>(mover)] && animated[static_cast<std::size_t>(mover)]))
                mover = scene.nodes[static_cast<std::size_t>(mover)].parent;
            const bool rigid = !skinned && mover > 0;

            const Affine& placement = worldAtZero[node];
            planned.nodeToWorld = placement;
            planned.worldPositions.resize(count);
            for (std::size_t v = 0; v < count; ++v) {
                const auto& p = mesh.positions[v];
                if (total[v] > 0) {
                    for (int c = 0; c < 3; ++c)
                        planned.worldPositions[v][c] = sum[v][c] / total[v];
                } else {
                    planned.worldPositions[v] = Apply(placement, Vec3d{p[0], p[1], p[2]});
                }
                grow(planned.worldPositions[v]);
            }
            if (skinned) {
                planned.weights.resize(count);
                for (std::size_t v = 0; v < count; ++v) {
                    // A vertex left without weights stays where its node
                    // puts it, and moves with the node's nearest animated
                    // ancestor, as an unskinned mesh would.
                    if (weights[v].empty() && mover > 0)
                        weights[v].push_back({mover, 1.0f});
                    for (const auto& w : weights[v]) {
                        const float normalised =
                            total[v] > 0 ? static_cast<float>(w.second / total[v]) : w.second;
                        planned.weights[v].push_back({w.first, normalised}); // a node for now, a bone later
                    }
                }
            }
            if (rigid)
                planned.rigidBone = mover; // a node for now, a bone later
            if (skinned || rigid || planned.droppedWeights > 0)
                plan.meshes.push_back(std::move(planned));
        }
    }
    for (std::size_t node = 0; node < scene.nodes.size(); ++node) {
        if (isBone[node])
            grow(worldAtZero[node].Translation());
    }
    plan.modelSize = low[0] <= high[0] ? Distance(low, high) : 0;
}

// The exporter's co-location rule, in the order its scene walk meets the
// bones (the source's order, parents first): a bone within 0.0005 of a
// joint already made at time 0 becomes that joint, and a bone whose parent
// went so takes the parent's stand-in as its joint's parent.
void Planner::SimulateJoints() {
    const std::size_t n = scene.nodes.size();
    kept.assign(n, 0);
    jointParent.assign(n, -1);
    std::vector<NodeIndex> standIn(n, -1);
    std::vector<NodeIndex> joints;
    for (std::size_t node = 0; node < n; ++node) {
        if (!isBone[node])
            continue;
        const Vec3d at = worldAtZero[node].Translation();
        for (NodeIndex joint : joints) {
            if (Distance(at, worldAtZero[static_cast<std::size_t>(joint)].Translation()) < kMergeDistance) {
                standIn[node] = joint;
                break;
            }
        }
        NodeIndex parent = scene.nodes[node].parent;
        if (parent >= 0 && !isBone[static_cast<std::size_t>(parent)])
            parent = -1;
        if (parent >= 0 && standIn[static_cast<std::size_t>(parent)] >= 0)
            parent = standIn[static_cast<std::size_t>(parent)];
        jointParent[node] = parent;
        if (standIn[node] < 0) {
            kept[node] = 1;
            joints.push_back(static_cast<NodeIndex>(node));
        }
    }
}

// Each bone's own sample times, then those of the nodes between a joint and
// its joint's parent when a merge put another bone there: the joint's
// transform relative to that parent changes whenever they move.
void Planner::CollectTimes() {
    const std::size_t n = scene.nodes.size();
    const std::size_t placed = plan.clips.size();
    own.assign(n, NodeTimes{});
    for (std::size_t node = 0; node < n; ++node) {
        if (!isBone[node])
            continue;
        bool turns = false, moves = false;
        for (std::size_t p = 0; p < placed; ++p) {
            const ImportedChannel* channel = pose.Channel(ClipAt(p), static_cast<NodeIndex>(node));
            turns = turns || (channel && !channel->rotations.empty());
            moves = moves || (channel && !channel->positions.empty());
        }
        own[node].rotation.resize(placed);
        own[node].position.resize(placed);
        for (std::size_t p = 0; p < placed; ++p) {
            const ImportedChannel* channel = pose.Channel(ClipAt(p), static_cast<NodeIndex>(node));
            const double duration = plan.clips[p].durationSeconds;
            static const std::vector<ImportedRotationKey> noRotations;
            static const std::vector<ImportedVectorKey> noPositions;
            if (turns)
                AddListTimes(channel ? channel->rotations : noRotations, duration, own[node].rotation[p]);
            if (moves)
                AddListTimes(channel ? channel->positions : noPositions, duration, own[node].position[p]);
        }
    }
    // Scale keys that change a bone's size.
    for (std::size_t node = 0; node < n; ++node) {
        if (!isBone[node])
            continue;
        bool scales = false;
        for (std::size_t p = 0; p < placed && !scales; ++p) {
            const ImportedChannel* channel = pose.Channel(ClipAt(p), static_cast<NodeIndex>(node));
            if (!channel || channel->scales.empty())
                continue;
            const auto& first = channel->scales.front().value;
            for (const ImportedVectorKey& key : channel->scales)
                for (int c = 0; c < 3; ++c)
                    scales = scales || std::fabs(key.value[c] - first[c]) > 1e-5 * std::max(1.0f, std::fabs(first[c]));
        }
        plan.scaledBones += scales ? 1 : 0;
    }

    rotationSamples.assign(n, {});
    positionSamples.assign(n, {});
    for (std::size_t node = 0; node < n; ++node) {
        if (!isBone[node])
            continue;
        NodeTimes times = own[node];
        // The path from the node up to (not including) its joint's parent;
        // when that parent is not an ancestor, up to the root and down again.
        if (kept[node]) {
            std::vector<NodeIndex> path;
            const NodeIndex target = jointParent[node];
            NodeIndex up = scene.nodes[node].parent;
            while (up > 0 && up != target) {
                path.push_back(up);
                up = scene.nodes[static_cast<std::size_t>(up)].parent;
            }
            if (up != target) {
                for (NodeIndex other = target; other > 0; other = scene.nodes[static_cast<std::size_t>(other)].parent)
                    path.push_back(other);
            }
            for (NodeIndex between : path) {
                for (std::size_t p = 0; p < placed; ++p) {
                    const NodeTimes& their = own[static_cast<std::size_t>(between)];
                    for (const auto* list : {&their.rotation, &their.position}) {
                        if (list->empty())
                            continue;
                        const std::vector<double>& add = (*list)[p];
                        times.rotation[p].insert(times.rotation[p].end(), add.begin(), add.end());
                        times.position[p].insert(times.position[p].end(), add.begin(), add.end());
                    }
                }
            }
        }
        for (std::size_t p = 0; p < placed; ++p) {
            SortUnique(times.rotation[p]);
            SortUnique(times.position[p]);
            for (double t : times.rotation[p])
                rotationSamples[node].push_back({p, t});
            for (double t : times.position[p])
                positionSamples[node].push_back({p, t});
        }
    }
}

// Every bone's keys: its transform relative to its source parent, unscaled,
// at each of its sample times; and how far its joint moves from rest.
void Planner::EvaluateKeys() {
    const std::size_t n = scene.nodes.size();
    rotationKeys.assign(n, {});
    positionKeys.assign(n, {});
    largestMove.assign(n, 0);

    // Samples in timeline order, each with the nodes that need it.
    std::map<std::pair<std::size_t, double>, std::vector<std::pair<NodeIndex, bool>>> samples;
    for (std::size_t node = 0; node < n; ++node) {
        for (const auto& s : rotationSamples[node])
            samples[s].push_back({static_cast<NodeIndex>(node), true});
        for (const auto& s : positionSamples[node])
            samples[s].push_back({static_cast<NodeIndex>(node), false});
    }

    auto unscaled = [&](const std::vector<Affine>& world, NodeIndex node) {
        return node < 0 ? Affine{} : WithoutScale(world[static_cast<std::size_t>(node)]);
    };
    auto sourceParent = [&](NodeIndex node) {
        const NodeIndex parent = scene.nodes[static_cast<std::size_t>(node)].parent;
        return parent >= 0 && isBone[static_cast<std::size_t>(parent)] ? parent : -1;
    };
    std::vector<Vec3d> restTranslation(n);
    for (std::size_t node = 0; node < n; ++node) {
        if (isBone[node]) {
            const Affine joint = Inverse(unscaled(worldAtZero, jointParent[node])) *
                                 unscaled(worldAtZero, static_cast<NodeIndex>(node));
            restTranslation[node] = joint.Translation();
        }
    }

    for (const auto& sample : samples) {
        const std::size_t p = sample.first.first;
        const double clipSeconds = sample.first.second;
        const double seconds = plan.clips[p].startSeconds + clipSeconds;
        const std::vector<Affine> world = pose.World(ClipAt(p), clipSeconds);
        for (const auto& need : sample.second) {
            const NodeIndex node = need.first;
            const Affine local = Inverse(unscaled(world, sourceParent(node))) * unscaled(world, node);
            if (need.second) {
                rotationKeys[static_cast<std::size_t>(node)].push_back({seconds, RotationOf(local)});
            } else {
                positionKeys[static_cast<std::size_t>(node)].push_back({seconds, local.Translation()});
                const Affine joint =
                    Inverse(unscaled(world, jointParent[static_cast<std::size_t>(node)])) * unscaled(world, node);
                double& largest = largestMove[static_cast<std::size_t>(node)];
                largest = std::max(largest, Distance(joint.Translation(), restTranslation[static_cast<std::size_t>(node)]));
            }
        }
    }
}

// The bones in the scene's order, a carrier before each joint that needs
// one; nodes and parents become bone indices.
void Planner::AddCarriers() {
    const std::size_t n = scene.nodes.size();
    plan.boneOfNode.assign(n, -1);
    std::vector<std::int32_t> lastBoneOf(n, -1); // the bone a node's children hang under
    const double still = 1e-6 * std::max(plan.modelSize, 1e-12);

    // Where bones stand at time 0, to keep carriers off them.
    std::vector<Vec3d> taken;
    for (std::size_t node = 0; node < n; ++node) {
        if (isBone[node])
            taken.push_back(worldAtZero[node].Translation());
    }
    const double offsetLength = std::max(0.01 * plan.modelSize, 20 * kMergeDistance);

    for (std::size_t node = 0; node < n; ++node) {
        if (!isBone[node])
            continue;
        const NodeIndex sourceParentNode = scene.nodes[node].parent;
        const std::int32_t parentBone =
            sourceParentNode >= 0 ? lastBoneOf[static_cast<std::size_t>(sourceParentNode)] : -1;
        const Affine parentAtZero = parentBone >= 0 && sourceParentNode >= 0
                                        ? WithoutScale(worldAtZero[static_cast<std::size_t>(sourceParentNode)])
                                        : Affine{};
        const Affine restLocal = Inverse(parentAtZero) * WithoutScale(worldAtZero[node]);

        std::vector<PlannedPositionKey> moves = positionKeys[node];
        std::vector<double> moveTimes;
        for (const auto& key : moves)
            moveTimes.push_back(key.seconds);
        if (largestMove[node] <= still) {
            if (!moves.empty())
                ++plan.droppedPositionChannels;
            moves.clear();
            moveTimes.clear();
        }
        std::vector<double> turnTimes;
        for (const auto& key : rotationKeys[node])
            turnTimes.push_back(key.seconds);

        const Affine jointParentAtZero =
            jointParent[node] >= 0 ? WithoutScale(worldAtZero[static_cast<std::size_t>(jointParent[node])]) : Affine{};
        const Affine jointAtZero = Inverse(jointParentAtZero) * WithoutScale(worldAtZero[node]);
        const bool needsCarrier = kept[node] && !moves.empty() && TurnOf(jointAtZero) > 1e-6;

        PlannedBone bone;
        bone.name = scene.nodes[node].name;
        bone.node = static_cast<NodeIndex>(node);
        bone.parent = parentBone;
        if (!needsCarrier) {
            bone.restLocal = restLocal;
            bone.rotations = rotationKeys[node];
            bone.positions = std::move(moves);
            bone.rotationKeyTimes = std::move(turnTimes);
            bone.positionKeyTimes = std::move(moveTimes);
        } else {
            // An offset in the carrier's frame, which does not turn against
            // the parent's: the carrier stays the same distance from the
            // joint at every time. The first direction that lands on no bone.
            Vec3d offset{0, 0, 0};
            const Vec3d jointAt = worldAtZero[node].Translation();
            for (double length = offsetLength; offset == Vec3d{0, 0, 0} && length < 1e6 * offsetLength; length *= 2) {
                for (int axis = 0; axis < 6; ++axis) {
                    Vec3d candidate{0, 0, 0};
                    candidate[axis / 2] = axis % 2 ? -length : length;
                    const Vec3d world = Apply(parentAtZero, Apply(Translation(restLocal.Translation()), candidate));
                    bool clear = Distance(world, jointAt) >= 2 * kMergeDistance;
                    for (const Vec3d& other : taken)
                        clear = clear && Distance(world, other) >= 2 * kMergeDistance;
                    if (clear) {
                        offset = candidate;
                        taken.push_back(world);
                        break;
                    }
                }
            }
            PlannedBone carrier;
            carrier.name = bone.name + "_move";
            carrier.node = bone.node;
            carrier.carrier = true;
            carrier.parent = parentBone;
            Vec3d restAt = restLocal.Translation();
            for (int c = 0; c < 3; ++c)
                restAt[c] += offset[c];
            carrier.restLocal = Translation(restAt);
            for (PlannedPositionKey key : moves) {
                for (int c = 0; c < 3; ++c)
                    key.position[c] += offset[c];
                carrier.positions.push_back(key);
            }
            carrier.positionKeyTimes = std::move(moveTimes);
            plan.bones.push_back(std::move(carrier));
            ++plan.carriers;

            const Vec3d back{-offset[0], -offset[1], -offset[2]};
            bone.parent = static_cast<std::int32_t>(plan.bones.size()) - 1;
            bone.restLocal = Translation(back) * RotationPart(restLocal);
            bone.rotations = rotationKeys[node];
            bone.rotationKeyTimes = std::move(turnTimes);
        }
        plan.bones.push_back(std::move(bone));
        plan.boneOfNode[node] = static_cast<std::int32_t>(plan.bones.size()) - 1;
        lastBoneOf[node] = plan.boneOfNode[node];
    }

    // Weights and rigid bindings named nodes; now they name bones.
    for (PlannedMesh& mesh : plan.meshes) {
        for (auto& list : mesh.weights)
            for (PlannedWeight& w : list)
                w.bone = plan.boneOfNode[static_cast<std::size_t>(w.bone)];
        if (mesh.rigidBone >= 0)
            mesh.rigidBone = plan.boneOfNode[static_cast<std::size_t>(mesh.rigidBone)];
    }
}

} // namespace

SkeletonPlan PlanSkeleton(const ImportedScene& scene, const std::vector<int>& clips, int framesPerSecond) {
    return Planner(scene, clips, framesPerSecond).Run();
}
