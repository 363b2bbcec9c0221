// A MilkShape 3D version 4 file read back: every section in its records, as
// far as the file is whole. The converter reads what it wrote (the textures
// a file names, import/textures/written_textures.h) and the preview draws it
// (preview/written_scene.h) through this one decoder, which never needs
// assimp and has none of assimp's limits on the counts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/export_records.h"

struct Ms3dJoint {
    ExportJointHeader header;
    std::vector<JointKey> rotationKeys;
    std::vector<JointKey> positionKeys;
};

// The sections of the file in order; a file read as far as one holds it
// and every section before it whole.
enum class Ms3dSection { None, Header, Vertices, Triangles, Groups, Materials, Animation, Joints, Extension };

struct Ms3dContents {
    Ms3dSection whole = Ms3dSection::None; // the last section read whole
    std::vector<ExportVertex> vertices;
    std::vector<ExportTriangle> triangles;
    std::vector<ExportGroup> groups;
    std::vector<ExportMaterial> materials;
    float frameRate = 0;
    float currentTime = 0;
    std::int32_t totalFrames = 0;
    std::vector<Ms3dJoint> joints;
    // The extension after the joints, when the file has one: the model's
    // comment, and one record of further joints per vertex (empty when the
    // file has none).
    std::string comment;
    std::vector<ExportVertexWeights> vertexWeights;
};

// Decodes bytes as far as they hold whole sections. An error says where the
// file stops being one ("not a MilkShape 3D file", "cut short in the
// triangles"); bytes after the joints that are no extension the decoder
// knows are left unread, without an error.
Ms3dContents DecodeMs3d(const std::vector<std::uint8_t>& bytes, std::string* error);

// The whole file at path: false with the reason when it cannot be read or
// is not whole up to its joints.
bool ReadMs3dContents(const std::string& path, Ms3dContents* contents, std::string* error);

// A name or texture field up to its first zero byte.
template <std::size_t N>
std::string FieldString(const char (&field)[N]) {
    std::size_t length = 0;
    while (length < N && field[length] != 0)
        ++length;
    return std::string(field, length);
}
