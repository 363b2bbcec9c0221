// The MilkShape 3D binary file, version 4: the model's lists one after the
// other, each behind a 16-bit count, then the animation settings and the
// joints. The whole file is gathered in memory and then written in one go,
// so a failure never leaves half a model on disk.
#include "output/ms3d_writer.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <string>

#include "host/win32.h"
#include "model/export_model.h"
#include "model/name_field.h"
#include "output/byte_writer.h"
#include "output/file_output.h"

namespace {

const char kSignature[10] = {'M', 'S', '3', 'D', '0', '0', '0', '0', '0', '0'};
const std::int32_t kVersion = 4;

// Counts are 16 bits wide: a longer list is cut to its first (size modulo
// 65536) entries so that every count matches the records after it.
std::uint16_t FileCount(std::size_t size) { return static_cast<std::uint16_t>(size & 0xffffu); }

void WriteVertex(ByteWriter& out, const ExportVertex& v) {
    out.U8(v.flags);
    out.F32Array(v.position, 3);
    out.U8(v.boneId);
    out.U8(v.referenceCount);
}

void WriteTriangle(ByteWriter& out, const ExportTriangle& t) {
    out.U16(t.flags);
    out.U16Array(t.vertexIndices, 3);
    out.F32Array(t.vertexNormals, 9); // corner by corner
    out.F32Array(t.s, 3);
    out.F32Array(t.t, 3);
    out.U8(t.smoothingGroup);
    out.U8(t.groupIndex);
}

// Mesh conversion keeps numTriangles equal to the size of triangleIndices.
void WriteGroup(ByteWriter& out, const ExportGroup& g) {
    assert(g.triangleIndices.size() == g.numTriangles);
    out.U8(g.flags);
    out.Bytes(g.name, sizeof g.name);
    out.U16(g.numTriangles);
    for (std::size_t i = 0; i < g.numTriangles; ++i)
        out.U16(i < g.triangleIndices.size() ? g.triangleIndices[i] : 0);
    out.U8(g.materialIndex);
}

void WriteMaterial(ByteWriter& out, const ExportMaterial& m) {
    out.Bytes(m.name, sizeof m.name);
    out.F32Array(m.ambient, 4);
    out.F32Array(m.diffuse, 4);
    out.F32Array(m.specular, 4);
    out.F32Array(m.emissive, 4);
    out.F32(m.shininess);
    out.F32(m.transparency);
    out.U8(m.mode);
    out.Bytes(m.texture, sizeof m.texture);
    out.Bytes(m.alphamap, sizeof m.alphamap);
}

void WriteKey(ByteWriter& out, const JointKey& k) {
    out.F32(k.time);
    out.F32Array(k.value, 3);
}

void WriteJointHeader(ByteWriter& out, const ExportJointHeader& j) {
    out.U8(j.flags);
    out.Bytes(j.name, sizeof j.name);
    out.Bytes(j.parentName, sizeof j.parentName);
    out.F32Array(j.rotation, 3);
    out.F32Array(j.position, 3);
    out.U16(j.numKeyFramesRot);
    out.U16(j.numKeyFramesTrans);
}

// The number of bytes SaveFile writes for the model.
std::size_t FileSize(const ExportModel& model) {
    std::size_t size = sizeof kSignature + sizeof kVersion + 5 * sizeof(std::uint16_t) + 3 * 4;
    size += FileCount(model.vertices.size()) * sizeof(ExportVertex);
    size += FileCount(model.triangles.size()) * sizeof(ExportTriangle);
    for (std::size_t i = 0; i < FileCount(model.groups.size()); ++i)
        size += sizeof(ExportGroupHeader) + 2 * model.groups[i].numTriangles + 1;
    size += std::max<std::size_t>(1, FileCount(model.materials.size())) * sizeof(ExportMaterial);
    for (std::size_t i = 0; i < FileCount(model.joints.size()); ++i)
        size += model.joints[i].SerializedSize();
    return size;
}

} // namespace

