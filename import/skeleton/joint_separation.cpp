#include "import/skeleton/joint_separation.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#include "host/max_types.h"
#include "import/skeleton/bind_pose.h"
#include "import/skeleton/bone_choice.h"
#include "import/skeleton/mesh_posing.h"
#include "import/skeleton/point_grid.h"
#include "import/posing/source_pose.h"
#include "import/posing/source_transform.h"

namespace {

using NodeIndex = std::int32_t;

// A bone moves aside by this much at the least: half the merge distance
// again, which keeps it clear of the merge at time 0 however floats round
// there, yet leaves its joint no farther off its source place than it must.
const double kShortestStep = 1.5 * kMergeDistance;
// Every other bone keeps at least this much room from the new place.
const double kClearance = 1.25 * kMergeDistance;

// Between keys a turning bone's pivot runs on a chord of its circle; its
// keys come often enough that the chord stays within this share of the
// model's size, but never more than this many to an interval.
const double kChordShare = 1e-6;
const int kMostPieces = 64;

// Two bones whose relative transform changes by less than this share of the
// model's size lose nothing by one joint.
const double kMotionShare = 1e-5;

// Nodes a skin names: each must keep a joint for its vertices.
std::vector<bool> SkinNamedNodes(const ImportedScene& scene) {
    std::vector<bool> named(scene.nodes.size(), false);
    for (const ImportedMesh& mesh : scene.meshes)
        for (const ImportedSkinBone& bone : mesh.skin)
            if (bone.node >= 0 && static_cast<std::size_t>(bone.node) < named.size())
                named[static_cast<std::size_t>(bone.node)] = true;
    return named;
}

// A node's parent, or -1 where it comes later (SourcePose::World takes such
// a parent as the world).
NodeIndex ParentBefore(const ImportedScene& scene, NodeIndex node) {
    const NodeIndex parent = scene.nodes[static_cast<std::size_t>(node)].parent;
    return parent < node ? parent : -1;
}

// nodeToWorld of one node at a time, from its chain of locals (a parent
// that comes later counts as the world, as SourcePose::World takes it).
Affine WorldOf(const SourcePose& pose, int clip, double seconds, NodeIndex node) {
    Affine world = pose.Local(clip, node, seconds);
    for (NodeIndex n = ParentBefore(pose.Scene(), node); n >= 0; n = ParentBefore(pose.Scene(), n))
        world = pose.Local(clip, n, seconds) * world;
    return world;
}

// The nodes whose own transforms enter b's transform relative to a: both
// chains up to (not including) their common ancestor.
std::vector<NodeIndex> PathBetween(const ImportedScene& scene, NodeIndex a, NodeIndex b) {
    std::vector<NodeIndex> up;
    for (NodeIndex n = a; n >= 0; n = ParentBefore(scene, n))
        up.push_back(n);
    std::vector<NodeIndex> path;
    NodeIndex common = -1;
    for (NodeIndex n = b; n >= 0; n = ParentBefore(scene, n)) {
        if (std::find(up.begin(), up.end(), n) != up.end()) {
            common = n;
            break;
        }
        path.push_back(n);
    }
    for (NodeIndex n : up) {
        if (n == common)
            break;
        path.push_back(n);
    }
    return path;
}

// How far apart two relative transforms place things within the model:
// their translations' distance plus their turns' difference over its size.
double Apart(const Affine& x, const Affine& y, double size) {
    double turn = 0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            turn = std::max(turn, std::fabs(x.m[r][c] - y.m[r][c]));
    return Distance(x.Translation(), y.Translation()) + turn * size;
}

// Adds the times of every key of channel (none: nothing) to times.
void AddKeyTimes(const ImportedChannel* channel, std::vector<double>& times) {
    if (!channel)
        return;
    for (const auto& k : channel->positions)
        times.push_back(k.seconds);
    for (const auto& k : channel->rotations)
        times.push_back(k.seconds);
    for (const auto& k : channel->scales)
        times.push_back(k.seconds);
}

// times ascending, each once.
void SortUnique(std::vector<double>& times) {
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
}

// How far merging b into a would move what hangs on b, at the most over
// the chosen clips' key times of the nodes between them (their ends too):
// b's transform relative to a's against the one at rest.
double MergeLoss(const ImportedScene& scene, const SourcePose& pose, const std::vector<int>& clips,
                 const std::vector<Affine>& bindWorld, NodeIndex a, NodeIndex b, double size) {
    const Affine atRest = Inverse(WithoutScale(bindWorld[static_cast<std::size_t>(a)])) *
                          WithoutScale(bindWorld[static_cast<std::size_t>(b)]);
    const std::vector<NodeIndex> path = PathBetween(scene, a, b);
    double loss = 0;
    for (int clip : clips) {
        std::vector<double> times = {0, scene.clips[static_cast<std::size_t>(clip)].durationSeconds};
        for (NodeIndex n : path)
            AddKeyTimes(pose.Channel(clip, n), times);
        SortUnique(times);
        for (double t : times) {
            const Affine relative =
                Inverse(WithoutScale(WorldOf(pose, clip, t, a))) * WithoutScale(WorldOf(pose, clip, t, b));
            loss = std::max(loss, Apart(relative, atRest, size));
        }
    }
    return loss;
}

// Whether the node's own keys turn or scale it in some clip: moving it aside
// then needs position keys on its circle.
bool Turns(const ImportedScene& scene, NodeIndex node) {
    for (const ImportedClip& clip : scene.clips)
        for (const ImportedChannel& channel : clip.channels)
            if (channel.node == node && (channel.rotations.size() > 1 || channel.scales.size() > 1))
                return true;
    return false;
}

// A node that carries a skinned mesh cannot move its frame: the skin's
// space would move with it.
bool CanMove(const ImportedScene& scene, NodeIndex node) {
    for (std::uint32_t m : scene.nodes[static_cast<std::size_t>(node)].meshes)
        if (m < scene.meshes.size() && !scene.meshes[m].skin.empty())
            return false;
    return true;
}

// An offset in the node's own frame that puts it clear of every other bone
// at time 0 (places, with the node of each in placeNodes): a short step
// towards one of the 26 cells around it (the axes first), growing until one
// is clear; false when the node's frame cannot be inverted or no step tried
// is clear.
bool ClearOffset(NodeIndex node, const Affine& world, const PointGrid& places, const std::vector<NodeIndex>& placeNodes,
                 Vec3d* offset) {
    if (!Usable(world) || !(std::fabs(Determinant(world)) > 0))
        return false;
    const Vec3d at = world.Translation();
    // A step a float still tells apart from where the node is.
    const double magnitude = std::max({std::fabs(at[0]), std::fabs(at[1]), std::fabs(at[2])});
    const double shortest = std::max(kShortestStep, 1e-5 * magnitude);
    // The axes first (+x, +y, +z, -x, -y, -z), then the diagonals.
    std::vector<Vec3d> directions;
    for (int axis = 0; axis < 6; ++axis) {
        Vec3d d{0, 0, 0};
        d[static_cast<std::size_t>(axis % 3)] = axis < 3 ? 1 : -1;
        directions.push_back(d);
    }
    for (int axes = 2; axes <= 3; ++axes)
        for (int x = -1; x <= 1; ++x)
            for (int y = -1; y <= 1; ++y)
                for (int z = -1; z <= 1; ++z)
                    if (std::abs(x) + std::abs(y) + std::abs(z) == axes) {
                        const double unit = std::sqrt(static_cast<double>(axes));
                        directions.push_back({x / unit, y / unit, z / unit});
                    }
    const Affine toNode = Inverse(world);
    for (double length = shortest; length < 1024 * shortest; length *= 1.5) {
        for (const Vec3d& direction : directions) {
            Vec3d place = at;
            for (std::size_t c = 0; c < 3; ++c)
                place[c] += direction[c] * length;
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

// The turn between two rotations, in radians.
double TurnBetween(const Quatd& a, const Quatd& b) {
    const double dot = std::fabs(a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z);
    return 2 * std::acos(std::min(1.0, dot));
}

// The position keys that carry a keyed node's frame moved by offset: at
// every key time of the channel, its translation then plus the offset as
// its rotation and scale carry it; between two keys that turn it far, more
// times, so that the chord of the circle stays within chord (worldOffset:
// the offset's length in the world). The largest chord left goes to
// *largestChord, the times added between keys to *added.
std::vector<ImportedVectorKey> CircleKeys(const SourcePose& pose, int clip, NodeIndex node, const Vec3d& offset,
                                          double worldOffset, double chord, double* largestChord,
                                          std::vector<double>* added) {
    const ImportedChannel& channel = *pose.Channel(clip, node);
    std::vector<double> times;
    AddKeyTimes(&channel, times);
    SortUnique(times);
    std::vector<double> all;
    for (std::size_t i = 0; i < times.size(); ++i) {
        all.push_back(times[i]);
        if (i + 1 == times.size() || channel.rotations.size() < 2)
            continue;
        const double turn = TurnBetween(RotationOf(WithoutScale(pose.Local(clip, node, times[i]))),
                                        RotationOf(WithoutScale(pose.Local(clip, node, times[i + 1]))));
        int pieces = 1;
        while (pieces < kMostPieces && worldOffset * (1 - std::cos(turn / (2 * pieces))) > chord)
            ++pieces;
        *largestChord = std::max(*largestChord, worldOffset * (1 - std::cos(turn / (2 * pieces))));
        // On the host's ticks, where the file keeps its keys: a key's value
        // then belongs to its time.
        for (int p = 1; p < pieces; ++p) {
            const double t =
                std::round((times[i] + (times[i + 1] - times[i]) * p / pieces) * TIME_TICKSPERSEC) / TIME_TICKSPERSEC;
            if (t > all.back() && t < times[i + 1]) {
                all.push_back(t);
                added->push_back(t);
            }
        }
    }
    std::vector<ImportedVectorKey> keys;
    for (double t : all) {
        const Vec3d at = Apply(pose.Local(clip, node, t), offset);
        ImportedVectorKey key;
        key.seconds = t;
        for (std::size_t c = 0; c < 3; ++c)
            key.value[c] = static_cast<float>(at[c]);
        keys.push_back(key);
    }
    return keys;
}

// The node's frame moved by offset (in the frame itself) with every other
// node and every vertex kept in place: its children, their position keys,
// its bind matrices and its own (unskinned) meshes take the opposite
// offset; its keys, if any, carry the offset as it turns. The times its
// circles add between keys go to (*added)[clip].
void MoveAside(ImportedScene& scene, NodeIndex node, const Vec3d& offset, double worldOffset, double chord,
               double* largestChord, std::vector<std::vector<double>>* added) {
    // The node's new position keys, from its channels as they are.
    std::vector<std::pair<std::size_t, std::vector<ImportedVectorKey>>> circles; // (clip, keys)
    {
        const SourcePose pose(scene);
        for (std::size_t c = 0; c < scene.clips.size(); ++c) {
            const ImportedChannel* channel = pose.Channel(static_cast<int>(c), node);
            if (channel && !(channel->positions.empty() && channel->rotations.empty() && channel->scales.empty()))
                circles.push_back({c, CircleKeys(pose, static_cast<int>(c), node, offset, worldOffset, chord,
                                                 largestChord, &(*added)[c])});
        }
    }
    for (auto& circle : circles) {
        for (ImportedChannel& channel : scene.clips[circle.first].channels)
            if (channel.node == node)
                channel.positions = circle.second;
    }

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
    // The node's own meshes, in its frame: a mesh other nodes show too is
    // copied first.
    for (std::uint32_t& m : scene.nodes[static_cast<std::size_t>(node)].meshes) {
        if (m >= scene.meshes.size())
            continue;
        std::size_t users = 0;
        for (const ImportedNode& other : scene.nodes)
            users += static_cast<std::size_t>(std::count(other.meshes.begin(), other.meshes.end(), m));
        if (users > 1) {
            scene.meshes.push_back(scene.meshes[m]);
            m = static_cast<std::uint32_t>(scene.meshes.size() - 1);
        }
        for (SourceVec3& p : scene.meshes[m].positions)
            for (std::size_t i = 0; i < 3; ++i)
                p[i] = static_cast<float>(p[i] + back[i]);
    }
}

// Whether every key of a list holds the same value as the node's own part
// (no list: the own part): that part never changes.
bool SameRotations(const std::vector<ImportedRotationKey>& keys, const Quatd& own) {
    for (const ImportedRotationKey& key : keys) {
        const Quatd q = Normalized({key.wxyz[0], key.wxyz[1], key.wxyz[2], key.wxyz[3]});
        if (TurnBetween(q, own) > 1e-6)
            return false;
    }
    return true;
}

bool SameVectors(const std::vector<ImportedVectorKey>& keys, const Vec3d& own, double tolerance) {
    for (const ImportedVectorKey& key : keys)
        if (Distance({key.value[0], key.value[1], key.value[2]}, own) > tolerance)
            return false;
    return true;
}

// Whether a node's rotation (or translation, or scale) is the same in every
// clip and at every time.
struct StillParts {
    bool rotation = true, translation = true, scale = true;
};

StillParts StillPartsOf(const ImportedScene& scene, NodeIndex node, double size) {
    Vec3d t{}, scale{};
    Quatd r;
    DecomposeTRS(AffineFromRows(&scene.nodes[static_cast<std::size_t>(node)].nodeToParent.m[0][0]), &t, &r, &scale);
    StillParts still;
    for (const ImportedClip& clip : scene.clips)
        for (const ImportedChannel& channel : clip.channels)
            if (channel.node == node) {
                still.rotation = still.rotation && SameRotations(channel.rotations, r);
                still.translation = still.translation && SameVectors(channel.positions, t, 1e-9 * size);
                still.scale = still.scale && SameVectors(channel.scales, scale, 1e-9);
            }
    still.scale = still.scale && Distance(scale, {1, 1, 1}) < 1e-9;
    return still;
}

// A node fuses into its only child when it carries nothing of its own (no
// mesh, no skin names it, no camera or light, not the scene's root) and
// sits where the child does: the child's transform becomes the product of
// the two, keyed at the times of both. That product plays between keys as
// the two do when the node neither scales nor turns, or when the child
// neither turns nor leaves the node's place: only then.
bool Fusable(const ImportedScene& scene, const std::vector<bool>& skinNamed, const std::vector<Affine>& worldAtZero,
             NodeIndex node, NodeIndex child, double size) {
    const ImportedNode& upper = scene.nodes[static_cast<std::size_t>(node)];
    if (node <= 0 || !upper.meshes.empty() || skinNamed[static_cast<std::size_t>(node)] || upper.cameraOrLight)
        return false;
    if (Distance(worldAtZero[static_cast<std::size_t>(node)].Translation(),
                 worldAtZero[static_cast<std::size_t>(child)].Translation()) >= kMergeDistance)
        return false;
    const StillParts above = StillPartsOf(scene, node, size), below = StillPartsOf(scene, child, size);
    if (!above.scale)
        return false;
    if (above.rotation)
        return true;
    Vec3d t{}, scale{};
    Quatd r;
    DecomposeTRS(AffineFromRows(&scene.nodes[static_cast<std::size_t>(child)].nodeToParent.m[0][0]), &t, &r, &scale);
    return below.rotation && below.translation && Distance(t, {0, 0, 0}) < 1e-9 * size;
}

// The child's own transform and keys become the node's times its own; the
// node keeps no keys and no child, so it is no bone any more.
void Fuse(ImportedScene& scene, NodeIndex node, NodeIndex child) {
    std::vector<std::pair<std::size_t, ImportedChannel>> fused; // (clip, the child's new channel)
    {
        const SourcePose pose(scene);
        for (std::size_t c = 0; c < scene.clips.size(); ++c) {
            const ImportedChannel* above = pose.Channel(static_cast<int>(c), node);
            const ImportedChannel* below = pose.Channel(static_cast<int>(c), child);
            if (!above && !below)
                continue;
            std::vector<double> times;
            AddKeyTimes(above, times);
            AddKeyTimes(below, times);
            SortUnique(times);
            ImportedChannel channel;
            channel.node = child;
            const bool scales = below && !below->scales.empty();
            for (double t : times) {
                Vec3d at{}, scale{};
                Quatd turn;
                DecomposeTRS(pose.Local(static_cast<int>(c), node, t) * pose.Local(static_cast<int>(c), child, t), &at,
                             &turn, &scale);
                channel.positions.push_back(
                    {t, {static_cast<float>(at[0]), static_cast<float>(at[1]), static_cast<float>(at[2])}});
                channel.rotations.push_back({t,
                                             {static_cast<float>(turn.w), static_cast<float>(turn.x),
                                              static_cast<float>(turn.y), static_cast<float>(turn.z)}});
                if (scales)
                    channel.scales.push_back(
                        {t,
                         {static_cast<float>(scale[0]), static_cast<float>(scale[1]), static_cast<float>(scale[2])}});
            }
            fused.push_back({c, std::move(channel)});
        }
    }
    for (ImportedClip& clip : scene.clips)
        clip.channels.erase(std::remove_if(clip.channels.begin(), clip.channels.end(),
                                           [&](const ImportedChannel& k) { return k.node == node || k.node == child; }),
                            clip.channels.end());
    for (auto& entry : fused)
        scene.clips[entry.first].channels.push_back(std::move(entry.second));
    ImportedNode& below = scene.nodes[static_cast<std::size_t>(child)];
    const ImportedNode& above = scene.nodes[static_cast<std::size_t>(node)];
    AffineToRows(AffineFromRows(&above.nodeToParent.m[0][0]) * AffineFromRows(&below.nodeToParent.m[0][0]),
                 &below.nodeToParent.m[0][0]);
    below.parent = above.parent;
}

// Fuses every such node whose merge with its child would lose something;
// returns how many.
std::size_t FuseEmptyNodes(ImportedScene& scene, const std::vector<int>& clips, const std::vector<bool>& skinNamed,
                           double size) {
    std::size_t fusedCount = 0;
    const int firstClip = clips.empty() ? -1 : clips.front();
    const std::size_t n = scene.nodes.size();
    std::vector<std::size_t> children(n, 0);
    std::vector<NodeIndex> onlyChild(n, -1);
    for (std::size_t m = 0; m < n; ++m) {
        const NodeIndex parent = scene.nodes[m].parent;
        if (parent >= 0 && static_cast<std::size_t>(parent) < m) {
            ++children[static_cast<std::size_t>(parent)];
            onlyChild[static_cast<std::size_t>(parent)] = static_cast<NodeIndex>(m);
        }
    }
    // A fusion keeps every node's world and bind where it was; only the
    // channels change, and with them the pose.
    std::unique_ptr<SourcePose> pose = std::make_unique<SourcePose>(scene);
    const std::vector<Affine> worldAtZero = pose->World(firstClip, 0);
    const std::vector<Affine> bindWorld = FindBindPose(scene).world;
    for (std::size_t node = 1; node < n; ++node) {
        if (children[node] != 1)
            continue;
        const NodeIndex child = onlyChild[node];
        if (!Fusable(scene, skinNamed, worldAtZero, static_cast<NodeIndex>(node), child, size))
            continue;
        if (!skinNamed[static_cast<std::size_t>(child)] &&
            MergeLoss(scene, *pose, clips, bindWorld, static_cast<NodeIndex>(node), child, size) <= kMotionShare * size)
            continue;
        Fuse(scene, static_cast<NodeIndex>(node), child);
        pose = std::make_unique<SourcePose>(scene);
        ++fusedCount;
    }
    return fusedCount;
}

// A reader that plays a turn between two keys otherwise than the source's
// slerp (Irrlicht 1.8 blends rotations less than about 36 degrees apart
// linearly, unnormalised) still shows each key as it is. So the times the
// circles add between keys become keys of every channel of the clip that
// turns there, each on the source's own arc, which leaves the source's
// motion as it was: at every key time of the file every bone is keyed, and
// every reader shows the source's pose there.
void KeyTurnsAt(ImportedScene& scene, std::vector<std::vector<double>>& added) {
    for (std::size_t c = 0; c < scene.clips.size(); ++c) {
        std::vector<double>& times = added[c];
        if (times.empty())
            continue;
        SortUnique(times);
        for (ImportedChannel& channel : scene.clips[c].channels) {
            std::vector<ImportedRotationKey>& keys = channel.rotations;
            if (keys.size() < 2)
                continue;
            std::vector<ImportedRotationKey> keyed;
            std::size_t next = 0; // the first key after the times so far
            for (double t : times) {
                while (next < keys.size() && !(keys[next].seconds > t))
                    keyed.push_back(keys[next++]);
                if (next == 0 || next == keys.size() || keyed.back().seconds == t)
                    continue; // outside the keys, or keyed already
                const ImportedRotationKey& before = keys[next - 1];
                const ImportedRotationKey& after = keys[next];
                const Quatd a = Normalized({before.wxyz[0], before.wxyz[1], before.wxyz[2], before.wxyz[3]});
                const Quatd b = Normalized({after.wxyz[0], after.wxyz[1], after.wxyz[2], after.wxyz[3]});
                if (!(TurnBetween(a, b) > 1e-9) || !(after.seconds > before.seconds))
                    continue;
                const Quatd q = Slerp(a, b, (t - before.seconds) / (after.seconds - before.seconds));
                ImportedRotationKey key;
                key.seconds = t;
                key.wxyz = {static_cast<float>(q.w), static_cast<float>(q.x), static_cast<float>(q.y),
                            static_cast<float>(q.z)};
                keyed.push_back(key);
            }
            keyed.insert(keyed.end(), keys.begin() + static_cast<long>(next), keys.end());
            keys = std::move(keyed);
        }
    }
}

std::string Number(const char* format, double value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// A length in two significant digits, rounded up (it says how far at most).
std::string RoundedUp(double length) {
    if (!(length > 0) || !std::isfinite(length))
        return Number("%g", length);
    const double unit = std::pow(10.0, std::floor(std::log10(length)) - 1);
    // A length that is two digits already, but for float rounding, stays.
    return Number("%g", std::ceil(length / unit * (1 - 1e-6)) * unit);
}

// The share of the model's size as a percentage, in few digits.
std::string Percent(double length, double size) {
    const double percent = size > 0 ? 100 * length / size : 0;
    if (!std::isfinite(percent))
        return "an unknown share";
    if (percent < 1e-4)
        return "less than 0.0001%";
    return Number(percent < 10 ? "%.2g" : "%.0f", percent) + "%";
}

// One round: each bone merged with a loss of motion moved aside, by the
// first of the two that may move to a free place near. True when any moved.
bool SeparationRound(ImportedScene& scene, const std::vector<int>& clips, const std::vector<bool>& skinNamed,
                     double size, std::vector<bool>& hopeless, std::vector<std::vector<double>>& added,
                     BoneSeparation& outcome) {
    const int firstClip = clips.empty() ? -1 : clips.front();
    const double chord = kChordShare * size;
    const SourcePose pose(scene);
    const std::vector<Affine> worldAtZero = pose.World(firstClip, 0);
    const std::vector<Affine> bindWorld = FindBindPose(scene).world;
    const BoneChoice choice = ChooseBones(scene, worldAtZero);
    PointGrid places(kClearance);
    std::vector<NodeIndex> placeNodes;
    for (std::size_t node = 0; node < scene.nodes.size(); ++node) {
        if (choice.nodes[node].bone) {
            places.Add(worldAtZero[node].Translation());
            placeNodes.push_back(static_cast<NodeIndex>(node));
        }
    }
    std::vector<bool> moved(scene.nodes.size(), false);
    bool any = false;
    for (std::size_t node = 0; node < scene.nodes.size(); ++node) {
        const NodeIndex joint = choice.nodes[node].standIn;
        const NodeIndex self = static_cast<NodeIndex>(node);
        if (joint < 0 || hopeless[node] || moved[node] || moved[static_cast<std::size_t>(joint)])
            continue;
        if (!skinNamed[node] && MergeLoss(scene, pose, clips, bindWorld, joint, self, size) <= kMotionShare * size)
            continue;
        // The one that needs no keys of its own to step aside goes first;
        // the merged one before its stand-in, whose place others share.
        std::vector<NodeIndex> candidates;
        for (bool turning : {false, true})
            for (NodeIndex c : {self, joint})
                if (Turns(scene, c) == turning && CanMove(scene, c))
                    candidates.push_back(c);
        bool done = false;
        for (NodeIndex c : candidates) {
            const Affine& world = worldAtZero[static_cast<std::size_t>(c)];
            Vec3d offset{};
            if (!ClearOffset(c, world, places, placeNodes, &offset))
                continue;
            const Vec3d place = Apply(world, offset);
            const double length = Distance(place, world.Translation());
            MoveAside(scene, c, offset, length, chord, &outcome.largestChord, &added);
            places.Add(place);
            placeNodes.push_back(c);
            moved[static_cast<std::size_t>(c)] = true;
            ++outcome.moved;
            outcome.largestOffset = std::max(outcome.largestOffset, length);
            done = any = true;
            break;
        }
        if (!done)
            hopeless[node] = true;
    }
    return any;
}

// What is merged still, and what that loses: one note a bone.
std::vector<std::string> StillMerged(const ImportedScene& scene, const std::vector<int>& clips,
                                     const std::vector<bool>& skinNamed, double size) {
    const int firstClip = clips.empty() ? -1 : clips.front();
    const SourcePose pose(scene);
    const std::vector<Affine> bindWorld = FindBindPose(scene).world;
    const BoneChoice choice = ChooseBones(scene, pose.World(firstClip, 0));
    std::vector<std::string> notes;
    for (std::size_t node = 0; node < scene.nodes.size(); ++node) {
        const NodeIndex joint = choice.nodes[node].standIn;
        if (joint < 0)
            continue;
        const double loss = MergeLoss(scene, pose, clips, bindWorld, joint, static_cast<NodeIndex>(node), size);
        if (!skinNamed[node] && loss <= kMotionShare * size)
            continue;
        notes.push_back("bone '" + scene.nodes[node].name + "' shares a place with bone '" +
                        scene.nodes[static_cast<std::size_t>(joint)].name +
                        "' at time 0 and neither can be set aside (both carry skinned meshes, or no place "
                        "near is free); the file makes one joint of the two, and what hangs on '" +
                        scene.nodes[node].name + "' is off by up to " + Percent(loss, size) +
                        " of the model's size; move one of them in the source to keep both");
    }
    return notes;
}

} // namespace

BoneSeparation SeparateMergingBones(ImportedScene& scene, const std::vector<int>& clips) {
    BoneSeparation outcome;
    const std::vector<bool> skinNamed = SkinNamedNodes(scene);
    {
        const SourcePose pose(scene);
        const BoneChoice choice = ChooseBones(scene, pose.World(clips.empty() ? -1 : clips.front(), 0));
        outcome.modelSize = PoseMeshes(scene, choice, FindBindPose(scene).world).modelSize;
    }
    const double size = std::max(outcome.modelSize, 1e-12);
    outcome.fused = FuseEmptyNodes(scene, clips, skinNamed, size);
    std::vector<bool> hopeless(scene.nodes.size(), false);      // merged, and neither of the two can move
    std::vector<std::vector<double>> added(scene.clips.size()); // per clip, the times circles add between keys
    // A bone moved aside can free a third one that sat on the same place,
    // and a stand-in moved aside leaves the others on its place to sort out
    // among themselves: rounds see to those.
    for (int round = 0; round < 64; ++round)
        if (!SeparationRound(scene, clips, skinNamed, size, hopeless, added, outcome))
            break;
    KeyTurnsAt(scene, added);
    outcome.merged = StillMerged(scene, clips, skinNamed, size);
    return outcome;
}

std::vector<std::string> SeparationNotes(const BoneSeparation& separation) {
    std::vector<std::string> notes;
    if (separation.fused > 0)
        notes.push_back(std::to_string(separation.fused) +
                        (separation.fused == 1 ? " node that carries nothing of its own sits where its only child "
                                                 "does; it became one joint with the child"
                                               : " nodes that carry nothing of their own sit where their only "
                                                 "children do; each became one joint with its child") +
                        ", named after the child, which plays both motions");
    if (separation.moved > 0)
        notes.push_back(std::to_string(separation.moved) +
                        (separation.moved == 1 ? " bone shares a place with another bone at time 0; it was set "
                                               : " bones share a place with others at time 0; each was set at most ") +
                        RoundedUp(separation.largestOffset) +
                        " aside, its children and vertices kept where they are (between keys off by " +
                        (separation.largestChord < 1e-6 * separation.modelSize ? "" : "at most ") +
                        Percent(separation.largestChord, separation.modelSize) +
                        " of the model's size), so that every bone keeps a joint and motion of its own");
    // A few bones by name say enough; the rest in one line.
    const std::size_t named = std::min<std::size_t>(separation.merged.size(), 3);
    notes.insert(notes.end(), separation.merged.begin(), separation.merged.begin() + static_cast<long>(named));
    if (separation.merged.size() > named)
        notes.push_back(std::to_string(separation.merged.size() - named) +
                        " more bones share a place with another bone at time 0 and are merged likewise");
    return notes;
}
