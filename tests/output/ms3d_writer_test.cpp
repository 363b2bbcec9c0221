// The MilkShape 3D writer: record layouts, the default material, counts, and
// whole-file output that never loses an existing file.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <initializer_list>
#include <cstring>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "support/assimp_oracle.h"
#include "geometry/material_conversion.h"
#include "memhost/memory_scene.h"
#include "model/export_model.h"
#include "model/name_field.h"
#include "support/ms3d_file_reader.h"
#include "output/byte_writer.h"
#include "output/file_output.h"
#include "output/ms3d_writer.h"
#include "support/test_support.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t Bits(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

Bytes U16(std::uint16_t v) { return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)}; }
Bytes F32(float f) { return Le32(Bits(f)); }
Bytes Name32(const char* name) {
    Bytes field = Ascii(name);
    field.resize(32, 0);
    return field;
}

// The last two stages of an export: the material records, then the file.
bool SaveModel(ExportModel& model, const std::string& path) {
    ConvertMaterials(model);
    return SaveFile(model, path.c_str());
}

// A host at 0..960 ticks, 160 ticks per frame, 30 fps, and a temporary
// directory for the files.
class Writer : public ::testing::Test {
protected:
    Writer() { scene.SetTime(160, 30, 0, 960); }

    Bytes Save(ExportModel& model, const std::string& name = "model.ms3d") {
        const std::string path = dir / name;
        EXPECT_TRUE(SaveModel(model, path));
        EXPECT_TRUE(AssimpReadsModel(path, model));
        return ReadFileBytes(path);
    }

    MemScene scene;
    TempDir dir;
    BoxRecorder boxes;
};

ExportVertex Vertex(float x, float y, float z, std::uint8_t boneId = 255) {
    ExportVertex v;
    v.position[0] = x;
    v.position[1] = y;
    v.position[2] = z;
    v.boneId = boneId;
    return v;
}

ExportTriangle Triangle(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint8_t group) {
    ExportTriangle t;
    t.vertexIndices[0] = a;
    t.vertexIndices[1] = b;
    t.vertexIndices[2] = c;
    for (int corner = 0; corner < 3; ++corner)
        t.vertexNormals[corner][2] = 1; // fields of a packed record: no references into them
    t.s[1] = 1;
    t.t[2] = 1;
    t.smoothingGroup = 1;
    t.groupIndex = group;
    return t;
}

ExportGroup Group(const char* name, std::vector<std::uint16_t> triangles, std::uint8_t material = 0) {
    ExportGroup g;
    CopyName(g.name, name);
    g.numTriangles = static_cast<std::uint16_t>(triangles.size());
    g.triangleIndices = std::move(triangles);
    g.materialIndex = material;
    return g;
}

JointKey Key(float time, float x, float y, float z) {
    JointKey k;
    k.time = time;
    k.value[0] = x;
    k.value[1] = y;
    k.value[2] = z;
    return k;
}

ExportJoint Joint(const char* name, const char* parent) {
    ExportJoint j;
    CopyName(j.name, name);
    CopyName(j.parentName, parent);
    return j;
}

// A joint's file record spelt out field by field: the header, at most 65535
// keys of each list, rotation keys first, the counts those written.
Bytes JointRecordBytes(const ExportJoint& joint) {
    const std::size_t rotations = std::min<std::size_t>(joint.rotationKeys.size(), 65535);
    const std::size_t positions = std::min<std::size_t>(joint.positionKeys.size(), 65535);
    Bytes record =
        Concat({{joint.flags}, Bytes(joint.name, joint.name + 32), Bytes(joint.parentName, joint.parentName + 32)});
    auto append = [&record](const Bytes& bytes) { record.insert(record.end(), bytes.begin(), bytes.end()); };
    for (int i = 0; i < 3; ++i)
        append(F32(joint.rotation[i]));
    for (int i = 0; i < 3; ++i)
        append(F32(joint.position[i]));
    append(U16(static_cast<std::uint16_t>(rotations)));
    append(U16(static_cast<std::uint16_t>(positions)));
    for (const auto* keys : {&joint.rotationKeys, &joint.positionKeys}) {
        for (std::size_t k = 0; k < std::min<std::size_t>(keys->size(), 65535); ++k) {
            const JointKey key = (*keys)[k];
            append(Concat({F32(key.time), F32(key.value[0]), F32(key.value[1]), F32(key.value[2])}));
        }
    }
    return record;
}

