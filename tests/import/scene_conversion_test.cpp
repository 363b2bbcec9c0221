// The converter's entry on real scene files: what it fills the host scene
// with, and what it hands the program to print, before and after the export.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "import/scene_conversion.h"
#include "memhost/memory_scene.h"
#include "support/test_support.h"
#include "tools/dialog_clicks.h"
#include "tools/plugin_export.h"

namespace {

const std::string kModels = MS3D_MODELS_DIR;

TEST(SceneConversion, AFileThatCannotBeReadGivesItsReasonAndNothingElse) {
    MemScene scene;
    const SceneConversion conversion = ConvertScene({kModels + "/no-such-file.glb", "", 30, {}}, scene);
    EXPECT_FALSE(conversion.error.empty());
    EXPECT_TRUE(conversion.badClip.empty());
    EXPECT_TRUE(conversion.warnings.empty());
    EXPECT_EQ(scene.Root().NumberOfChildren(), 0);
}

TEST(SceneConversion, AnUnknownClipListsTheFilesClipsAndLeavesTheSceneEmpty) {
    MemScene scene;
    const SceneConversion conversion = ConvertScene({kModels + "/x/Testwuson.X", "Jump", 30, {}}, scene);
    EXPECT_EQ(conversion.badClip,
              "no clip 'Jump'; the file's clips: 0 'Wuson_Run', 1 'Wuson_Walk', 2 'Wuson_Bind'");
    EXPECT_TRUE(conversion.error.empty());
    EXPECT_TRUE(conversion.warnings.empty());
    EXPECT_EQ(scene.Root().NumberOfChildren(), 0);
}

TEST(SceneConversion, AllClipsFollowEachOtherAFrameApartAndEveryClipIsListed) {
    MemScene scene;
    const SceneConversion conversion = ConvertScene({kModels + "/x/Testwuson.X", "all", 30, {}}, scene);
    ASSERT_TRUE(conversion.error.empty()) << conversion.error;
    ASSERT_EQ(conversion.clips.size(), 3u);
    EXPECT_EQ(conversion.clips[0].label, "'Wuson_Run'");
    EXPECT_EQ(conversion.clips[0].firstFrame, 0);
    EXPECT_EQ(conversion.clips[0].lastFrame, 29);
    EXPECT_EQ(conversion.clips[1].firstFrame, 31);
    EXPECT_EQ(conversion.clips[2].label, "'Wuson_Bind'");
    EXPECT_EQ(conversion.clips[2].lastFrame, 141);
    ASSERT_EQ(conversion.contents.clips.size(), 3u);
    EXPECT_EQ(conversion.contents.clips[1].name, "Wuson_Walk");
    EXPECT_FALSE(conversion.contents.bones.empty());
    EXPECT_GT(scene.Root().NumberOfChildren(), 0);
}

TEST(SceneConversion, ContentsNameTheEmbeddedTextureThatIsPlacedBesideTheOutput) {
    MemScene scene;
    const SceneConversion conversion = ConvertScene({kModels + "/gltf/BoxTextured.glb", "", 30, {}}, scene);
    ASSERT_TRUE(conversion.error.empty()) << conversion.error;
    ASSERT_EQ(conversion.contents.meshes.size(), 1u);
    EXPECT_EQ(conversion.contents.meshes[0].vertices, 24);
    EXPECT_EQ(conversion.contents.meshes[0].triangles, 12);
    EXPECT_EQ(conversion.contents.meshes[0].material, "Texture");
    ASSERT_EQ(conversion.contents.materials.size(), 1u);
    EXPECT_TRUE(conversion.contents.materials[0].textured);
    EXPECT_EQ(conversion.contents.materials[0].textureFile, "BoxTextured_0.png");
    EXPECT_TRUE(conversion.clips.empty());

    // Placed after the export, as the written file names it.
    TempDir dir;
    std::ostringstream boxes, summary;
    std::string error;
    ASSERT_EQ(RunPluginExport(scene, dir / "Box.ms3d", ClicksForOptions(ExportOptions{}, true, &error), boxes, summary),
              1);
    EXPECT_TRUE(PlaceConvertedTextures(conversion, dir / "Box.ms3d").empty());
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"BoxTextured_0.png", "box.ms3d"}));
    TempDir empty;
    EXPECT_EQ(PlaceConvertedTextures(conversion, empty / "none.ms3d"),
              std::vector<std::string>{"cannot read the written file '" + empty / "none.ms3d" + "'; no texture placed"});
}

} // namespace
