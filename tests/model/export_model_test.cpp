// The export model: the time fields it takes from the host, and records
// whose bytes in memory are their file records, field for field.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "geometry/material_conversion.h"
#include "memhost/memory_scene.h"
#include "model/export_model.h"
#include "model/name_field.h"
#include "output/ms3d_writer.h"
#include "support/test_support.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies the whole object, sizeof(Record) bytes, so padding between fields would lengthen the
// result and fail the comparison. Records that own vectors have to be passed as their header base,
// since a vector's bytes are pointers and not file data.
template <class Record>
Bytes RawBytes(const Record& record) {
    const auto* first = reinterpret_cast<const std::uint8_t*>(&record);
    return Bytes(first, first + sizeof(Record));
}

// memcpy takes the float's bit pattern without breaking the aliasing rules, as a pointer cast
// would.
Bytes F32(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return Le32(bits);
}
// Low byte first: 0x0102 becomes 02 01.
Bytes U16(std::uint16_t v) { return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)}; }
// Pads with zeros to the field's fixed width: "Body" gives four letters and 28 zero bytes. A text
// over 32 characters would be cut without a final zero.
Bytes Name32(const char* name) {
    Bytes field = Ascii(name);
    field.resize(32, 0);
    return field;
}
// A range past the end gives an empty result, so a file that is too short shows up as a failed
// comparison and not as a read outside the buffer.
Bytes Slice(const Bytes& bytes, std::size_t at, std::size_t size) {
    return at + size <= bytes.size()
               ? Bytes(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + size))
               : Bytes();
}

struct TimeCase {
    TimeValue start, end;
    int totalFrames;
};

} // namespace

// Whole frames of the range, the remainder dropped toward zero (not rounded,
// not floored): 6.875 frames are 6, -6.875 are -6.
TEST(ExportModelTime, TakesTheHostsTimeSettingsAndWholeFramesOfTheRange) {
    // At 160 ticks per frame, -100..1100 spans 1200 ticks, 7.5 frames, hence 7. The subtraction
    // has to come before the division: dividing each end first would give 6 - 0 = 6.
    const TimeCase cases[] = {
        {0, 960, 6}, {0, 1000, 6}, {0, 1100, 6}, {0, 159, 0}, {-100, 1100, 7}, {1100, 0, -6}, {480, 480, 0},
    };
    for (const TimeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << ".." << c.end);
        MemScene scene;
        scene.SetTime(160, 25, c.start, c.end);
        const ExportModel model(&scene);
        EXPECT_EQ(model.totalFrames, c.totalFrames);
        EXPECT_EQ(model.ticksPerFrame, 160);
        EXPECT_EQ(model.animStart, c.start);
        EXPECT_EQ(model.animEnd, c.end);
        EXPECT_EQ(model.frameRate, 25.0f);
        EXPECT_EQ(model.currentTime, 0.0f);
    }
}