// The 397 bytes with a different tail: what follows the materials.
Bytes EmptyExportUpToMaterials() {
    const Bytes& all = EmptyExportBytes();
    return Bytes(all.begin(), all.end() - 14);
}

} // namespace

TEST(DefaultMaterialRecord, HoldsMaterial01WithItsExactFloats) {
    const ExportMaterial m = DefaultMaterial();
    EXPECT_EQ(Bytes(m.name, m.name + 32), Name32("Material01"));
    const std::uint32_t ambient[4] = {0x3F4CCCCD, 0x3F4CCCCD, 0x3F4CCCCD, 0x3F800000};
    const std::uint32_t diffuse[4] = {0x3E23D70A, 0x3EDC28F6, 0x3F051EB8, 0x3F800000};
    const std::uint32_t black[4] = {0, 0, 0, 0x3F800000};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Bits(m.ambient[i]), ambient[i]) << i;
        EXPECT_EQ(Bits(m.diffuse[i]), diffuse[i]) << i;
        EXPECT_EQ(Bits(m.specular[i]), black[i]) << i;
        EXPECT_EQ(Bits(m.emissive[i]), black[i]) << i;
    }
    EXPECT_EQ(Bits(m.shininess), 0u);
    EXPECT_EQ(Bits(m.transparency), 0x3F800000u);
    EXPECT_EQ(m.mode, 2);
    EXPECT_EQ(Bytes(m.texture, m.texture + 128), Zeros(128));
    EXPECT_EQ(Bytes(m.alphamap, m.alphamap + 128), Zeros(128));
}

TEST_F(Writer, EmptyModelGivesThe397BytesWithTheDefaultMaterial) {
    ExportModel model(&scene);
    const Bytes written = Save(model);
    EXPECT_EQ(written.size(), 397u);
    EXPECT_EQ(written, EmptyExportBytes());
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"model.ms3d"});
}

TEST_F(Writer, AnExistingFileIsReplacedWhole) {
    WriteFileBytes(dir / "model.ms3d", Bytes(5000, 0xAB));
    ExportModel model(&scene);
    EXPECT_EQ(Save(model), EmptyExportBytes());
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"model.ms3d"});
}

TEST_F(Writer, AnimationSectionCarriesTheModelsTimeFields) {
    scene.SetTime(160, 25, -480, 4000); // 28 whole frames
    ExportModel model(&scene);
    const Bytes expected = Concat({EmptyExportUpToMaterials(), F32(25.0f), F32(0.0f), Le32(28), U16(0)});
    EXPECT_EQ(Save(model), expected);
}

TEST_F(Writer, VertexAndTriangleRecordsAreTheirFieldsInOrder) {
    ExportModel model(&scene);
    model.vertices = {Vertex(1.0f, 2.0f, -3.5f, 0), Vertex(0.5f, 0, 0), Vertex(0, 0.25f, 0)};
    model.triangles = {Triangle(0, 1, 2, 0)};
    model.groups = {Group("Tri", {0})};
    model.joints.push_back(Joint("Hip", nullptr));
    const Bytes written = Save(model);

    const Bytes expected = Concat({
        Ascii("MS3D000000"),
        Le32(4),
        U16(3),
        {0x00},
        F32(1.0f),
        F32(2.0f),
        F32(-3.5f),
        {0x00, 0x00},
        {0x00},
        F32(0.5f),
        F32(0),
        F32(0),
        {0xFF, 0x00},
        {0x00},
        F32(0),
        F32(0.25f),
        F32(0),
        {0xFF, 0x00},
        U16(1),
        U16(0),
        U16(0),
        U16(1),
        U16(2),
        F32(0),
        F32(0),
        F32(1),
        F32(0),
        F32(0),
        F32(1),
        F32(0),
        F32(0),
        F32(1),
        F32(0),
        F32(1),
        F32(0), // s
        F32(0),
        F32(0),
        F32(1),       // t
        {0x01, 0x00}, // smoothing group, group index
        U16(1),
        {0x00},
        Name32("Tri"),
        U16(1),
        U16(0),
        {0x00},
    });
    ASSERT_GE(written.size(), expected.size());
    EXPECT_EQ(Bytes(written.begin(), written.begin() + static_cast<long>(expected.size())), expected);
    EXPECT_EQ(written.size(), expected.size() + 2 + 361 + 12 + 2 + 93);
}

