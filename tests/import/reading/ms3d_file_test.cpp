// The decoder of written files on bytes made by hand: every section's
// records, the extension's comment and weights (version 1 in parts of 255,
// version 2 in parts of 100), bytes after the joints that are no extension
// left unread, and the section a cut file stops in.
#include <gtest/gtest.h>

#include <cstring>

#include "import/reading/ms3d_file.h"
#include "support/test_support.h"

namespace {

// Low byte first, whatever the host's own order.
std::vector<std::uint8_t> Le16(std::uint16_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
}

// The float's bits are copied into an integer, and Le32 then fixes their order in the file.
std::vector<std::uint8_t> F32(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return Le32(bits);
}

// A text shorter than the field is filled up with zeros; a longer one would be cut at size, with
// no zero to end it.
std::vector<std::uint8_t> Name(const char* text, std::size_t size) {
    std::vector<std::uint8_t> field = Ascii(text);
    field.resize(size, 0);
    return field;
}

// One vertex bound to joint 0, one triangle, one group, one material, one
// joint with a rotation key; then what follows.
std::vector<std::uint8_t> Model(const std::vector<std::uint8_t>& after) {
    // The flags and then the three corners, which all name vertex 0, the only one there is.
    std::vector<std::uint8_t> triangle = Concat({Le16(0), Le16(0), Le16(0), Le16(0)});
    // Nine floats make three normals; indices 1, 4 and 7 are their y, so each normal is (0, 1, 0).
    for (int i = 0; i < 9; ++i)
        triangle = Concat({triangle, F32(i == 1 || i == 4 || i == 7 ? 1.0f : 0.0f)});
    // The three s values come before the three t values, not in pairs. The last two bytes are the
    // smoothing group, 1, and the group index, 0.
    triangle = Concat({triangle, F32(0.25f), F32(0.5f), F32(0.75f), F32(0), F32(0), F32(1), {1, 0}});
    std::vector<std::uint8_t> material = Name("skin", 32);
    // Sixteen floats are four colours of four parts each; the shininess, the transparency, a mode
    // byte and two texture names of 128 bytes follow.
    for (int i = 0; i < 16; ++i)
        material = Concat({material, F32(0.5f)});
    material = Concat({material, F32(10), F32(1), {2}, Name("skin.png", 128), Zeros(128)});
    // The header takes 10 + 4 = 14 bytes, the vertex count ends at 16 and the one vertex, 1 + 12 +
    // 2 bytes, at 31. ACutFileSaysWhereItStops relies on these offsets. The rotation key comes
    // last, so with nothing after it the final byte belongs to the joints.
    return Concat({Ascii("MS3D000000"),
                   Le32(4),
                   Le16(1),
                   {0},
                   F32(1),
                   F32(2),
                   F32(3),
                   {0, 0},
                   Le16(1),
                   triangle,
                   Le16(1),
                   {0},
                   Name("body", 32),
                   Le16(1),
                   Le16(0),
                   {0},
                   Le16(1),
                   material,
                   F32(24),
                   F32(0),
                   Le32(10),
                   Le16(1),
                   {0},
                   Name("hip", 32),
                   Zeros(32),
                   F32(0),
                   F32(0),
                   F32(0),
                   F32(0),
                   F32(1),
                   F32(0),
                   Le16(1),
                   Le16(0),
                   F32(0.5f),
                   F32(0.1f),
                   F32(0.2f),
                   F32(0.3f),
                   after});
}

// A version of 1, then no comments for groups, materials or joints, then a 1 to say that the model
// has a comment, its length and its text.
std::vector<std::uint8_t> Comments() {
    return Concat({Le32(1), Le32(0), Le32(0), Le32(0), Le32(1), Le32(5), Ascii("hello")});
}

TEST(Ms3dFile, DecodesEverySectionAndTheExtension) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> after;
        // The last section that was read to its end.
        Ms3dSection whole;
        std::string comment;
        std::vector<std::uint8_t> weights; // the vertex's three weights, in parts of 255; empty: none read
    };
    // Each weights record holds three joint numbers and three weights; version 2 adds a 32-bit
    // value after them. Its weights of 60 and 40 are brought to the scale of version 1: 60 * 255 /
    // 100 = 153 and 40 * 255 / 100 = 102, which again add up to 255.
    const Case cases[] = {
        {"no extension", {}, Ms3dSection::Joints, "", {}},
        {"comments alone", Comments(), Ms3dSection::Extension, "hello", {}},
        {"weights of version 1",
         Concat({Comments(), Le32(1), {0, 0xff, 0xff, 200, 55, 0}}),
         Ms3dSection::Extension,
         "hello",
         {200, 55, 0}},
        {"weights of version 2",
         Concat({Comments(), Le32(2), {0, 0xff, 0xff, 60, 40, 0}, Le32(0)}),
         Ms3dSection::Extension,
         "hello",
         {153, 102, 0}},
        {"something else after the joints", Ascii("junk"), Ms3dSection::Joints, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const Ms3dContents contents = DecodeMs3d(Model(c.after), &error);
        // Bytes that are no extension are not an error either: only whole, which stays at Joints,
        // tells the two cases apart.
        EXPECT_EQ(error, "");
        EXPECT_EQ(contents.whole, c.whole);
        ASSERT_EQ(contents.vertices.size(), 1u);
        EXPECT_EQ(float(contents.vertices[0].position[2]), 3.0f); // copied out of the packed record
        // The cast to int also makes a failed check print a number and not a character.
        EXPECT_EQ(int(contents.vertices[0].boneId), 0);
        ASSERT_EQ(contents.triangles.size(), 1u);
        EXPECT_EQ(float(contents.triangles[0].s[2]), 0.75f);
        EXPECT_EQ(float(contents.triangles[0].vertexNormals[2][1]), 1.0f);
        EXPECT_EQ(int(contents.triangles[0].groupIndex), 0);
        ASSERT_EQ(contents.groups.size(), 1u);
        EXPECT_EQ(FieldString(contents.groups[0].name), "body");
        EXPECT_EQ(contents.groups[0].triangleIndices, std::vector<std::uint16_t>{0});
        ASSERT_EQ(contents.materials.size(), 1u);
        EXPECT_EQ(FieldString(contents.materials[0].texture), "skin.png");
        EXPECT_EQ(float(contents.materials[0].shininess), 10.0f);
        EXPECT_EQ(contents.frameRate, 24.0f);
        EXPECT_EQ(contents.totalFrames, 10);
        ASSERT_EQ(contents.joints.size(), 1u);
        EXPECT_EQ(FieldString(contents.joints[0].header.name), "hip");
        ASSERT_EQ(contents.joints[0].rotationKeys.size(), 1u);
        EXPECT_EQ(float(contents.joints[0].rotationKeys[0].time), 0.5f);
        EXPECT_EQ(float(contents.joints[0].rotationKeys[0].value[2]), 0.3f);
        EXPECT_EQ(contents.comment, c.comment);
        if (c.weights.empty()) {
            EXPECT_TRUE(contents.vertexWeights.empty());
        } else {
            ASSERT_EQ(contents.vertexWeights.size(), 1u);
            EXPECT_EQ(int(contents.vertexWeights[0].boneIds[0]), 0);
            // The byte 0xff is read as signed, so it becomes -1, which stands for no joint.
            EXPECT_EQ(int(contents.vertexWeights[0].boneIds[1]), -1);
            for (std::size_t k = 0; k < 3; ++k)
                EXPECT_EQ(int(contents.vertexWeights[0].weights[k]), int(c.weights[k]));
        }
    }
}

