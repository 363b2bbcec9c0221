// The MilkShape 3D binary file, version 4: the model's lists one after the
// other, each behind a 16-bit count, then the animation settings and the
// joints; with vertex weights, the extension after them (comments, then each
// vertex's further joints), which readers that do not know it never reach.
// The writer only reads the model: every record, the material records
// included, is complete before it runs. Records are encoded straight into one buffered stream to a
// temporary file that replaces the target only once every byte is written,
// so a failure never leaves half a model on disk and the file is never
// gathered whole in memory.
#include "output/ms3d_writer.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <string>

#include "host/win32.h"
#include "output/byte_writer.h"
#include "output/file_output.h"

namespace {

const char kSignature[10] = {'M', 'S', '3', 'D', '0', '0', '0', '0', '0', '0'};
const std::int32_t kVersion = 4;

// Counts are 16 bits wide. The stages keep every list within them (with a
// box where they leave something out); a model built by hand that holds
// more has its first 65535 entries written, so every count matches the
// records after it.
std::uint16_t FileCount(std::size_t size) { return static_cast<std::uint16_t>(std::min(size, kMaxFileCount)); }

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

void WriteVertexWeights(ByteWriter& out, const ExportVertexWeights& w) {
    for (std::int8_t id : w.boneIds)
        out.U8(static_cast<std::uint8_t>(id));
    for (std::uint8_t weight : w.weights)
        out.U8(weight);
}

void WriteKey(ByteWriter& out, const JointKey& k) {
    out.F32(k.time);
    out.F32Array(k.value, 3);
}

// A key list's count is written as the number of keys written, so the two
// always agree, whatever the joint's count fields hold.
void WriteJointHeader(ByteWriter& out, const ExportJointHeader& j, std::size_t rotationKeys, std::size_t positionKeys) {
    out.U8(j.flags);
    out.Bytes(j.name, sizeof j.name);
    out.Bytes(j.parentName, sizeof j.parentName);
    out.F32Array(j.rotation, 3);
    out.F32Array(j.position, 3);
    out.U16(static_cast<std::uint16_t>(rotationKeys));
    out.U16(static_cast<std::uint16_t>(positionKeys));
}

std::size_t FileKeyCount(const std::vector<JointKey>& keys) { return FileCount(keys.size()); }

// The joint's record as its header and then one key at a time: a joint with
// many keys is larger than one Put may be.
void WriteJoint(RecordStream& stream, const ExportJoint& joint) {
    const std::size_t rotationCount = FileKeyCount(joint.rotationKeys);
    const std::size_t positionCount = FileKeyCount(joint.positionKeys);
    stream.Put(sizeof(ExportJointHeader),
               [&](ByteWriter& out) { WriteJointHeader(out, joint, rotationCount, positionCount); });
    for (std::size_t i = 0; i < rotationCount; ++i)
        stream.Put(sizeof(JointKey), [&](ByteWriter& out) { WriteKey(out, joint.rotationKeys[i]); });
    for (std::size_t i = 0; i < positionCount; ++i)
        stream.Put(sizeof(JointKey), [&](ByteWriter& out) { WriteKey(out, joint.positionKeys[i]); });
}

// Group records vary in length up to 128 kB: the header, then the triangle
// indices in pieces of at most a record's size, then the material index.
void WriteGroup(RecordStream& stream, const ExportGroup& g) {
    const std::size_t count = g.numTriangles;
    assert(g.triangleIndices.size() == count);
    stream.Put(sizeof(ExportGroupHeader), [&](ByteWriter& out) {
        out.U8(g.flags);
        out.Bytes(g.name, sizeof g.name);
        out.U16(g.numTriangles);
    });
    const std::size_t piece = RecordStream::kMaxRecord / sizeof(std::uint16_t);
    for (std::size_t first = 0; first < count; first += piece) {
        const std::size_t last = std::min(count, first + piece);
        stream.Put((last - first) * sizeof(std::uint16_t), [&](ByteWriter& out) {
            for (std::size_t i = first; i < last; ++i)
                out.U16(i < g.triangleIndices.size() ? g.triangleIndices[i] : 0);
        });
    }
    stream.Put(1, [&](ByteWriter& out) { out.U8(g.materialIndex); });
}

// Bytes of any length, in pieces a record may hold.
void PutBytes(RecordStream& stream, const char* data, std::size_t size) {
    for (std::size_t first = 0; first < size; first += RecordStream::kMaxRecord) {
        const std::size_t piece = std::min(size - first, RecordStream::kMaxRecord);
        stream.Put(piece, [&](ByteWriter& out) { out.Bytes(data + first, piece); });
    }
}

// The extension: the comments (version 1: no group, material or joint
// comments, then the model's comment when it has one), then one record of
// further joints per vertex (version 1: six bytes each).
void WriteExtension(RecordStream& stream, const ExportModel& model, std::size_t vertexCount) {
    const std::string& comment = model.comment;
    const std::size_t commentLength = std::min<std::size_t>(comment.size(), 0x7fffffff);
    stream.Put(20, [&](ByteWriter& out) {
        out.I32(1);
        out.I32(0);
        out.I32(0);
        out.I32(0);
        out.I32(commentLength > 0 ? 1 : 0);
    });
    if (commentLength > 0) {
        stream.Put(4, [&](ByteWriter& out) { out.I32(static_cast<std::int32_t>(commentLength)); });
        PutBytes(stream, comment.data(), commentLength);
    }
    // Every vertex written gets its record, so the extension reads whole; a
    // model built by hand with fewer gets empty ones for the rest.
    const std::vector<ExportVertexWeights>& weights = *model.vertexWeights;
    const std::size_t given = std::min(vertexCount, weights.size());
    stream.Put(4, [](ByteWriter& out) { out.I32(1); });
    stream.PutRecords(weights.data(), given, WriteVertexWeights);
    for (std::size_t v = given; v < vertexCount; ++v)
        stream.Put(sizeof(ExportVertexWeights),
                   [](ByteWriter& out) { WriteVertexWeights(out, ExportVertexWeights()); });
}

void WriteModel(RecordStream& stream, const ExportModel& model) {
    stream.Put(sizeof kSignature + sizeof kVersion, [](ByteWriter& out) {
        out.Bytes(kSignature, sizeof kSignature);
        out.I32(kVersion);
    });

    const std::uint16_t vertexCount = FileCount(model.vertices.size());
    stream.Put(2, [&](ByteWriter& out) { out.U16(vertexCount); });
    stream.PutRecords(model.vertices.data(), vertexCount, WriteVertex);

    const std::uint16_t triangleCount = FileCount(model.triangles.size());
    stream.Put(2, [&](ByteWriter& out) { out.U16(triangleCount); });
    stream.PutRecords(model.triangles.data(), triangleCount, WriteTriangle);

    const std::uint16_t groupCount = FileCount(model.groups.size());
    stream.Put(2, [&](ByteWriter& out) { out.U16(groupCount); });
    for (std::size_t i = 0; i < groupCount; ++i)
        WriteGroup(stream, model.groups[i]);

    const std::uint16_t materialCount = FileCount(model.materialRecords.size());
    stream.Put(2, [&](ByteWriter& out) { out.U16(materialCount); });
    stream.PutRecords(model.materialRecords.data(), materialCount, WriteMaterial);

    stream.Put(12, [&](ByteWriter& out) {
        out.F32(model.frameRate);
        out.F32(model.currentTime);
        out.I32(model.totalFrames);
    });

    const std::uint16_t jointCount = FileCount(model.joints.size());
    stream.Put(2, [&](ByteWriter& out) { out.U16(jointCount); });
    for (std::size_t i = 0; i < jointCount; ++i)
        WriteJoint(stream, model.joints[i]);

    if (model.vertexWeights)
        WriteExtension(stream, model, vertexCount);
}

} // namespace

bool SaveFile(const ExportModel& model, const char* path) {
    FileReplacement file(path);
    RecordStream stream(file);
    WriteModel(stream, model);
    if (stream.Flush() && file.Commit())
        return true;
    const std::string text = std::string("Could not write file:\n") + path;
    MessageBoxA(nullptr, text.c_str(), "Error", MB_ICONERROR | MB_OK);
    return false;
}