TEST_F(Writer, GroupOfThreeTrianglesTakes42Bytes) {
    ExportModel model(&scene);
    model.groups = {Group("Body", {2, 0, 1}, 5)};
    ASSERT_TRUE(SaveModel(model, dir / "g.ms3d"));
    const Bytes written = ReadFileBytes(dir / "g.ms3d");
    ASSERT_EQ(written.size(), 397u + 42u);
    const Bytes group(written.begin() + 20, written.begin() + 20 + 42);
    EXPECT_EQ(group, Concat({{0x00}, Name32("Body"), U16(3), U16(2), U16(0), U16(1), {0x05}}));
    EXPECT_EQ(Bytes(written.begin() + 18, written.begin() + 20), U16(1));
}

// A group record larger than the writer's buffer reaches the file whole and
// in order.
TEST_F(Writer, LargeGroupRecordIsWrittenWhole) {
    ExportModel model(&scene);
    std::vector<std::uint16_t> indices(40000);
    for (std::size_t i = 0; i < indices.size(); ++i)
        indices[i] = static_cast<std::uint16_t>(i * 7);
    model.groups.push_back(Group("Large", indices, 3));
    const std::string path = dir / "model.ms3d";
    ASSERT_TRUE(SaveModel(model, path));

    const Bytes& empty = EmptyExportBytes();
    Bytes expected(empty.begin(), empty.begin() + 18);
    const Bytes header = Concat({U16(1), {0x00}, Name32("Large"), U16(40000)});
    expected.insert(expected.end(), header.begin(), header.end());
    for (std::uint16_t index : indices) {
        const Bytes entry = U16(index);
        expected.insert(expected.end(), entry.begin(), entry.end());
    }
    expected.push_back(3);
    expected.insert(expected.end(), empty.begin() + 20, empty.end());
    EXPECT_EQ(ReadFileBytes(path), expected);
}

// One joint's record as the file holds it.
class JointRecord : public Writer {
protected:
    Bytes RecordOf(ExportJoint joint) {
        ExportModel model(&scene);
        model.joints.push_back(std::move(joint));
        const std::string path = dir / "joint.ms3d";
        EXPECT_TRUE(SaveModel(model, path));
        const Bytes written = ReadFileBytes(path);
        return Bytes(written.begin() + 397, written.end());
    }
};

TEST_F(JointRecord, TwoRotationAndThreePositionKeysTake173BytesRotationKeysFirst) {
    ExportJoint joint = Joint("Spine", "Hip");
    joint.rotation[1] = 0.5f;
    joint.position[2] = 1.5f;
    joint.numKeyFramesRot = 2;
    joint.numKeyFramesTrans = 3;
    joint.rotationKeys = {Key(0.0f, 0, 0, 0), Key(1.0f, 0, 0.25f, 0)};
    joint.positionKeys = {Key(0.0f, 1, 2, 3), Key(0.5f, 4, 5, 6), Key(1.0f, 7, 8, 9)};

    const Bytes expected = Concat({
        {0x00},    Name32("Spine"), Name32("Hip"), F32(0), F32(0.5f), F32(0), F32(0), F32(0),
        F32(1.5f), U16(2),          U16(3),        F32(0), F32(0),    F32(0), F32(0), F32(1),
        F32(0),    F32(0.25f),      F32(0),        F32(0), F32(1),    F32(2), F32(3), F32(0.5f),
        F32(4),    F32(5),          F32(6),        F32(1), F32(7),    F32(8), F32(9),
    });
    EXPECT_EQ(RecordOf(joint), expected);
    EXPECT_EQ(expected.size(), 173u);
}

