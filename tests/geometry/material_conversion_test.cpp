// Material conversion: standard materials field by field, bitmap file names,
// the default record for other materials, out-of-range indices, and the
// directory stripping of map paths.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "geometry/material_conversion.h"
#include "memhost/memory_scene.h"
#include "model/export_model.h"
#include "support/test_support.h"

namespace {

// Packed record fields are read by value: the test macros take references,
// which must not bind to a misaligned member.
template <class T>
T ByValue(T value) {
    return value;
}

::testing::AssertionResult SameRecord(const ExportMaterial& actual, const ExportMaterial& expected) {
    // The records are compared byte by byte, so what follows a name's terminator counts as well,
    // and floats must match bit for bit. The offset in the message leads to the field: the name
    // fills bytes 0 to 31 and the ambient colour starts at 32.
    const auto* a = reinterpret_cast<const unsigned char*>(&actual);
    const auto* e = reinterpret_cast<const unsigned char*>(&expected);
    for (std::size_t i = 0; i < sizeof(ExportMaterial); ++i) {
        if (a[i] != e[i])
            return ::testing::AssertionFailure()
                   << "first difference at byte " << i << ": " << int(a[i]) << ", expected " << int(e[i]);
    }
    return ::testing::AssertionSuccess();
}

// The fourth component is fixed at 1, since the colours given here have three parts while the
// record's fields have four.
void SetColour(float (&field)[4], float r, float g, float b) {
    field[0] = r;
    field[1] = g;
    field[2] = b;
    field[3] = 1.0f;
}

// The record of a standard material with the host's default colours, as
// MemStdMat makes it, before anything else is set.
ExportMaterial DefaultsRecord(const char* name) {
    // Fields not set below, such as texture and alphamap, keep the values a new ExportMaterial
    // starts with, and the comparison covers them too.
    ExportMaterial m;
    // Copies at most 31 characters and fills the rest of those 31 bytes with zeros; the last byte
    // stays as the new record has it.
    std::strncpy(m.name, name, sizeof m.name - 1);
    SetColour(m.ambient, 0.5f, 0.5f, 0.5f);
    SetColour(m.diffuse, 0.5f, 0.5f, 0.5f);
    SetColour(m.specular, 1, 1, 1);
    SetColour(m.emissive, 0, 0, 0);
    // This is what a specular level of 0 gives, by the formula 128 * (1 - level).
    m.shininess = 128.0f;
    m.transparency = 1.0f;
    m.mode = 2;
    return m;
}

// Tests fill the material list through Listed and then call GetMaterial with a position in that
// list. The boxes recorder shows whether a message came up on the way.
class MaterialConversion : public ::testing::Test {
protected:
    // The first call makes index 0, the next index 1 and so on. The returned reference is for
    // setting up the material afterwards, which still counts because GetMaterial reads it later.
    MemStdMat& Listed(const std::string& name) {
        MemStdMat* material = scene.MakeStdMat(name);
        model.materials.push_back(material);
        return *material;
    }

