// The converter's entry on real scene files: what it fills the host scene
// with, and what it hands the program to print, before and after the export.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "import/scene_conversion.h"
#include "memhost/memory_modifiers.h"
#include "memhost/memory_node.h"
#include "memhost/memory_objects.h"
#include "memhost/memory_scene.h"
#include "support/test_support.h"
#include "tools/dialog_clicks.h"
#include "tools/plugin_export.h"

namespace {

// The paths joined to this folder start with their own slash, so the folder is given without one
// at its end.
const std::string kModels = MS3D_MODELS_DIR;

TEST(SceneConversion, AFileThatCannotBeReadGivesItsReasonAndNothingElse) {
    MemScene scene;
    const SceneConversion conversion = ConvertScene({kModels + "/no-such-file.glb", "", 30, {}}, scene);
    EXPECT_FALSE(conversion.error.empty());
    // An unreadable file reports through error alone; badClip is kept for a file that was read but
    // lacks the clip asked for.
    EXPECT_TRUE(conversion.badClip.empty());
    EXPECT_TRUE(conversion.warnings.empty());
    EXPECT_EQ(scene.Root().NumberOfChildren(), 0);
}

TEST(SceneConversion, AnUnknownClipListsTheFilesClipsAndLeavesTheSceneEmpty) {
    MemScene scene;
    const SceneConversion conversion = ConvertScene({kModels + "/x/Testwuson.X", "Jump", 30, {}}, scene);
    // The list gives each clip's index beside its name, since a clip can be chosen by either.
    EXPECT_EQ(conversion.badClip, "no clip 'Jump'; the file's clips: 0 'Wuson_Run', 1 'Wuson_Walk', 2 'Wuson_Bind'");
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
    // Both ends of a clip's range are inclusive. The first covers frames 0 to 29 and the second
    // starts at 31, so frame 30 alone lies between them.
    EXPECT_EQ(conversion.clips[0].firstFrame, 0);
    EXPECT_EQ(conversion.clips[0].lastFrame, 29);
    EXPECT_EQ(conversion.clips[1].firstFrame, 31);
    EXPECT_EQ(conversion.clips[2].label, "'Wuson_Bind'");
    EXPECT_EQ(conversion.clips[2].lastFrame, 141);
    ASSERT_EQ(conversion.contents.clips.size(), 3u);
    // The contents carry the bare clip name, while the label above carries it in quotes, ready to
    // print.
    EXPECT_EQ(conversion.contents.clips[1].name, "Wuson_Walk");
    EXPECT_FALSE(conversion.contents.bones.empty());
    EXPECT_GT(scene.Root().NumberOfChildren(), 0);
}

TEST(SceneConversion, ContentsNameTheEmbeddedTextureThatIsPlacedBesideTheOutput) {
    MemScene scene;
    const SceneConversion conversion = ConvertScene({kModels + "/gltf/BoxTextured.glb", "", 30, {}}, scene);
    ASSERT_TRUE(conversion.error.empty()) << conversion.error;
    ASSERT_EQ(conversion.contents.meshes.size(), 1u);
    // Six faces with four corners of their own give 24 vertices, and two triangles each give 12:
    // corners are not shared between faces.
    EXPECT_EQ(conversion.contents.meshes[0].vertices, 24);
    EXPECT_EQ(conversion.contents.meshes[0].triangles, 12);
    EXPECT_EQ(conversion.contents.meshes[0].material, "Texture");
    ASSERT_EQ(conversion.contents.materials.size(), 1u);
    EXPECT_TRUE(conversion.contents.materials[0].textured);
    EXPECT_EQ(conversion.contents.materials[0].textureFile, "BoxTextured_0.png");
    // An empty clip choice on a file without animation takes no clip and is no error.
    EXPECT_TRUE(conversion.clips.empty());

    // Placed after the export, as the written file names it.
    TempDir dir;
    std::ostringstream boxes, summary;
    std::string error;
    // The export has to succeed first, because placing the textures reads the written file to
    // learn which ones it names.
    ASSERT_EQ(RunPluginExport(scene, dir / "Box.ms3d", ClicksForOptions(ExportOptions{}, true, &error), boxes, summary),
              1);
    EXPECT_TRUE(PlaceConvertedTextures(conversion, dir / "Box.ms3d").empty());
    // The model is listed in lower case although Box.ms3d was asked for, while the texture keeps
    // its capitals.
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"BoxTextured_0.png", "box.ms3d"}));
    TempDir empty;
    // Nothing was exported into this folder, so the read fails and the call returns that one line
    // instead of placing the texture.
    EXPECT_EQ(
        PlaceConvertedTextures(conversion, empty / "none.ms3d"),
        std::vector<std::string>{"cannot read the written file '" + empty / "none.ms3d" + "'; no texture placed"});
}