// A key count is 16 bits wide. Skeleton assembly leaves at most 65535 keys
// per list; a longer list that reaches the writer anyway keeps its first
// 65535 keys, and the count written is the number of keys written, so no
// later byte of the file is misread.
TEST_F(JointRecord, KeyListsPast65535KeepTheirFirst65535Keys) {
    for (std::size_t size : {std::size_t{65536}, std::size_t{65537}, std::size_t{2 * 65536}}) {
        ExportJoint joint = Joint("Spine", nullptr);
        joint.rotationKeys.assign(size, Key(0.0f, 0, 0, 0));
        joint.rotationKeys[65534] = Key(0.25f, 1, 2, 3);
        joint.rotationKeys[65535] = Key(0.5f, 4, 5, 6);
        joint.positionKeys = {Key(0.75f, 7, 8, 9)};
        const std::size_t keys = 65535 + 1;

        const Bytes record = RecordOf(joint);
        ASSERT_EQ(record.size(), 93u + 16u * keys) << size;
        EXPECT_EQ(Bytes(record.begin() + 89, record.begin() + 93), Concat({U16(65535), U16(1)})) << size;
        EXPECT_EQ(Bytes(record.end() - 32, record.end()),
                  Concat({F32(0.25f), F32(1), F32(2), F32(3), F32(0.75f), F32(7), F32(8), F32(9)}))
            << size;
    }
}

// The written counts are those of the keys written, whatever the count
// fields say.
TEST_F(JointRecord, CountsWrittenAreTheKeysWritten) {
    ExportJoint joint = Joint("Spine", nullptr);
    joint.rotationKeys = {Key(0.0f, 0, 0, 0), Key(1.0f, 0, 0, 0)};
    joint.numKeyFramesRot = 7;
    const Bytes record = RecordOf(joint);
    ASSERT_EQ(record.size(), 93u + 32u);
    EXPECT_EQ(Bytes(record.begin() + 89, record.begin() + 93), Concat({U16(2), U16(0)}));
}

TEST_F(JointRecord, WithoutKeysIsItsHeader) {
    EXPECT_EQ(RecordOf(Joint("Hip", nullptr)), Concat({{0x00}, Name32("Hip"), Zeros(32), Zeros(24), U16(0), U16(0)}));
}

// ---- The extension after the joints ----------------------------------------

ExportVertexWeights Weights(std::int8_t a, std::int8_t b, std::int8_t c, std::uint8_t w0, std::uint8_t w1,
                            std::uint8_t w2) {
    ExportVertexWeights w;
    w.boneIds[0] = a, w.boneIds[1] = b, w.boneIds[2] = c;
    w.weights[0] = w0, w.weights[1] = w1, w.weights[2] = w2;
    return w;
}

// With vertex weights the file goes on after its last joint: the comments
// (version 1, 32-bit counts: no group, material or joint comments, then the
// model's comment, when it has one, with its length and no terminator), then
// version 1 of the vertex records, six bytes each.
TEST_F(Writer, VertexWeightsFollowTheJointsAfterTheComments) {
    struct Case {
        const char* comment;
        Bytes commentBytes;
    };
    const Case cases[] = {
        {"", Le32(0)},
        {"from robot.fbx\nclip 'Walk': frames 0-30",
         Concat({Le32(1), Le32(39), Ascii("from robot.fbx\nclip 'Walk': frames 0-30")})},
    };
    for (const Case& c : cases) {
        ExportModel model(&scene);
        model.vertices = {Vertex(0, 0, 0, 0), Vertex(1, 0, 0, 1)};
        model.joints.push_back(Joint("Hip", nullptr));
        model.joints.push_back(Joint("Spine", "Hip"));
        model.comment = c.comment;
        model.vertexWeights =
            std::vector<ExportVertexWeights>{Weights(1, -1, -1, 200, 55, 0), Weights(-1, -1, -1, 255, 0, 0)};
        const Bytes written = Save(model);

        const std::size_t joints = 397 + 2 * 15 + 2 * 93;
        ASSERT_GE(written.size(), joints);
        const Bytes extension(written.begin() + static_cast<long>(joints), written.end());
        EXPECT_EQ(extension, Concat({Le32(1),
                                     Le32(0),
                                     Le32(0),
                                     Le32(0),
                                     c.commentBytes,
                                     Le32(1),
                                     {0x01, 0xFF, 0xFF, 200, 55, 0},
                                     {0xFF, 0xFF, 0xFF, 255, 0, 0}}))
            << c.comment;
        const Ms3dFile file = ParseMs3d(written);
        ASSERT_TRUE(file.read) << file.error;
        ASSERT_TRUE(file.hasExtension);
        EXPECT_EQ(file.extension.modelComment, c.comment);
        EXPECT_EQ(file.extension.vertexWeights.size(), 2u);
    }
}