ExportMaterial DefaultMaterial() {
    ExportMaterial m;
    CopyName(m.name, "Material01");
    const float ambient[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    const float diffuse[4] = {0.16f, 0.43f, 0.52f, 1.0f};
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    std::memcpy(m.ambient, ambient, sizeof m.ambient);
    std::memcpy(m.diffuse, diffuse, sizeof m.diffuse);
    std::memcpy(m.specular, black, sizeof m.specular);
    std::memcpy(m.emissive, black, sizeof m.emissive);
    m.shininess = 0.0f;
    m.transparency = 1.0f;
    m.mode = 2;
    return m;
}

// A key list longer than 65535 is cut like every other list, to its first
// (size modulo 65536) keys, which is what its 16-bit count holds.
std::size_t ExportJoint::SerializedSize() const {
    return sizeof(ExportJointHeader) +
           sizeof(JointKey) * (FileCount(rotationKeys.size()) + FileCount(positionKeys.size()));
}

void ExportJoint::Serialize(std::uint8_t* buffer) const {
    std::vector<std::uint8_t> record;
    record.reserve(SerializedSize());
    ByteWriter out(record);
    WriteJointHeader(out, *this);
    for (std::size_t i = 0; i < FileCount(rotationKeys.size()); ++i)
        WriteKey(out, rotationKeys[i]);
    for (std::size_t i = 0; i < FileCount(positionKeys.size()); ++i)
        WriteKey(out, positionKeys[i]);
    std::memcpy(buffer, record.data(), record.size());
}

bool ExportModel::SaveFile(const char* path) {
    std::vector<std::uint8_t> bytes;
    // Reserved whole up front: a growing buffer of a large model would hold
    // its old and new copies at once.
    bytes.reserve(FileSize(*this));
    ByteWriter out(bytes);

    out.Bytes(kSignature, sizeof kSignature);
    out.I32(kVersion);

    const std::uint16_t vertexCount = FileCount(vertices.size());
    out.U16(vertexCount);
    for (std::size_t i = 0; i < vertexCount; ++i)
        WriteVertex(out, vertices[i]);

    const std::uint16_t triangleCount = FileCount(triangles.size());
    out.U16(triangleCount);
    for (std::size_t i = 0; i < triangleCount; ++i)
        WriteTriangle(out, triangles[i]);

    const std::uint16_t groupCount = FileCount(groups.size());
    out.U16(groupCount);
    for (std::size_t i = 0; i < groupCount; ++i)
        WriteGroup(out, groups[i]);

    // MilkShape wants at least one material, so a model without any gets
    // the default one.
    const std::uint16_t materialCount = FileCount(materials.size());
    if (materialCount == 0) {
        out.U16(1);
        WriteMaterial(out, DefaultMaterial());
    } else {
        out.U16(materialCount);
        // The file's material indices are signed bytes, so GetMaterial takes
        // the low byte of i as one: from 128 on it answers out of range, from
        // 256 on it names earlier entries again.
        for (std::size_t i = 0; i < materialCount; ++i)
            WriteMaterial(out, GetMaterial(static_cast<std::int8_t>(static_cast<std::uint8_t>(i & 0xffu))));
    }

    out.F32(frameRate);
    out.F32(currentTime);
    out.I32(totalFrames);

    const std::uint16_t jointCount = FileCount(joints.size());
    out.U16(jointCount);
    for (std::size_t i = 0; i < jointCount; ++i) {
        const std::size_t at = bytes.size();
        bytes.resize(at + joints[i].SerializedSize());
        joints[i].Serialize(bytes.data() + at);
    }

    assert(bytes.size() == FileSize(*this));
    if (WriteWholeFile(path, bytes))
        return true;
    const std::string text = std::string("Could not write file:\n") + path;
    MessageBoxA(nullptr, text.c_str(), "Error", MB_ICONERROR | MB_OK);
    return false;
}