TEST(Ms3dFile, ACutFileSaysWhereItStops) {
    const std::vector<std::uint8_t> whole = Model({});
    struct Case {
        std::size_t size;
        const char* error;
        Ms3dSection whole;
    };
    // At 5 bytes even the 10-byte signature is incomplete. At 14 the header is whole but the
    // vertex count is missing, at 20 the vertex has begun but does not reach 31, and at 31 the
    // triangle count is missing. One byte short of the end cuts the rotation key, so Animation is
    // the last whole section.
    const Case cases[] = {
        {5, "not a MilkShape 3D file", Ms3dSection::None},
        {14, "cut short in the vertices", Ms3dSection::Header},
        {20, "cut short in the vertices", Ms3dSection::Header},
        {31, "cut short in the triangles", Ms3dSection::Vertices},
        {whole.size() - 1, "cut short in the joints", Ms3dSection::Animation},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        std::string error;
        const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(c.size));
        const Ms3dContents contents = DecodeMs3d(cut, &error);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(contents.whole, c.whole);
    }
    std::vector<std::uint8_t> version3 = whole;
    // Byte 10 follows the 10-character signature and is the low byte of the version, so this turns
    // 4 into 3 and leaves everything else intact.
    version3[10] = 3;
    std::string error;
    DecodeMs3d(version3, &error);
    EXPECT_EQ(error, "a MilkShape 3D file of version 3, not 4");
}

} // namespace
