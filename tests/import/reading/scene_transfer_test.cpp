// The scene as the reading child sends it to its parent: it comes back
// whole, and a message cut short or too long is refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "import/reading/scene_transfer.h"
#include "support/imported_records.h"

// Fills the scene's lists with at least one entry each, so that a field written and read in
// different orders shifts the bytes after it and shows up in the comparisons.
TEST(SceneTransfer, RoundTripsAndRefusesCutMessages) {
    ImportedScene scene;
    scene.nodes = {Node("Root", -1, {0}), Node("Child", 0)};
    scene.nodes[1].cameraOrLight = true;
    scene.nodes[1].nodeToParent = Placed(1, 2, 3, 4, 5, 6);
    scene.meshes = {Quad("q")};
    scene.meshes[0].bones = {"Hip", "Spine"};
    scene.materials.resize(2);
    scene.materials[1].name = "M";
    scene.materials[1].texture = "t.png";
    scene.materials[1].embeddedTexture = 0;
    scene.embeddedTextures = {EmbeddedTexture{"t.png", {1, 2, 3}}};
    scene.meshes[0].skin = {ImportedSkinBone{"Hip", 0, {2, 0, 0, 1, 0, 2, 0, 0, 0, 0, 2, 3}, {{0, 0.25f}, {3, 1}}}};
    ImportedChannel walking;
    walking.node = 1;
    walking.positions = {{0.5, {1, 2, 3}}};
    walking.rotations = {{0, {0, 1, 0, 0}}, {1.5, {1, 0, 0, 0}}};
    walking.scales = {{1, {2, 2, 2}}};
    scene.clips = {ImportedClip{"Walk", 1.5, {walking}, 30}};
    scene.warnings = {"one", "two"};
    const std::vector<std::uint8_t> bytes = SerializeScene(scene);

    ImportedScene back;
    ASSERT_TRUE(DeserializeScene(bytes, back));
    // Writing the result again compares every transferred field at once. A field the writer leaves
    // out would pass here unnoticed, which is why some values are also checked one by one below.
    EXPECT_EQ(SerializeScene(back), bytes);
    EXPECT_EQ(back.nodes[1].name, "Child");
    EXPECT_TRUE(back.nodes[1].cameraOrLight);
    EXPECT_EQ(back.nodes[1].nodeToParent.m[2][3], 6.0f);
    EXPECT_EQ(back.meshes[0].triangles, scene.meshes[0].triangles);
    EXPECT_EQ(back.meshes[0].bones, scene.meshes[0].bones);
    EXPECT_EQ(back.embeddedTextures[0].bytes, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(back.clips[0].durationSeconds, 1.5);
    EXPECT_EQ(back.clips[0].ticksPerSecond, 30);
    EXPECT_EQ(back.warnings, scene.warnings);

    // Starts with the empty message and goes on in steps of 7 bytes, so cuts fall inside values as
    // well as between them. The bound keeps the whole message out of the loop.
    for (std::size_t cut = 0; cut < bytes.size(); cut += 7) {
        ImportedScene partial;
        EXPECT_FALSE(DeserializeScene(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + cut), partial)) << cut;
    }
    std::vector<std::uint8_t> longer = bytes;
    // One spare zero byte is enough for refusal: the reader must end exactly at the message's end.
    longer.push_back(0);
    ImportedScene extra;
    EXPECT_FALSE(DeserializeScene(longer, extra));
}
