// The animation fields of a MilkShape 3D file as it was written: the frame
// rate and the frame count, found by walking the counted sections before them.
#pragma once

#include <string>

struct AnimationFields {
    bool read = false; // false: the file is missing or too short
    float framesPerSecond = 0;
    int totalFrames = 0;
};

AnimationFields ReadAnimationFields(const std::string& path);
