// What Irrlicht 1.8 reads from a MilkShape 3D file, for the tests: a second
// independent reader, which (unlike Debian's assimp) reads the vertex weights
// of the file's extension as the format publishes them.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

struct IrrlichtVertex {
    std::array<float, 3> position{};      // in the file's frame (Irrlicht's mirroring of z undone)
    std::map<std::string, float> weights; // joint name to weight, as Irrlicht skins the vertex
};

struct IrrlichtView {
    bool read = false;
    std::vector<IrrlichtVertex> vertices; // every vertex of every mesh buffer
    std::size_t buffers = 0;              // mesh buffers: one per group Irrlicht keeps
    std::size_t indices = 0;              // triangle corners in all buffers
    std::size_t indicesOutOfRange = 0;    // corners naming no vertex of their buffer
};

// Reads the file through Irrlicht's null device (no window, no display).
IrrlichtView ReadWithIrrlicht(const std::string& path);

// The file's vertices as Irrlicht itself skins them at each time (seconds on
// the file's timeline), in ReadWithIrrlicht's order and the file's frame.
// Irrlicht 1.8 keeps a key of time t at frame t * fps - 1, so a time is
// posed at that frame. Empty when Irrlicht cannot read the file or reads no
// skinned mesh.
std::vector<std::vector<std::array<float, 3>>> PoseWithIrrlicht(const std::string& path,
                                                                const std::vector<double>& seconds);
