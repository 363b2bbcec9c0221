// The records of the MilkShape 3D model. Everything between the pack pragmas
// has exactly the layout of its file record (sizes checked below); the writer
// encodes each field little-endian.
#pragma once

#include <cstdint>
#include <vector>

#include "host/inode.h"

#pragma pack(push, 1)

struct ExportVertex {
    std::uint8_t flags = 0;
    float position[3] = {0, 0, 0}; // file frame (Y up)
    std::uint8_t boneId = 255;     // joint index in file order; 255 = none
    std::uint8_t referenceCount = 0;
};

struct ExportTriangle {
    std::uint16_t flags = 0;
    std::uint16_t vertexIndices[3] = {0, 0, 0};
    float vertexNormals[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}; // per corner, file frame
    float s[3] = {0, 0, 0};                                        // texture u per corner
    float t[3] = {0, 0, 0};                                        // texture 1 - v per corner
    std::uint8_t smoothingGroup = 0;                               // low 8 bits of the face's mask
    std::uint8_t groupIndex = 0;                                   // low 8 bits of the group's index
};

// The group's file header; its triangle indices and material index follow.
struct ExportGroupHeader {
    std::uint8_t flags = 0;
    char name[32] = {};
    std::uint16_t numTriangles = 0;
};

struct ExportMaterial {
    char name[32] = {};
    float ambient[4] = {0, 0, 0, 0};
    float diffuse[4] = {0, 0, 0, 0};
    float specular[4] = {0, 0, 0, 0};
    float emissive[4] = {0, 0, 0, 0};
    float shininess = 0;    // 0..128
    float transparency = 0; // 1.0 = opaque
    std::uint8_t mode = 0;
    char texture[128] = {};  // colour map file name, no directory
    char alphamap[128] = {}; // opacity map file name, no directory
};

struct JointKey {
    float time = 0;             // seconds from scene time 0
    float value[3] = {0, 0, 0}; // Euler XYZ radians, or a translation
};

// The joint's file header; its keys follow.
struct ExportJointHeader {
    std::uint8_t flags = 0;
    char name[32] = {};
    char parentName[32] = {};      // all zero for a root
    float rotation[3] = {0, 0, 0}; // rest rotation relative to the parent, Euler XYZ radians
    float position[3] = {0, 0, 0}; // rest translation relative to the parent
    std::uint16_t numKeyFramesRot = 0;
    std::uint16_t numKeyFramesTrans = 0;
};

// A vertex's further joints, in the file's extension after the joints (for
// readers that know it; others see the vertex bound to its boneId alone).
// Weights are parts of 255: weights[0] belongs to the vertex record's own
// boneId, weights[1] to boneIds[0], weights[2] to boneIds[1], and boneIds[2]
// gets what is left of 255. A joint index of -1 is none.
struct ExportVertexWeights {
    std::int8_t boneIds[3] = {-1, -1, -1};
    std::uint8_t weights[3] = {0, 0, 0};
};

#pragma pack(pop)

static_assert(sizeof(ExportVertex) == 15, "vertex record");
static_assert(sizeof(ExportTriangle) == 70, "triangle record");
static_assert(sizeof(ExportGroupHeader) == 35, "group header");
static_assert(sizeof(ExportMaterial) == 361, "material record");
static_assert(sizeof(JointKey) == 16, "key record");
static_assert(sizeof(ExportJointHeader) == 93, "joint header");
static_assert(sizeof(ExportVertexWeights) == 6, "vertex weights record");

struct ExportGroup : ExportGroupHeader {
    std::vector<std::uint16_t> triangleIndices; // indices into the model's triangles
    std::uint8_t materialIndex = 0;             // index into the file's materials
};

// The name of the bone a vertex is bound to; all zero when unbound.
struct VertexBoneName {
    char name[32] = {};
};

// The bones a skin binding found for a vertex past its strongest (whose name
// is in the vertex's VertexBoneName), while vertex weights are exported: up
// to three, strongest first, as indices into the model's
// influenceBoneNames (kNoInfluence for none), and the weights of all four,
// the strongest's first, as the binding read them.
const std::uint32_t kNoInfluence = 0xFFFFFFFFu;
struct VertexInfluences {
    std::uint32_t bones[3] = {kNoInfluence, kNoInfluence, kNoInfluence};
    float weights[4] = {0, 0, 0, 0};
};

// A bone node that got no joint of its own, and the node whose joint stands
// for it. Neither is owned.
struct BoneRedirect {
    INode* removedNode = nullptr;
    INode* targetNode = nullptr;
};
