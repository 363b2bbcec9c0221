// Rules of the MilkShape 3D file that both sides must agree on: the exporter,
// which applies them, and the converter, which prepares host scenes so that
// what the exporter makes of them is what the source shows. Standard library
// only, so that either side may include it.
#pragma once

#include <cstddef>
#include <string>

// Counts in the file are 16 bits wide and 0xFFFF is kept clear: a model
// holds at most this many vertices, and as many triangles.
const std::size_t kMaxVertices = 65534;
const std::size_t kMaxTriangles = 65534;

// Every other count of the file (groups, materials, joints, a joint's keys)
// is an unsigned 16-bit number as well: a list holds at most this many
// entries there.
const std::size_t kMaxFileCount = 0xFFFF;

// Every name field (group, joint, parent, material) is 32 bytes. A name of
// 32 bytes or more fills it without a terminating zero, so the longest name
// every reader keeps whole is one byte shorter.
const std::size_t kNameFieldSize = 32;
const std::size_t kMaxNameLength = kNameFieldSize - 1;

// Material indices and vertex joint indices are signed bytes in readers, -1
// meaning none: groups can name only the first 128 materials, vertices only
// the first 128 joints.
const std::size_t kMaxFileMaterials = 128;
const std::size_t kBindableJoints = 128;

// Two bones closer than this at time 0 (host world units, strictly closer)
// become one joint: a bone chain's end and the next chain's start are often
// two bones at one place, and the file wants one joint there.
const float kJointMergeDistance = 0.0005f;

// The file's shininess (0 to 128) from the host's specular level: full level
// (1.0, and the values above it the host allows) is 0, none is 128. The
// level, not the glossiness, drives it.
inline float ShininessFromSpecularLevel(float level) {
    float dull = 1.0f - level;
    if (dull < 0.0f)
        dull = 0.0f;
    return dull * 128.0f;
}

// The path the file is written to: the file name's ASCII letters
// lower-cased, the directories left as given (on a case-sensitive file
// system a lower-cased directory is another, usually missing, directory).
inline std::string WrittenFilePath(std::string path) {
    const std::size_t slash = path.find_last_of("/\\");
    for (std::size_t i = slash == std::string::npos ? 0 : slash + 1; i < path.size(); ++i) {
        if (path[i] >= 'A' && path[i] <= 'Z')
            path[i] = static_cast<char>(path[i] - 'A' + 'a');
    }
    return path;
}
