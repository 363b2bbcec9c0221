/*
 * Poses the joints of a parsed MilkShape file at a given time. Worlds does the work for both
 * public pose functions: for each joint it combines the rest transform with the keys that
 * KeyRotation and KeyPosition interpolate through Bracket, then multiplies by the parent's world
 * transform, found by name through JointIndex. FileKeySeconds gathers the times at which the keys
 * stand.
 */
#include "support/ms3d_joint_pose.h"

#include <algorithm>
#include <functional>

namespace {

// Angles are in radians. The rightmost factor acts first, so the turn about X comes before Y and
// Z.
Eigen::Quaterniond EulerXYZ(const std::array<float, 3>& a) {
    return Eigen::AngleAxisd(a[2], Eigen::Vector3d::UnitZ()) * Eigen::AngleAxisd(a[1], Eigen::Vector3d::UnitY()) *
           Eigen::AngleAxisd(a[0], Eigen::Vector3d::UnitX());
}

Eigen::Vector3d Vec(const std::array<float, 3>& v) { return Eigen::Vector3d(v[0], v[1], v[2]); }

// The key at or before seconds and the fraction towards the next.
std::size_t Bracket(const std::vector<FileKey>& keys, double seconds, double* fraction) {
    *fraction = 0;
    // Needs at least one key, which both callers check, and keys in ascending time.
    if (seconds <= keys.front().time)
        return 0;
    if (seconds >= keys.back().time)
        return keys.size() - 1;
    std::size_t k = 0;
    // Of keys with equal times the last is taken. Keys at 0, 1 and 3 seconds asked for 2 give k =
    // 1 and a fraction of (2 - 1) / 2 = 0.5.
    while (k + 1 < keys.size() && keys[k + 1].time <= seconds)
        ++k;
    const double span = keys[k + 1].time - keys[k].time;
    *fraction = span > 0 ? (seconds - keys[k].time) / span : 0;
    return k;
}

Eigen::Quaterniond KeyRotation(const std::vector<FileKey>& keys, double seconds) {
    if (keys.empty())
        return Eigen::Quaterniond::Identity();
    double u = 0;
    const std::size_t k = Bracket(keys, seconds, &u);
    // At the last key there is no k + 1 to read; Bracket reports a fraction of 0 there.
    if (u == 0)
        return EulerXYZ(keys[k].value);
    return EulerXYZ(keys[k].value).slerp(u, EulerXYZ(keys[k + 1].value)); // Eigen's slerp takes the shorter arc
}

Eigen::Vector3d KeyPosition(const std::vector<FileKey>& keys, double seconds) {
    if (keys.empty())
        return Eigen::Vector3d::Zero();
    double u = 0;
    const std::size_t k = Bracket(keys, seconds, &u);
    if (u == 0)
        return Vec(keys[k].value);
    return Vec(keys[k].value) * (1 - u) + Vec(keys[k + 1].value) * u;
}

} // namespace

// Of joints with the same name the first is found.
int JointIndex(const Ms3dFile& file, const std::string& name) {
    for (std::size_t j = 0; j < file.joints.size(); ++j) {
        if (FieldText(file.joints[j].name) == name)
            return static_cast<int>(j);
    }
    return -1;
}

namespace {

std::vector<Eigen::Affine3d> Worlds(const Ms3dFile& file, double seconds, KeyConvention convention, bool keyed) {
    const std::size_t n = file.joints.size();
    std::vector<Eigen::Affine3d> world(n, Eigen::Affine3d::Identity());
    std::vector<int> state(n, 0); // 0 not done, 1 in progress, 2 done
    // Resolves the parent before the joint, so joints may stand in the file in any order, and a
    // finished joint is not computed again.
    std::function<void(std::size_t)> resolve = [&](std::size_t j) {
        if (state[j] != 0)
            return;
        // Marked before going up to the parent; without it a loop of parents would recurse without
        // end.
        state[j] = 1;
        const FileJoint& joint = file.joints[j];
        const Eigen::Quaterniond restRotation = EulerXYZ(joint.rotation);
        const Eigen::Quaterniond keyRotation =
            keyed ? KeyRotation(joint.rotationKeys, seconds) : Eigen::Quaterniond::Identity();
        const Eigen::Vector3d keyPosition = keyed ? KeyPosition(joint.positionKeys, seconds) : Eigen::Vector3d::Zero();
        Eigen::Affine3d local = Eigen::Affine3d::Identity();
        local.linear() = (restRotation * keyRotation).toRotationMatrix();
        // With a rest turn of 90 degrees about Z, a rest position (0,5,0) and a key position
        // (1,0,0), RestThenKey gives (0,6,0) and the other way gives (1,5,0).
        local.translation() = convention == KeyConvention::RestThenKey
                                  ? Eigen::Vector3d(restRotation * keyPosition + Vec(joint.position))
                                  : Eigen::Vector3d(Vec(joint.position) + keyPosition);
        const int parent = JointIndex(file, FieldText(joint.parentName));
        // A parent still in progress is a loop: that joint is taken as a root.
        if (parent >= 0 && state[static_cast<std::size_t>(parent)] != 1) {
            resolve(static_cast<std::size_t>(parent));
            world[j] = world[static_cast<std::size_t>(parent)] * local;
        } else {
            world[j] = local;
        }
        state[j] = 2;
    };
    for (std::size_t j = 0; j < n; ++j)
        resolve(j);
    return world;
}

} // namespace

std::vector<Eigen::Affine3d> JointWorlds(const Ms3dFile& file, double seconds, KeyConvention convention) {
    return Worlds(file, seconds, convention, true);
}

std::vector<Eigen::Affine3d> JointRestWorlds(const Ms3dFile& file) {
    // Unkeyed, the key transform is the identity, so the time and the convention passed make no
    // difference.
    return Worlds(file, 0, KeyConvention::RestThenKey, false);
}

std::vector<double> FileKeySeconds(const Ms3dFile& file) {
    std::vector<double> times;
    for (const FileJoint& joint : file.joints) {
        for (const FileKey& key : joint.rotationKeys)
            times.push_back(key.time);
        for (const FileKey& key : joint.positionKeys)
            times.push_back(key.time);
    }
    std::sort(times.begin(), times.end());
    // unique drops only neighbours that are equal, so the sort has to come first.
    times.erase(std::unique(times.begin(), times.end()), times.end());
    return times;
}
