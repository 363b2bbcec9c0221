// The scene as the reader found it in a source file: plain records with
// counts and indices, in the source's own frame and units. assimp's scene is
// turned into these in one pass (import/reading/assimp_reading.cpp); everything after
// that (the host scene, --info) works on them and never sees assimp.
//
// Frames: positions, normals and node transforms are in the source's frame
// as assimp hands it (for most formats Y up). The change to the host's Z-up
// frame happens in one place only, import/hosting/frame_change.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "import/imported_animation.h"

using SourceVec2 = std::array<float, 2>;
using SourceVec3 = std::array<float, 3>;
using SourceTriangle = std::array<std::uint32_t, 3>; // indices into a mesh's vertices

// An affine transform as assimp stores it: row-major, for column vectors
// (p' = M p), translation in the last column; the bottom row is dropped.
struct SourceMatrix {
    float m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
};

struct ImportedNode {
    std::string name;                  // may be empty
    std::int32_t parent = -1;          // index into ImportedScene::nodes; -1 for the root
    SourceMatrix nodeToParent;         // the node's local transform
    std::vector<std::uint32_t> meshes; // indices into ImportedScene::meshes, in the node's order
    bool cameraOrLight = false;        // a camera or light sits on this node
};

struct ImportedMesh {
    std::string name;
    std::uint32_t material = 0;        // index into ImportedScene::materials
    std::vector<SourceVec3> positions; // per vertex, in the mesh node's space
    std::vector<SourceVec3> normals;   // per vertex, or empty when the source has none
    std::vector<SourceVec2> uvs;       // first channel, per vertex, or empty
    std::vector<SourceTriangle> triangles;
    // Bone names only, for --info; weights come with skinning.
    std::vector<std::string> bones;
    // The bones with their weights, for skinning (import/reading/animation_reading.cpp).
    std::vector<ImportedSkinBone> skin;
};

struct ImportedMaterial {
    std::string name;
    SourceVec3 ambient{0, 0, 0};
    SourceVec3 diffuse{1, 1, 1};
    SourceVec3 specular{0, 0, 0};
    float opacity = 1;   // 1 is opaque
    float shininess = 0; // the specular exponent
    // The diffuse texture (glTF's base colour where there is no diffuse one):
    // a path as the file gives it, or, for an embedded texture, the file name
    // it gets beside the output. Empty for none.
    std::string texture;
    std::int32_t embeddedTexture = -1; // index into ImportedScene::embeddedTextures, or -1
    // The file name the texture gets beside the output, unique among the
    // scene's textures (import/texture_names.h); empty until named.
    std::string textureFile;
};

// A texture stored inside the source file, ready to be written beside the
// output under fileName: its own encoding (PNG, JPEG, ...), or PNG made from
// uncompressed texels.
struct EmbeddedTexture {
    std::string fileName;
    std::vector<std::uint8_t> bytes;
};

struct ImportedClip {
    std::string name;
    double durationSeconds = 0;
    std::vector<ImportedChannel> channels; // at most one per node
    // assimp's ticks per second (25 when the file gives none): for a .ms3d,
    // the file's frames per second, so that a key's frame is seconds times this.
    double ticksPerSecond = 25;
};

struct ImportedScene {
    std::vector<ImportedNode> nodes; // parents before their children; nodes[0] is the root
    std::vector<ImportedMesh> meshes;
    std::vector<ImportedMaterial> materials;
    std::vector<EmbeddedTexture> embeddedTextures;
    std::vector<ImportedClip> clips;
    // What the reader left out or repaired, one line each, for stderr.
    std::vector<std::string> warnings;
};