    BoxRecorder boxes;
    // The scene has to be declared before the model, which takes its address: members are
    // initialised in the order of declaration.
    MemScene scene;
    ExportModel model{&scene};
};

TEST_F(MaterialConversion, StandardMaterialFieldByField) {
    // This takes index 0, so the test would fail if GetMaterial ignored its index and took the
    // first material.
    Listed("Unused");
    Listed("Steel")
        .SetAmbient(Color(0.1f, 0.2f, 0.3f))
        .SetDiffuse(Color(0.4f, 0.5f, 0.6f))
        .SetSpecular(Color(0.7f, 0.8f, 0.9f))
        .SetShininess(0.9f)
        .SetShinStr(0.25f)
        .SetOpacity(0.3f);

    ExportMaterial expected;
    std::strcpy(expected.name, "Steel");
    SetColour(expected.ambient, 0.1f, 0.2f, 0.3f);
    SetColour(expected.diffuse, 0.4f, 0.5f, 0.6f);
    SetColour(expected.specular, 0.7f, 0.8f, 0.9f);
    SetColour(expected.emissive, 0, 0, 0);
    // Comes from the specular level 0.25: 128 * (1 - 0.25) = 96. The host's own shininess value,
    // set to 0.9 above, does not enter the record, whereas the opacity goes into transparency
    // unchanged.
    expected.shininess = 96.0f;
    expected.transparency = 0.3f;
    expected.mode = 2;
    EXPECT_TRUE(SameRecord(GetMaterial(model, 1), expected));
    EXPECT_TRUE(boxes.Boxes().empty());
}

struct ShininessCase {
    float specularLevel;
    float shininess;
};

// Combines the material fixture with the table, so each row runs as a test of its own on a new
// scene and model.
class Shininess : public MaterialConversion, public ::testing::WithParamInterface<ShininessCase> {};

TEST_P(Shininess, FollowsTheSpecularLevel) {
    Listed("Shiny").SetShinStr(GetParam().specularLevel);
    EXPECT_EQ(ByValue(GetMaterial(model, 0).shininess), GetParam().shininess);
}

// The rows follow 128 * (1 - level), so a stronger highlight gives a smaller number: 0.5 gives 64
// and 1 gives 0. A level of 2.5 would give -192 and is held at 0.
INSTANTIATE_TEST_SUITE_P(Table, Shininess,
                         ::testing::Values(ShininessCase{0.0f, 128.0f}, ShininessCase{0.25f, 96.0f},
                                           ShininessCase{0.5f, 64.0f}, ShininessCase{1.0f, 0.0f},
                                           ShininessCase{2.5f, 0.0f}));

// A file in the diffuse slot replaces the material's own diffuse colour with white. Ambient and
// specular keep the values set here, and only the part of the path after the last separator is
// stored.
TEST_F(MaterialConversion, DiffuseBitmapGivesItsFileNameAndAWhiteDiffuse) {
    Listed("Wood")
        .SetAmbient(Color(0.1f, 0.2f, 0.3f))
        .SetSpecular(Color(0.7f, 0.8f, 0.9f))
        .SetDiffuse(Color(0.4f, 0.5f, 0.6f))
        .SetSubTexmap(ID_DI, scene.MakeBitmapTex("C:\\maps\\wood.jpg"));

    ExportMaterial expected = DefaultsRecord("Wood");
    SetColour(expected.ambient, 0.1f, 0.2f, 0.3f);
    SetColour(expected.specular, 0.7f, 0.8f, 0.9f);
    SetColour(expected.diffuse, 1, 1, 1);
    std::strcpy(expected.texture, "wood.jpg");
    EXPECT_TRUE(SameRecord(GetMaterial(model, 0), expected));
}

// Unlike the diffuse slot, the opacity slot changes no colour and leaves the transparency at 1;
// only the alphamap field is filled.
TEST_F(MaterialConversion, OpacityBitmapGivesTheAlphaMapAndNoColourChange) {
    Listed("Fence").SetSubTexmap(ID_OP, scene.MakeBitmapTex("D:/tex/mask.tga"));
    ExportMaterial expected = DefaultsRecord("Fence");
    std::strcpy(expected.alphamap, "mask.tga");
    EXPECT_TRUE(SameRecord(GetMaterial(model, 0), expected));
}

TEST_F(MaterialConversion, OnlyTopLevelBitmapsWithAFileCount) {
    // The bitmap hangs one level below the map in the diffuse slot. Maps are not searched
    // downwards, so nested.png does not reach the record and the diffuse colour is not whitened.
    MemTexmap* checker = scene.MakeTexmap();
    checker->SetSubTexmap(0, scene.MakeBitmapTex("C:\\maps\\nested.png"));
    Listed("Procedural").SetSubTexmap(ID_DI, checker);
    // Covers two ways of yielding no file name: a bitmap whose name is null, and a map that is no
    // bitmap at all.
    Listed("NoFile").SetSubTexmap(ID_DI, scene.MakeBitmapTex(nullptr)).SetSubTexmap(ID_OP, scene.MakeTexmap());
    // A bitmap in another slot (specular) is not looked at.
    Listed("Specular").SetSubTexmap(ID_SP, scene.MakeBitmapTex("shine.png"));

    EXPECT_TRUE(SameRecord(GetMaterial(model, 0), DefaultsRecord("Procedural")));
    EXPECT_TRUE(SameRecord(GetMaterial(model, 1), DefaultsRecord("NoFile")));
    EXPECT_TRUE(SameRecord(GetMaterial(model, 2), DefaultsRecord("Specular")));
}

// The host names a bitmap that has no file with an empty string, not only
// with null: either way the slot counts as holding no bitmap file, so the
// diffuse colour stays as read (a white diffuse would paint the model white
// with no texture to show).
TEST_F(MaterialConversion, BitmapsWithAnEmptyFileNameCountAsNoFile) {
    Listed("Empty").SetSubTexmap(ID_DI, scene.MakeBitmapTex("")).SetSubTexmap(ID_OP, scene.MakeBitmapTex(""));
    Listed("Null").SetSubTexmap(ID_DI, scene.MakeBitmapTex(nullptr)).SetSubTexmap(ID_OP, scene.MakeBitmapTex(nullptr));
    EXPECT_TRUE(SameRecord(GetMaterial(model, 0), DefaultsRecord("Empty")));
    EXPECT_TRUE(SameRecord(GetMaterial(model, 1), DefaultsRecord("Null")));
}

TEST_F(MaterialConversion, AnimatedParametersAreReadAtAnimStart) {
    // The range starts at 320, which is neither time 0 nor the end, so a reading at either of
    // those gives other numbers.
    scene.SetTime(160, 30, 320, 960);
    // This model is built after the range was set; the fixture's own was built before it, so it is
    // not used here.
    ExportModel late(&scene);
    MemStdMat* material = scene.MakeStdMat("Pulse");
    material->SetDiffuseKey(0, Color(0, 0, 0)).SetDiffuseKey(320, Color(0.25f, 0.5f, 0.75f));
    material->SetDiffuseKey(960, Color(1, 1, 1));
    // At 320 the level is 0.5, which gives 128 * (1 - 0.5) = 64. Read at 0 it would give 0, and
    // read at 960 it would give 128.
    material->SetShinStrKey(0, 1.0f).SetShinStrKey(320, 0.5f).SetShinStrKey(960, 0.0f);
    material->SetOpacityKey(0, 0.0f).SetOpacityKey(320, 0.5f).SetOpacityKey(960, 1.0f);
    late.materials.push_back(material);

    ExportMaterial expected = DefaultsRecord("Pulse");
    SetColour(expected.diffuse, 0.25f, 0.5f, 0.75f);
    expected.shininess = 64.0f;
    expected.transparency = 0.5f;
    EXPECT_TRUE(SameRecord(GetMaterial(late, 0), expected));
}

TEST_F(MaterialConversion, NameKeepsAtMost32Characters) {
    // The string has 40 characters. Cut to 31 it leaves room for one terminator in the 32-byte
    // field; uncut it fills the field completely.
    const std::string forty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd";
    Listed(forty.substr(0, 31));
    Listed(forty);
    const ExportMaterial shorter = GetMaterial(model, 0);
    char expected[32] = {};
    std::memcpy(expected, forty.data(), 31);
    EXPECT_EQ(std::memcmp(shorter.name, expected, 32), 0);
    const ExportMaterial longer = GetMaterial(model, 1);
    EXPECT_EQ(std::memcmp(longer.name, forty.data(), 32), 0);
    // No terminator: the ambient colour follows at once.
    EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(&longer) + 32, reinterpret_cast<const char*>(&shorter) + 32,
                          sizeof(ExportMaterial) - 32),
              0);
}

