// Planned bones, keys and skins into the in-memory host.
#include "import/hosting/skeleton_transfer.h"

#include <cassert>
#include <cmath>
#include <limits>
#include <map>

#include "import/hosting/frame_change.h"

namespace {

// The source's column-vector transform as the host's row-vector Matrix3:
// the images of the axes become rows, the translation the fourth row.
Matrix3 HostMatrix(const Affine& a) {
    Matrix3 m(TRUE);
    for (int i = 0; i < 3; ++i)
        m.SetRow(i,
                 Point3(static_cast<float>(a.m[0][i]), static_cast<float>(a.m[1][i]), static_cast<float>(a.m[2][i])));
    const Vec3d t = a.Translation();
    m.SetTrans(Point3(static_cast<float>(t[0]), static_cast<float>(t[1]), static_cast<float>(t[2])));
    return m;
}

Point3 HostPoint(const Vec3d& p) {
    return Point3(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));
}

} // namespace

TimeValue HostTicks(double seconds) {
    const double ticks = std::round(seconds * TIME_TICKSPERSEC);
    if (!(ticks > std::numeric_limits<TimeValue>::min()))
        return std::numeric_limits<TimeValue>::min();
    if (!(ticks < std::numeric_limits<TimeValue>::max()))
        return std::numeric_limits<TimeValue>::max();
    return static_cast<TimeValue>(ticks);
}

void SetTimeline(MemScene& scene, const SkeletonPlan& plan, int framesPerSecond) {
    assert(framesPerSecond > 0 && TIME_TICKSPERSEC % framesPerSecond == 0);
    const int ticksPerFrame = TIME_TICKSPERSEC / framesPerSecond;
    const long long end = static_cast<long long>(plan.lastFrame) * ticksPerFrame;
    scene.SetTime(ticksPerFrame, framesPerSecond, plan.clips.empty() ? 0 : kRestTick,
                  end > std::numeric_limits<TimeValue>::max() ? std::numeric_limits<TimeValue>::max()
                                                              : static_cast<TimeValue>(end));
}

MemNode& AddBoneNode(MemScene& scene, const PlannedBone& bone, const std::string& name, MemNode* parent) {
    // A top bone carries the frame change; below it, transforms relative to
    // a parent are the same numbers in either frame.
    const bool top = bone.parent < 0;
    const Matrix3 toFrame = top ? SourceToHostNodeTM(SourceMatrix{}) : Matrix3(TRUE);
    MemNode& node = scene.AddNode(name, parent);
    node.SetObject(scene.MakeOldBone()).SetRelativeToParent(!top).SetNodeTM(HostMatrix(bone.restLocal) * toFrame);
    auto rotationKey = [&](TimeValue t, const Quatd& q) {
        Matrix3 rotation = HostMatrix(RotationMatrix(q)) * toFrame;
        rotation.SetTrans(Point3(0, 0, 0));
        node.SetRotationKey(t, Quat(rotation));
    };
    // A keyed part holds the rest at kRestTick, where the exporter reads the
    // rest, and the clip's pose from time 0 on.
    if (!bone.rotations.empty())
        rotationKey(kRestTick, RotationOf(bone.restLocal));
    if (!bone.positions.empty())
        node.SetPositionKey(kRestTick, HostPoint(bone.restLocal.Translation()) * toFrame);
    for (const PlannedRotationKey& key : bone.rotations)
        rotationKey(HostTicks(key.seconds), key.rotation);
    for (const PlannedPositionKey& key : bone.positions)
        node.SetPositionKey(HostTicks(key.seconds), HostPoint(key.position) * toFrame);
    // Irrlicht turns a joint that has position keys and no rotation keys
    // (by a rotation of its own making): such a bone holds its rest
    // rotation in keys at its move times.
    const bool movesOnly = bone.rotations.empty() && !bone.positions.empty();
    if (movesOnly) {
        rotationKey(kRestTick, RotationOf(bone.restLocal));
        for (const PlannedPositionKey& key : bone.positions)
            rotationKey(HostTicks(key.seconds), RotationOf(bone.restLocal));
    }
    // A keyed rotation or position without keys of the other kind takes
    // the other from the node's rest transform (MemKeyedTransform), which
    // for a top bone already holds the frame change.

    if (!bone.rotationKeyTimes.empty() || !bone.positionKeyTimes.empty()) {
        MemTMController* controller = scene.MakeTMController();
        for (double seconds : movesOnly ? bone.positionKeyTimes : bone.rotationKeyTimes)
            controller->AddRotationKeyTimes({HostTicks(seconds)});
        for (double seconds : bone.positionKeyTimes)
            controller->AddPositionKeyTimes({HostTicks(seconds)});
        node.SetTMController(controller);
    }
    return node;
}

void AddSkin(MemScene& scene, MemNode& meshNode, const PlannedMesh& mesh,
             const std::vector<std::uint32_t>& sourceVertex, const std::vector<MemNode*>& boneNodes) {
    MemSkin* skin = scene.MakeSkin();
    std::map<std::int32_t, int> skinBone; // plan bone to the modifier's bone index
    auto indexOf = [&](std::int32_t bone) {
        auto found = skinBone.find(bone);
        if (found != skinBone.end())
            return found->second;
        const int index = skin->AddBone(boneNodes[static_cast<std::size_t>(bone)]);
        skinBone.emplace(bone, index);
        return index;
    };
    MemSkinContext& context = skin->Context(&meshNode);
    for (std::uint32_t source : sourceVertex) {
        std::vector<MemSkinAssignment> assignments;
        if (mesh.rigidBone >= 0) {
            assignments.push_back({indexOf(mesh.rigidBone), 1.0f});
        } else if (source < mesh.weights.size()) {
            for (const PlannedWeight& w : mesh.weights[source])
                assignments.push_back({indexOf(w.bone), w.weight});
        }
        context.AddPoint(std::move(assignments));
    }
    meshNode.AddModifier(skin);
}