// Without vertex weights nothing follows the joints, whatever the comment.
TEST_F(Writer, WithoutVertexWeightsTheFileEndsWithItsJoints) {
    ExportModel model(&scene);
    model.comment = "a comment that is not written";
    EXPECT_EQ(Save(model), EmptyExportBytes());
}

TEST_F(Writer, JointsFollowTheAnimationSectionInListOrder) {
    ExportModel model(&scene);
    model.joints.push_back(Joint("Hip", nullptr));
    model.joints.push_back(Joint("Spine", "Hip"));
    model.joints[1].rotationKeys = {Key(0, 0, 0, 0)};
    model.joints[1].numKeyFramesRot = 1;
    const Bytes written = Save(model);
    ASSERT_EQ(written.size(), 397u + 93u + 109u);
    const Bytes tail(written.begin() + 395, written.end());
    EXPECT_EQ(Bytes(tail.begin(), tail.begin() + 2), U16(2));
    EXPECT_EQ(Bytes(tail.begin() + 3, tail.begin() + 35), Name32("Hip"));
    EXPECT_EQ(Bytes(tail.begin() + 2 + 93 + 1, tail.begin() + 2 + 93 + 33), Name32("Spine"));
}

// Joint records in the file are their fields in order, also when one is many
// times larger than the writer's buffer and its key lists are longer than
// their counts hold.
TEST_F(Writer, JointRecordsInTheFileAreTheirFieldsInOrder) {
    ExportModel model(&scene);
    model.joints.push_back(Joint("Hip", nullptr));
    model.joints.push_back(Joint("Spine", "Hip"));
    for (std::size_t i = 0; i < 65537; ++i)
        model.joints[1].rotationKeys.push_back(Key(float(i), float(i % 7), 0, -float(i)));
    for (std::size_t i = 0; i < 3000; ++i)
        model.joints[1].positionKeys.push_back(Key(float(i), 1, float(i % 5), 2));
    model.joints[1].numKeyFramesRot = 65535;
    model.joints[1].numKeyFramesTrans = 3000;
    const std::string path = dir / "model.ms3d";
    ASSERT_TRUE(SaveModel(model, path));

    Bytes expected(EmptyExportBytes().begin(), EmptyExportBytes().end() - 2);
    const Bytes count = U16(2);
    expected.insert(expected.end(), count.begin(), count.end());
    for (const ExportJoint& joint : model.joints) {
        const Bytes record = JointRecordBytes(joint);
        expected.insert(expected.end(), record.begin(), record.end());
    }
    EXPECT_EQ(ReadFileBytes(path), expected);
    EXPECT_EQ(expected.size(), 397u + 93u + 93u + 16u * (65535u + 3000u));
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST(NameFields, ShortNamesAreZeroPaddedLongOnesFillTheFieldWithoutTerminator) {
    struct Case {
        std::string name;
        Bytes field;
    };
    const std::string name32 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
    const std::string name40 = name32 + "6789abcd";
    const Case cases[] = {
        {"", Zeros(32)},
        {"Hip", Name32("Hip")},
        {name32.substr(0, 31), Concat({Ascii(name32.substr(0, 31).c_str()), {0x00}})},
        {name32, Ascii(name32.c_str())},
        {name40, Ascii(name32.c_str())},
    };
    for (const Case& c : cases) {
        char field[32];
        std::memset(field, 0x5A, sizeof field);
        CopyName(field, c.name.c_str());
        EXPECT_EQ(Bytes(field, field + 32), c.field) << c.name;
    }
}

TEST_F(Writer, A40CharacterGroupNameReachesTheFileAsItsFirst32Characters) {
    ExportModel model(&scene);
    model.groups = {Group("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd", {})};
    ASSERT_TRUE(SaveModel(model, dir / "n.ms3d"));
    const Bytes written = ReadFileBytes(dir / "n.ms3d");
    EXPECT_EQ(Bytes(written.begin() + 21, written.begin() + 53), Ascii("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"));
    EXPECT_EQ(Bytes(written.begin() + 53, written.begin() + 55), U16(0));
}

// A list longer than its 16-bit count never wraps the count: its first
// 65535 entries are written, and the records after it are read in their
// places.
TEST_F(Writer, CountsAreSixteenBitsAndTheRecordsAfterThemAgree) {
    ExportModel model(&scene);
    model.vertices.assign(65536 + 2, Vertex(1, 2, 3));
    model.joints.assign(65537, Joint("Bone", nullptr));
    const std::string path = dir / "counts.ms3d";
    ASSERT_TRUE(SaveModel(model, path));
    const Ms3dFile file = ReadMs3dFile(path);
    ASSERT_TRUE(file.read) << file.error;
    EXPECT_EQ(file.vertices.size(), 65535u);
    EXPECT_EQ(file.joints.size(), 65535u);
}

TEST_F(Writer, AssimpReadsTheMeshesBonesAndJointsWritten) {
    ExportModel model(&scene);
    model.vertices = {Vertex(0, 0, 0, 0), Vertex(1, 0, 0, 0), Vertex(0, 1, 0, 1), Vertex(1, 1, 0, 1)};
    model.triangles = {Triangle(0, 1, 2, 0), Triangle(2, 1, 3, 1), Triangle(1, 3, 2, 1)};
    model.groups = {Group("Left", {0}), Group("Right", {1, 2})};
    model.joints.push_back(Joint("Hip", nullptr));
    model.joints.push_back(Joint("Spine", "Hip"));
    model.joints[1].position[1] = 0.5f;
    model.joints[1].rotationKeys = {Key(0, 0, 0, 0), Key(0.2f, 0, 0.7853982f, 0)};
    model.joints[1].numKeyFramesRot = 2;
    const std::string path = dir / "assimp.ms3d";
    ASSERT_TRUE(SaveModel(model, path));
    EXPECT_TRUE(AssimpReadsModel(path, model));

    // The same, spelt out for one mesh, so the comparison itself is checked.
    AssimpView view = ReadWithAssimp(path);
    ASSERT_EQ(view.meshes.size(), 2u);
    const AssimpMesh& right = view.meshes[1];
    EXPECT_EQ(right.triangles, 2u);
    using P = std::array<float, 3>;
    EXPECT_EQ(right.positions, (std::vector<P>{{0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
    ASSERT_EQ(right.bones.size(), 2u);
    EXPECT_EQ(right.bones[0].name, "Hip");
    EXPECT_EQ(right.bones[0].weights, (std::vector<std::pair<unsigned, float>>{{1, 1.0f}, {3, 1.0f}}));
    EXPECT_TRUE(view.HasEdge("<MS3DJointRoot>", "Hip"));
    EXPECT_TRUE(view.HasEdge("Hip", "Spine"));
}

TEST_F(Writer, AssimpNoticesAModelThatDiffersFromTheFile) {
    ExportModel model(&scene);
    model.vertices = {Vertex(0, 0, 0), Vertex(1, 0, 0), Vertex(0, 1, 0)};
    model.triangles = {Triangle(0, 1, 2, 0)};
    model.groups = {Group("Only", {0})};
    const std::string path = dir / "differs.ms3d";
    ASSERT_TRUE(SaveModel(model, path));
    model.vertices[2].position[2] = 9.0f;
    EXPECT_FALSE(AssimpReadsModel(path, model));
}

TEST_F(Writer, MissingDirectoryLeavesNothingAndShowsTheErrorBox) {
    ExportModel model(&scene);
    const std::string path = dir / "missing/model.ms3d";
    EXPECT_FALSE(SaveModel(model, path));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Could not write file:\n" + path);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Error");
    EXPECT_EQ(boxes.Boxes()[0].type, MB_ICONERROR | MB_OK);
    EXPECT_TRUE(dir.Entries().empty());
}

TEST_F(Writer, DirectoryAsTargetStaysAsItWas) {
    const std::string target = dir / "model.ms3d";
    ASSERT_EQ(::mkdir(target.c_str(), 0755), 0);
    WriteFileBytes(target + "/inside", Bytes{1, 2, 3});
    ExportModel model(&scene);
    EXPECT_FALSE(SaveModel(model, target));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Could not write file:\n" + target);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Error");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"model.ms3d"});
    EXPECT_EQ(ReadFileBytes(target + "/inside"), (Bytes{1, 2, 3}));
}

TEST_F(Writer, EmptyDirectoryAsTargetIsNotReplaced) {
    const std::string target = dir / "model.ms3d";
    ASSERT_EQ(::mkdir(target.c_str(), 0755), 0);
    ExportModel model(&scene);
    EXPECT_FALSE(SaveModel(model, target));
    EXPECT_EQ(boxes.WithCaption("Error").size(), 1u);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"model.ms3d"});
    EXPECT_TRUE(std::filesystem::is_directory(target));
    EXPECT_TRUE(std::filesystem::is_empty(target));
}