TEST_F(MaterialConversion, OtherMaterialsGiveTheDefaultRecordSilently) {
    // The sub-material is a standard one, yet the default record comes back: the outer material's
    // class decides and its parts are not looked into.
    MemMtl* multi = scene.MakeMtl("Multi");
    multi->AddSubMtl(scene.MakeStdMat("Inner"));
    model.materials.push_back(multi);
    model.materials.push_back(scene.MakeMtl("Shell", Class_ID(0x3b, 0)));
    EXPECT_TRUE(SameRecord(GetMaterial(model, 0), DefaultMaterial()));
    EXPECT_TRUE(SameRecord(GetMaterial(model, 1), DefaultMaterial()));
    EXPECT_STREQ(GetMaterial(model, 0).name, "Material01");
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(MaterialConversion, RecordsFollowTheListOrTheDefaultStandsAlone) {
    // With an empty list the conversion still yields one record, the default one.
    ConvertMaterials(model);
    ASSERT_EQ(model.materialRecords.size(), 1u);
    EXPECT_TRUE(SameRecord(model.materialRecords[0], DefaultMaterial()));

    Listed("First");
    model.materials.push_back(scene.MakeMtl("Shell", Class_ID(0x3b, 0)));
    Listed("First"); // another material of the same name
    ConvertMaterials(model);
    // The model was converted once before, so a conversion that appended would leave 4 records
    // here. The count of 3 shows that the records are rebuilt from the list.
    ASSERT_EQ(model.materialRecords.size(), 3u);
    EXPECT_TRUE(SameRecord(model.materialRecords[0], DefaultsRecord("First")));
    EXPECT_TRUE(SameRecord(model.materialRecords[1], DefaultMaterial()));
    // Records go by position and not by name, so the second material called First gets its own and
    // a group's index stays valid.
    EXPECT_TRUE(SameRecord(model.materialRecords[2], DefaultsRecord("First")));
    EXPECT_TRUE(boxes.Boxes().empty());
}

class OutOfBounds : public MaterialConversion, public ::testing::WithParamInterface<int> {};

TEST_P(OutOfBounds, ShowsTheBoxAndGivesTheAllZeroRecord) {
    Listed("Only");
    // The index is a signed byte, so 128 arrives as -128 and is as far out of range as -1. With
    // one material listed, 1 is the first index past the end.
    const ExportMaterial record = GetMaterial(model, std::int8_t(GetParam()));
    ExportMaterial zero;
    // The bytes are cleared directly, so the expected record does not depend on the values a new
    // ExportMaterial starts with.
    std::memset(reinterpret_cast<void*>(&zero), 0, sizeof zero);
    EXPECT_TRUE(SameRecord(record, zero));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "index out of bounds!");
    EXPECT_EQ(boxes.Boxes()[0].caption, "GetMaterial");
    EXPECT_EQ(boxes.Boxes()[0].type, MB_ICONERROR);
    // A bad index leaves the list as it was.
    EXPECT_EQ(model.materials.size(), 1u);
}

