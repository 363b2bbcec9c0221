// The texture names a written file holds, read from hand-made file bytes: the
// sections before the materials are stepped over by their counts.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "import/textures/written_textures.h"
#include "support/test_support.h"

namespace {

std::vector<std::uint8_t> Le16(std::uint16_t value) {
    return {static_cast<std::uint8_t>(value & 0xff), static_cast<std::uint8_t>(value >> 8)};
}

// A text in a zero-padded field of size bytes (cut to it, no terminator
// when it fills the field).
std::vector<std::uint8_t> Field(const std::string& text, std::size_t size) {
    std::vector<std::uint8_t> field(text.begin(), text.end());
    field.resize(size, 0);
    return field;
}

// A 361-byte material record naming texture.
std::vector<std::uint8_t> Material(const std::string& texture) {
    return Concat({Field("M", 32), Zeros(4 * 16 + 4 + 4 + 1), Field(texture, 128), Field("alpha.png", 128)});
}

// The file up to the end of its materials: two vertices, one triangle, two
// groups (one of two triangle indices, one of none), then the materials.
std::vector<std::uint8_t> FileUpToMaterials(const std::vector<std::string>& textures) {
    std::vector<std::uint8_t> bytes = Concat({Ascii("MS3D000000"),
                                              Le32(4),
                                              Le16(2),
                                              Zeros(2 * 15),
                                              Le16(1),
                                              Zeros(70),
                                              Le16(2),
                                              Zeros(1),
                                              Field("g1", 32),
                                              Le16(2),
                                              Le16(0),
                                              Le16(0),
                                              {0},
                                              Zeros(1),
                                              Field("g2", 32),
                                              Le16(0),
                                              {0xff}});
    bytes = Concat({bytes, Le16(static_cast<std::uint16_t>(textures.size()))});
    for (const std::string& texture : textures)
        bytes = Concat({bytes, Material(texture)});
    return bytes;
}

} // namespace

TEST(WrittenTextures, NamesEveryMaterialsTextureOnceWithoutEmptyOnes) {
    TempDir dir;
    const std::string full(128, 'x'); // fills the field: no zero byte ends it
    std::vector<std::uint8_t> bytes = FileUpToMaterials({"a.png", "", "b.jpg", "a.png", full});
    // What follows the materials (the rest of the file) is not read.
    bytes = Concat({bytes, Zeros(4), Ascii("whatever follows")});
    WriteFileBytes(dir / "m.ms3d", bytes);
    std::set<std::string> names;
    ASSERT_TRUE(TexturesNamedBy(dir / "m.ms3d", &names));
    EXPECT_EQ(names, (std::set<std::string>{"a.png", "b.jpg", full}));
}

TEST(WrittenTextures, AFileWithoutMaterialsNamesNone) {
    TempDir dir;
    WriteFileBytes(dir / "m.ms3d", FileUpToMaterials({}));
    std::set<std::string> names;
    EXPECT_TRUE(TexturesNamedBy(dir / "m.ms3d", &names));
    EXPECT_TRUE(names.empty());
}

// Cut anywhere before the materials end, the file is refused, however far
// it got; a file that ends with its materials is not cut.
TEST(WrittenTextures, AFileCutBeforeItsMaterialsEndIsRefused) {
    TempDir dir;
    const std::vector<std::uint8_t> whole = FileUpToMaterials({"a.png", "b.png"});
    std::set<std::string> names;
    WriteFileBytes(dir / "m.ms3d", whole);
    ASSERT_TRUE(TexturesNamedBy(dir / "m.ms3d", &names));
    for (std::size_t size = 0; size < whole.size(); ++size) {
        WriteFileBytes(dir / "m.ms3d", std::vector<std::uint8_t>(whole.begin(), whole.begin() + size));
        std::set<std::string> cut;
        EXPECT_FALSE(TexturesNamedBy(dir / "m.ms3d", &cut)) << size << " of " << whole.size() << " bytes";
    }
}

TEST(WrittenTextures, AFileThatCannotBeReadIsRefused) {
    TempDir dir;
    std::set<std::string> names;
    EXPECT_FALSE(TexturesNamedBy(dir / "missing.ms3d", &names));
    EXPECT_FALSE(TexturesNamedBy(dir.Path(), &names)); // a folder
    EXPECT_TRUE(names.empty());
}