TEST_F(Writer, TakenTemporaryNamesAreLeftAlone) {
    WriteFileBytes(dir / "model.ms3d.part", Bytes{9});
    WriteFileBytes(dir / "model.ms3d.1.part", Bytes{8});
    ExportModel model(&scene);
    EXPECT_EQ(Save(model), EmptyExportBytes());
    EXPECT_EQ(ReadFileBytes(dir / "model.ms3d.part"), Bytes{9});
    EXPECT_EQ(ReadFileBytes(dir / "model.ms3d.1.part"), Bytes{8});
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"model.ms3d", "model.ms3d.1.part", "model.ms3d.part"}));
}

// Material conversion hands GetMaterial the low byte of each position as a
// signed index: records 0 to 127 are the materials, 128 to 255 the all-zero record
// with one "index out of bounds!" box each, and from 256 on the materials
// from the start again. Every record is compared byte for byte.
TEST_F(Writer, MaterialRecordsPast128FollowTheSignedByteIndex) {
    ExportModel model(&scene);
    const int count = 300;
    for (int i = 0; i < count; ++i)
        model.materials.push_back(scene.MakeStdMat("M" + std::to_string(i)));
    const std::string path = dir / "materials.ms3d";
    ASSERT_TRUE(SaveModel(model, path));
    const Bytes written = ReadFileBytes(path);

    // A standard material with the host's default parameters, by name.
    auto standardRecord = [](int i) {
        return Concat({Name32(("M" + std::to_string(i)).c_str()),
                       F32(0.5f),
                       F32(0.5f),
                       F32(0.5f),
                       F32(1),
                       F32(0.5f),
                       F32(0.5f),
                       F32(0.5f),
                       F32(1),
                       F32(1),
                       F32(1),
                       F32(1),
                       F32(1),
                       F32(0),
                       F32(0),
                       F32(0),
                       F32(1),
                       F32(128),
                       F32(1),
                       {0x02},
                       Zeros(256)});
    };
    Bytes section = U16(count);
    for (int i = 0; i < count; ++i) {
        const Bytes record = i < 128 ? standardRecord(i) : i < 256 ? Zeros(361) : standardRecord(i - 256);
        section.insert(section.end(), record.begin(), record.end());
    }
    ASSERT_EQ(written.size(), 20u + section.size() + 14u);
    EXPECT_EQ(Bytes(written.begin() + 20, written.end() - 14), section);

    ASSERT_EQ(boxes.Boxes().size(), 128u);
    for (const ShownBox& box : boxes.Boxes()) {
        EXPECT_EQ(box.text, "index out of bounds!");
        EXPECT_EQ(box.caption, "GetMaterial");
    }
}