// -1; the count; the writer's loop counter 128 as a byte.
INSTANTIATE_TEST_SUITE_P(Table, OutOfBounds, ::testing::Values(-1, 1, -128, 127));

struct StripCase {
    const char* path;
    const char* stripped;
};

class StripDirectoryTable : public ::testing::TestWithParam<StripCase> {};

TEST_P(StripDirectoryTable, KeepsWhatFollowsTheLastSeparator) {
    // StripDirectory changes its argument in place and a string literal must not be written to, so
    // the path is copied first; the + 1 takes the terminator along.
    std::vector<char> buffer(GetParam().path, GetParam().path + std::strlen(GetParam().path) + 1);
    StripDirectory(buffer.data());
    EXPECT_STREQ(buffer.data(), GetParam().stripped);
}

// Both kinds of slash count and the last one of either kind decides, so a mixed path still gives
// last.png. A path ending in a separator leaves an empty name, and one without a separator stays
// as it is.
INSTANTIATE_TEST_SUITE_P(Table, StripDirectoryTable,
                         ::testing::Values(StripCase{"C:\\maps\\wood.jpg", "wood.jpg"},
                                           StripCase{"tex/skin.tga", "skin.tga"}, StripCase{"\\wood.jpg", "wood.jpg"},
                                           StripCase{"wood.jpg", "wood.jpg"},
                                           StripCase{"C:/maps\\mixed/last.png", "last.png"}, StripCase{"dir/", ""},
                                           StripCase{"", ""}));

class LongMapName : public MaterialConversion, public ::testing::WithParamInterface<int> {};

TEST_P(LongMapName, FileNameFitsWhateverTheDirectory) {
    std::string name;
    for (int i = 0; i < GetParam(); ++i)
        name += char('a' + i % 26);
    // The directory has 304 characters, more than the 128 bytes of the field. The file name
    // survives only if the directory is removed before the text is cut to size.
    const std::string directory = "C:\\" + std::string(300, 'd') + "\\";
    Listed("Long")
        .SetSubTexmap(ID_DI, scene.MakeBitmapTex((directory + name).c_str()))
        .SetSubTexmap(ID_OP, scene.MakeBitmapTex(("D:/" + name).c_str()));

    const ExportMaterial record = GetMaterial(model, 0);
    // One byte is kept for the terminator, so at most 127 characters are stored: a name of 127
    // stays whole, one of 128 loses its last character and one of 200 loses 73.
    const std::size_t kept = name.size() < 128 ? name.size() : 127;
    char expected[128] = {};
    std::memcpy(expected, name.data(), kept);
    // The whole field is compared, which also checks that the bytes behind a shorter name are
    // zero.
    EXPECT_EQ(std::memcmp(record.texture, expected, 128), 0);
    EXPECT_EQ(std::memcmp(record.alphamap, expected, 128), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, LongMapName, ::testing::Values(127, 128, 200));

} // namespace