// The records keep their fields in file order with nothing between them, so
// that a record can go to the file as it stands: its bytes in memory are
// what the writer writes for it, and what the file layout prescribes.
TEST(ExportRecords, EachRecordsBytesInMemoryAreItsFileRecord) {
    MemScene scene;
    scene.SetTime(160, 30, 0, 960);
    TempDir dir;
    ExportModel model(&scene);

    // The fields get different values so that two swapped fields cannot go unnoticed. The record
    // is 1 + 12 + 1 + 1 = 15 bytes, with the floats starting at the odd offset 1, where default
    // alignment would have put a gap.
    ExportVertex vertex;
    vertex.flags = 0x11;
    vertex.position[0] = 1.0f, vertex.position[1] = 2.0f, vertex.position[2] = -3.5f;
    vertex.boneId = 7;
    vertex.referenceCount = 0x22;
    const Bytes vertexBytes = Concat({{0x11}, F32(1.0f), F32(2.0f), F32(-3.5f), {0x07, 0x22}});
    EXPECT_EQ(RawBytes(vertex), vertexBytes);

    // 2 + 6 + 36 + 12 + 12 + 1 + 1 = 70 bytes. Each normal component is 10 * corner + axis, so 21
    // can only be corner 2, axis 1, and a transposed array would show. The three s values stand
    // together before the three t values, not in pairs.
    ExportTriangle triangle;
    triangle.flags = 0x0102;
    triangle.vertexIndices[0] = 3, triangle.vertexIndices[1] = 4, triangle.vertexIndices[2] = 0x0506;
    for (int corner = 0; corner < 3; ++corner) {
        for (int axis = 0; axis < 3; ++axis)
            triangle.vertexNormals[corner][axis] = float(10 * corner + axis);
        triangle.s[corner] = 0.5f + corner;
        triangle.t[corner] = -0.5f - corner;
    }
    triangle.smoothingGroup = 0x33;
    triangle.groupIndex = 0x44;
    const Bytes triangleBytes =
        Concat({U16(0x0102), U16(3),    U16(4),     U16(0x0506), F32(0),     F32(1),      F32(2),
                F32(10),     F32(11),   F32(12),    F32(20),     F32(21),    F32(22),     F32(0.5f),
                F32(1.5f),   F32(2.5f), F32(-0.5f), F32(-1.5f),  F32(-2.5f), {0x33, 0x44}});
    EXPECT_EQ(RawBytes(triangle), triangleBytes);

    ExportGroup group;
    group.flags = 0x55;
    CopyName(group.name, "Body");
    // The count is a field of its own beside the vector, so whoever fills a group by hand must
    // keep the two equal.
    group.numTriangles = 1;
    group.triangleIndices = {0};
    const Bytes groupHeaderBytes = Concat({{0x55}, Name32("Body"), U16(1)});
    // The cast picks the fixed part, 1 + 32 + 2 = 35 bytes, and leaves out the triangle indices,
    // which vary in length.
    EXPECT_EQ(RawBytes(static_cast<const ExportGroupHeader&>(group)), groupHeaderBytes);

    // 32 bytes of name, four colours of four floats, two more floats, one mode byte and 256 zero
    // bytes for the two empty texture paths: 361 bytes.
    const ExportMaterial material = DefaultMaterial();
    const Bytes materialBytes = Concat({Name32("Material01"),
                                        F32(0.8f),
                                        F32(0.8f),
                                        F32(0.8f),
                                        F32(1.0f),
                                        F32(0.16f),
                                        F32(0.43f),
                                        F32(0.52f),
                                        F32(1.0f),
                                        F32(0),
                                        F32(0),
                                        F32(0),
                                        F32(1.0f),
                                        F32(0),
                                        F32(0),
                                        F32(0),
                                        F32(1.0f),
                                        F32(0),
                                        F32(1.0f),
                                        {0x02},
                                        Zeros(256)});
    EXPECT_EQ(RawBytes(material), materialBytes);

    ExportJoint joint;
    joint.flags = 0x66;
    CopyName(joint.name, "Spine");
    CopyName(joint.parentName, "Hip");
    joint.rotation[0] = 0.25f, joint.rotation[1] = 0.5f, joint.rotation[2] = 0.75f;
    joint.position[0] = 1.0f, joint.position[1] = 2.0f, joint.position[2] = 3.0f;
    JointKey key;
    key.time = 0.2f;
    key.value[0] = 4.0f, key.value[1] = 5.0f, key.value[2] = 6.0f;
    joint.rotationKeys = {key};
    // Only the rotation count is set. The position count keeps its default, which the last U16(0)
    // of the expected header checks.
    joint.numKeyFramesRot = 1;
    const Bytes keyBytes = Concat({F32(0.2f), F32(4.0f), F32(5.0f), F32(6.0f)});
    EXPECT_EQ(RawBytes(key), keyBytes);
    const Bytes jointHeaderBytes = Concat({{0x66},
                                           Name32("Spine"),
                                           Name32("Hip"),
                                           F32(0.25f),
                                           F32(0.5f),
                                           F32(0.75f),
                                           F32(1.0f),
                                           F32(2.0f),
                                           F32(3.0f),
                                           U16(1),
                                           U16(0)});
    // 1 + 32 + 32 + 12 + 12 + 2 + 2 = 93 bytes; the keys follow separately in the file.
    EXPECT_EQ(RawBytes(static_cast<const ExportJointHeader&>(joint)), jointHeaderBytes);

    // The writer puts the same bytes in the file.
    model.vertices = {vertex};
    model.triangles = {triangle};
    model.groups = {group};
    model.joints.push_back(joint);
    const std::string path = dir / "records.ms3d";
    ConvertMaterials(model); // no material: the default one
    ASSERT_TRUE(SaveFile(model, path.c_str()));
    const Bytes file = ReadFileBytes(path);
    // 10 bytes of signature and 4 of version, then the 2-byte vertex count. Each later step
    // likewise skips one record and the count of the next section, which works because every
    // section holds exactly one record.
    std::size_t at = 14 + 2;
    EXPECT_EQ(Slice(file, at, 15), vertexBytes);
    at += 15 + 2;
    EXPECT_EQ(Slice(file, at, 70), triangleBytes);
    at += 70 + 2;
    EXPECT_EQ(Slice(file, at, 35), groupHeaderBytes);
    // After the group's header come its single 2-byte triangle index and its 1-byte material
    // index, then the material count.
    at += 35 + 2 + 1 + 2;
    EXPECT_EQ(Slice(file, at, 361), materialBytes);
    // The 12 bytes are frame rate, current time and total frames, 4 bytes each, followed by the
    // joint count.
    at += 361 + 12 + 2;
    EXPECT_EQ(Slice(file, at, 93), jointHeaderBytes);
    EXPECT_EQ(Slice(file, at + 93, 16), keyBytes);
    // With one rotation key and no position keys the file ends right after the key: at is 520
    // here, so the size must be 520 + 93 + 16 = 629. Extra bytes at the end would fail this check
    // alone.
    EXPECT_EQ(file.size(), at + 93 + 16);
}
