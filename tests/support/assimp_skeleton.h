// What Assimp reads of a file's skeleton, beyond the summary of
// assimp_oracle.h: which joint weighs each triangle corner, where a joint
// stands in the file's frame at rest or at a key time, and a joint's keys.
//
// Assimp builds each joint's local transform from the file's rest rotation
// (Euler XYZ) and rest position; a rotation key becomes rest rotation times
// key rotation, and a position key rest position plus key position (not
// turned by the rest rotation). A joint with rotation keys only gets one
// position key, at its rest position. Key times are in frames (seconds times
// the file's frames per second).
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

// Per mesh, per triangle corner in face order: the bones that weigh the
// corner's vertex, as "name" for a weight of 1 and "name@weight" otherwise,
// joined by '+'; "" for none. Empty when Assimp refuses the file.
std::vector<std::vector<std::string>> AssimpCornerBones(const std::string& path);

// A joint's frame in the file's space: where its origin lies and where its
// local x, y and z axes point.
struct AssimpJointFrame {
    bool found = false;
    std::array<float, 3> origin{};
    std::array<std::array<float, 3>, 3> axes{};
};

// The node named name through its chain of parents: at rest, or with the
// joints that have keys placed by their keys at time (frames). A channel
// with several keys must have one exactly at that time; one key serves for
// every time.
AssimpJointFrame AssimpRestFrame(const std::string& path, const std::string& name);
AssimpJointFrame AssimpAnimatedFrame(const std::string& path, const std::string& name, double time);

// The channel of one joint.
struct AssimpJointKeys {
    bool found = false;
    double ticksPerSecond = 0;
    double duration = 0;
    std::vector<std::pair<double, std::array<float, 4>>> rotations; // time, quaternion (w, x, y, z)
    std::vector<std::pair<double, std::array<float, 3>>> positions; // time, translation
};
AssimpJointKeys AssimpChannelKeys(const std::string& path, const std::string& name);

// The name of the node's parent; "" when there is no such node or it is the
// root.
std::string AssimpParentName(const std::string& path, const std::string& name);
