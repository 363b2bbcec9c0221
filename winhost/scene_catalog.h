// The scenes the Windows check exports on both sides, by name, so that the
// Windows host program and the Linux reference program build the same one.
#pragma once

#include <string>

#include "memhost/memory_scene.h"

// Builds the named scene into an empty one: "demo" (the command-line
// program's), "every-stage" (the end-to-end test's), "pal-rate" (25 fps,
// 192 ticks per frame) or "warnings" (boxes of every kind). False for any
// other name.
bool BuildNamedScene(const std::string& name, MemScene& scene);

// The names BuildNamedScene knows, for messages.
const char* SceneNames();