#ifndef _WIN32

namespace {

// Saves model to path in a child process whose files may not grow past
// limit bytes, as on a full disk; with SIGXFSZ ignored, the write or the
// close that crosses the limit fails. Exit status of the child: 0 written
// without a box, 1 refused with exactly the error box, 2 anything else.
int SaveWithFileSizeLimit(ExportModel& model, const std::string& path, rlim_t limit) {
    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit rl{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &rl);
        std::vector<ShownBox> shown;
        SetMessageBoxPresenter([&shown](const char* text, const char* caption, UINT type) {
            shown.push_back(ShownBox{text, caption, type});
        });
        const bool written = SaveModel(model, path);
        int status = 2;
        if (written && shown.empty())
            status = 0;
        else if (!written && shown.size() == 1 && shown[0].text == "Could not write file:\n" + path &&
                 shown[0].caption == "Error" && shown[0].type == (MB_ICONERROR | MB_OK))
            status = 1;
        ::_exit(status);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Saves model over a previous file with the file size limited to each of
// limits in turn: every save is refused with the error box, the previous
// file stays byte for byte and no temporary file is left. Then the whole
// model, size bytes, is saved.
void ExpectRefusedAtEachLimit(ExportModel& model, const TempDir& dir, std::initializer_list<rlim_t> limits,
                              std::size_t size) {
    const std::string path = dir / "model.ms3d";
    const Bytes previous(70000, 0x17);
    WriteFileBytes(path, previous);
    for (rlim_t limit : limits) {
        ASSERT_EQ(SaveWithFileSizeLimit(model, path, limit), 1) << "limit " << limit;
        ASSERT_EQ(ReadFileBytes(path), previous) << "limit " << limit;
        ASSERT_EQ(dir.Entries(), std::vector<std::string>{"model.ms3d"}) << "limit " << limit;
    }
    EXPECT_EQ(SaveWithFileSizeLimit(model, path, size), 0);
    EXPECT_EQ(ReadFileBytes(path).size(), size);
}

} // namespace

// Like ufbx's truncation runs: the output fails at every byte of a small
// file and at chosen bytes of a large one; every time the previous file is
// kept byte for byte, no temporary file stays, and the error box is shown.
TEST_F(Writer, FailingAtAnyByteKeepsThePreviousFileAndReports) {
    const std::string path = dir / "model.ms3d";
    const Bytes previous(1000, 0x42);
    WriteFileBytes(path, previous);
    ExportModel model(&scene);
    const std::size_t size = EmptyExportBytes().size();
    for (rlim_t limit = 0; limit < size; ++limit) {
        ASSERT_EQ(SaveWithFileSizeLimit(model, path, limit), 1) << "limit " << limit;
        ASSERT_EQ(ReadFileBytes(path), previous) << "limit " << limit;
        ASSERT_EQ(dir.Entries(), std::vector<std::string>{"model.ms3d"}) << "limit " << limit;
    }
    EXPECT_EQ(SaveWithFileSizeLimit(model, path, size), 0);
    EXPECT_EQ(ReadFileBytes(path), EmptyExportBytes());
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"model.ms3d"});
}

