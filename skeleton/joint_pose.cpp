// Joint poses: a joint's transform relative to its parent (its rest pose at
// the start of the animation range) and its keys, each relative to that rest
// pose. Transforms are unscaled and row-vector (p * M); a product A * B
// carries a point by A first.
#include "skeleton/joint_pose.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <limits>
#include <vector>

#include "host/decomp.h"

namespace {

// Euler XYZ angles (radians, each in (-2 pi, 2 pi)) of the rotation that
// carries the transform, ignoring its translation and any stretch.
Point3 EulerAngles(const Matrix3& tm) {
    AffineParts parts;
    decomp_affine(tm, &parts);
    float angles[3];
    QuatToEuler(parts.q, angles);
    return Point3(WrapAngle(angles[0]), WrapAngle(angles[1]), WrapAngle(angles[2]));
}

// A key's time truncated toward zero to whole ticks. Key times come from
// ticks; the clamp only keeps the largest ones (whose float rounds up to
// 2^31) inside the tick range.
TimeValue KeyTicks(float time) {
    if (time >= 2147483648.0f)
        return std::numeric_limits<TimeValue>::max();
    if (time < -2147483648.0f)
        return std::numeric_limits<TimeValue>::min();
    return static_cast<TimeValue>(time);
}

} // namespace

float WrapAngle(float a) {
    const float twoPi = 6.2831855f; // 0x40c90fdb
    if (!std::isfinite(a))
        return 0.0f;
    while (a >= twoPi) {
        const float next = a - twoPi;
        if (next == a)
            return 0.0f; // a turn is below the float's spacing here
        a = next;
    }
    while (a <= -twoPi) {
        const float next = a + twoPi;
        if (next == a)
            return 0.0f;
        a = next;
    }
    return a;
}

// nodeToWorld without scale, then from the host's Z-up frame to the file's Y-up frame.
Matrix3 JointToWorld(const ExportJoint& joint, TimeValue t, const Matrix3& axisConversion) {
    assert(joint.node);
    Matrix3 nodeToWorld = joint.node->GetNodeTM(t, nullptr);
    nodeToWorld.NoScale();
    return nodeToWorld * axisConversion;
}

Matrix3 ParentToWorld(const ExportJoint& joint, TimeValue t, const Matrix3& axisConversion) {
    if (!joint.parentNode)
        return Matrix3(TRUE);
    Matrix3 parentToWorld = joint.parentNode->GetNodeTM(t, nullptr);
    parentToWorld.NoScale();
    return parentToWorld * axisConversion;
}

namespace {

// The joint's transform relative to its parent joint at t. For a joint with
// a parent the two frame changes cancel; for a root it is its world
// transform in the file's frame.
Matrix3 LocalToParent(const ExportJoint& joint, TimeValue t, const Matrix3& axisConversion) {
    return JointToWorld(joint, t, axisConversion) * Inverse(ParentToWorld(joint, t, axisConversion));
}

// Key transforms (localAtTime = keyToRest * localAtRest) of one joint at
// every distinct key time other than the rest time, in time order: the host
// is asked for the rest pose once, and only when some key needs it, and once
// per distinct key time, so a rotation and a position key at one time share
// their key transform.
class KeyTransforms {
public:
    KeyTransforms(const ExportJoint& joint, const KeyTimes& keyTimes, TimeValue restTime,
                  const Matrix3& axisConversion) {
        // Each list is usually in time order already: sort only what is not,
        // then merge the two.
        std::size_t rotationEnd = 0;
        for (const std::vector<float>* list : {&keyTimes.rotation, &keyTimes.position}) {
            const std::size_t begin = times.size();
            for (float time : *list)
                if (KeyTicks(time) != restTime)
                    times.push_back(KeyTicks(time));
            if (!std::is_sorted(times.begin() + begin, times.end()))
                std::sort(times.begin() + begin, times.end());
            if (list == &keyTimes.rotation)
                rotationEnd = times.size();
        }
        std::inplace_merge(times.begin(), times.begin() + rotationEnd, times.end());
        times.erase(std::unique(times.begin(), times.end()), times.end());
        if (times.empty())
            return;
        const Matrix3 restInverse = Inverse(LocalToParent(joint, restTime, axisConversion));
        keyToRest.reserve(times.size());
        for (TimeValue t : times)
            keyToRest.push_back(LocalToParent(joint, t, axisConversion) * restInverse);
    }

    // t is one of the key times the transforms were made for. Keys are
    // usually asked for in time order: the one after the last found is
    // tried before a search.
    const Matrix3& At(TimeValue t) {
        std::size_t i = next;
        if (i >= times.size() || times[i] != t)
            i = static_cast<std::size_t>(std::lower_bound(times.begin(), times.end(), t) - times.begin());
        assert(i < times.size() && times[i] == t);
        next = i + 1;
        return keyToRest[i];
    }

private:
    std::size_t next = 0;           // where At looks first
    std::vector<TimeValue> times;   // ascending, unique
    std::vector<Matrix3> keyToRest; // parallel to times
};

} // namespace

void LocalPose(const ExportJoint& joint, TimeValue t, const Matrix3& axisConversion, Point3* rotationOut,
               Point3* positionOut) {
    const Matrix3 localToParent = LocalToParent(joint, t, axisConversion);
    if (rotationOut)
        *rotationOut = EulerAngles(localToParent);
    if (positionOut)
        *positionOut = localToParent.GetTrans();
}

// The key transform goes before the rest local transform:
// localAtTime = keyToRest * localAtRest. Its translation is that product's
// row, not the difference of the two translations.
void KeyPose(const ExportJoint& joint, TimeValue t0, TimeValue t, const Matrix3& axisConversion, Point3* rotationOut,
             Point3* positionOut) {
    const Matrix3 localAtRest = LocalToParent(joint, t0, axisConversion);
    const Matrix3 localAtTime = LocalToParent(joint, t, axisConversion);
    const Matrix3 keyToRest = localAtTime * Inverse(localAtRest);
    if (rotationOut)
        *rotationOut = EulerAngles(keyToRest);
    if (positionOut)
        *positionOut = keyToRest.GetTrans();
}

// Keys relative to the rest pose, with the values KeyPose gives; times from
// ticks to seconds from scene time 0 (not from the rest time).
void EvaluateKeys(ExportJoint& joint, const KeyTimes& times, const KeyTiming& timing, const Matrix3& axisConversion) {
    const float ticksPerFrame = static_cast<float>(timing.ticksPerFrame);
    KeyTransforms keyTransforms(joint, times, timing.restTime, axisConversion);

    for (int kind = 0; kind < 2; ++kind) {
        const bool rotation = kind == 0;
        const std::vector<float>& ticks = rotation ? times.rotation : times.position;
        std::vector<JointKey>& keys = rotation ? joint.rotationKeys : joint.positionKeys;
        keys.clear();
        keys.reserve(ticks.size());
        for (float tick : ticks) {
            const TimeValue keyTime = KeyTicks(tick);
            Point3 value(0, 0, 0);
            // A key at rest time is the rest pose itself; the host is not asked.
            if (keyTime != timing.restTime) {
                const Matrix3& keyToRest = keyTransforms.At(keyTime);
                value = rotation ? EulerAngles(keyToRest) : keyToRest.GetTrans();
            }
            JointKey& key = keys.emplace_back();
            key.time = tick / ticksPerFrame / timing.framesPerSecond;
            key.value[0] = value.x;
            key.value[1] = value.y;
            key.value[2] = value.z;
        }
    }
}