// Every node below node, depth first.
void CollectNodes(INode* node, std::vector<INode*>& nodes) {
    for (int i = 0; i < node->NumberOfChildren(); ++i) {
        // A node goes in before its descendants and the starting node is left out. Two scenes with
        // the same tree therefore give lists that can be compared index by index, which the
        // counting test below relies on.
        nodes.push_back(node->GetChildNode(i));
        CollectNodes(node->GetChildNode(i), nodes);
    }
}

// Converts each file twice with choices that differ in countOnly alone, then compares the reported
// contents and walks both node trees side by side. The files cover several formats, so skinned,
// animated and plain meshes all pass through both ways.
TEST(SceneConversion, countingAloneListsWhatTheConversionDoesWithoutKeepingMeshesOrSkins) {
    for (const char* file : {"/x/Testwuson.X", "/gltf/simple_skin.gltf", "/gltf/BoxTextured.glb", "/fbx/spider.fbx",
                             "/md5/SimpleCube.md5mesh", "/b3d/WusonBlitz.b3d"}) {
        SCOPED_TRACE(file);
        ConversionChoices choices{kModels + file, "all", 30, {}};
        choices.simplify = false; // as --info counts
        choices.vertexWeights = true;
        MemScene kept, counted;
        const SceneConversion whole = ConvertScene(choices, kept);
        // Set only after the full conversion has run, since both calls share this one choices
        // object.
        choices.countOnly = true;
        const SceneConversion counts = ConvertScene(choices, counted);
        ASSERT_TRUE(whole.error.empty()) << whole.error;
        EXPECT_EQ(counts.error, whole.error);
        EXPECT_EQ(counts.warnings, whole.warnings);
        const SceneContents& a = whole.contents;
        const SceneContents& b = counts.contents;
        // Sizes are asserted before the loop, as it indexes both lists with the same m.
        ASSERT_EQ(b.meshes.size(), a.meshes.size());
        for (std::size_t m = 0; m < a.meshes.size(); ++m) {
            EXPECT_EQ(b.meshes[m].name, a.meshes[m].name);
            EXPECT_EQ(b.meshes[m].vertices, a.meshes[m].vertices);
            EXPECT_EQ(b.meshes[m].triangles, a.meshes[m].triangles);
            EXPECT_EQ(b.meshes[m].material, a.meshes[m].material);
        }
        ASSERT_EQ(b.materials.size(), a.materials.size());
        EXPECT_EQ(b.bones, a.bones);
        EXPECT_EQ(b.clips.size(), a.clips.size());
        EXPECT_EQ(b.total.vertices, a.total.vertices);
        EXPECT_EQ(b.total.triangles, a.total.triangles);
        EXPECT_EQ(b.influences, a.influences);

        // The counted scene's mesh nodes hold no geometry and no modifier.
        std::vector<INode*> keptNodes, countedNodes;
        CollectNodes(&kept.Root(), keptNodes);
        CollectNodes(&counted.Root(), countedNodes);
        ASSERT_EQ(countedNodes.size(), keptNodes.size());
        int keptVertices = 0;
        for (std::size_t n = 0; n < keptNodes.size(); ++n) {
            EXPECT_STREQ(countedNodes[n]->GetName(), keptNodes[n]->GetName());
            // A node with a modifier refers to a derived object that wraps its base object, so
            // this class id would reveal a skin left on a counted node.
            EXPECT_NE(countedNodes[n]->GetObjectRef()->SuperClassID(), GEN_DERIVOB_CLASS_ID);
            // Evaluating the node gives the object at the end of its modifier stack. The cast
            // gives null for an object of another kind, and the two scenes must agree on that node
            // by node.
            auto* keptObject = dynamic_cast<MemObject*>(keptNodes[n]->EvalWorldState(0).obj);
            auto* countedObject = dynamic_cast<MemObject*>(countedNodes[n]->EvalWorldState(0).obj);
            ASSERT_EQ(countedObject != nullptr, keptObject != nullptr);
            if (keptObject && keptObject->Converted()) {
                keptVertices += keptObject->Converted()->GetMesh().numVerts;
                // Counting still creates the mesh object and leaves only its geometry empty, so
                // the tree and the object kinds stay the same.
                ASSERT_NE(countedObject->Converted(), nullptr);
                EXPECT_EQ(countedObject->Converted()->GetMesh().numVerts, 0);
                EXPECT_EQ(countedObject->Converted()->GetMesh().numFaces, 0);
            }
        }
        // Ties the reported total to the vertices really stored in the full scene. Without it, the
        // two conversions could agree on the same wrong count, or the loop could pass without
        // having met a mesh.
        EXPECT_EQ(static_cast<std::size_t>(keptVertices), a.total.vertices);
    }
}

} // namespace