// Larger than a page of the file system, so the failure also surfaces from
// the writes themselves, not only from the flush at the close.
TEST_F(Writer, FailingInsideALargeFileKeepsThePreviousFileAndReports) {
    ExportModel model(&scene);
    model.vertices.assign(4000, Vertex(1, 2, 3));
    const std::size_t size = 397 + 4000 * 15;
    ExpectRefusedAtEachLimit(model, dir,
                             {rlim_t(0), rlim_t(1), rlim_t(4095), rlim_t(4096), rlim_t(4097), rlim_t(8191),
                              rlim_t(8192), rlim_t(8193), rlim_t(30000), rlim_t(size - 1)},
                             size);
}

// Keys pass through the stream's buffer, which hands the file pieces of a
// fixed size: a failure in the first piece, at its end, in a later piece or
// in the last bytes is reported the same way.
TEST_F(Writer, FailingInsideTheBufferedPiecesKeepsThePreviousFileAndReports) {
    ExportModel model(&scene);
    model.joints.push_back(Joint("Hip", nullptr));
    for (std::size_t i = 0; i < 40000; ++i)
        model.joints[0].rotationKeys.push_back(Key(float(i), 1, 2, 3));
    model.joints[0].numKeyFramesRot = 40000;
    const std::size_t size = 397 + 93 + 16 * 40000;
    const rlim_t piece = RecordStream::kCapacity;
    ExpectRefusedAtEachLimit(model, dir, {rlim_t(0), rlim_t(4096), piece - 1, piece, piece + 1, rlim_t(size - 1)},
                             size);
}

#endif
