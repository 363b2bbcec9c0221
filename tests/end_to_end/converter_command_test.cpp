// The converter's command line: its arguments, --info's listing of what the
// reader found, and a conversion with its summary and the textures beside
// the output.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "tools/arguments.h"
#include "tools/export_command.h"

namespace {

const std::string kModels = MS3D_MODELS_DIR;

} // namespace

TEST(ConverterCommand, ParsesInputOutputAndInfo) {
    Arguments two = ParseArguments({"--geometry", "in.glb", "out.ms3d"});
    EXPECT_EQ(two.request, Arguments::Request::Export);
    EXPECT_EQ(two.inputPath, "in.glb");
    EXPECT_EQ(two.outputPath, "out.ms3d");
    Arguments one = ParseArguments({"out.ms3d"});
    EXPECT_EQ(one.inputPath, "");
    EXPECT_TRUE(one.all);
    Arguments info = ParseArguments({"--info", "in.fbx"});
    EXPECT_EQ(info.request, Arguments::Request::Info);
    EXPECT_EQ(info.inputPath, "in.fbx");
    EXPECT_EQ(ParseArguments({"--info"}).request, Arguments::Request::Invalid);
    EXPECT_EQ(ParseArguments({"--info", "a", "b"}).request, Arguments::Request::Invalid);
    EXPECT_EQ(ParseArguments({"a", "b", "c"}).request, Arguments::Request::Invalid);
    EXPECT_EQ(ParseArguments({"", "b.ms3d"}).request, Arguments::Request::Invalid);
}

TEST(ConverterCommand, InfoListsWhatTheReaderFound) {
    std::ostringstream out, err;
    ASSERT_EQ(RunExportCommand({"--info", kModels + "/gltf/BoxTextured.glb"}, out, err), kExitWritten) << err.str();
    EXPECT_EQ(out.str(), "Meshes: 1\n"
                         "   name      vertices  triangles  material\n"
                         "   nodes[1]        24         12  Texture\n"
                         "Total: 24 vertices, 12 triangles, within the file's 65534\n"
                         "Materials: 1\n"
                         "   name     texture\n"
                         "   Texture  BoxTextured_0.png\n"
                         "Bones: 0\n"
                         "Clips: 0\n"
                         "Skinned vertices: 0\n");
    EXPECT_EQ(err.str(), "");

    std::ostringstream out2, err2;
    ASSERT_EQ(RunExportCommand({"--info", kModels + "/gltf/simple_skin.gltf"}, out2, err2), kExitWritten);
    EXPECT_NE(out2.str().find("Bones: 2\n   name\n   nodes[1]\n   nodes[2]\n"), std::string::npos) << out2.str();
    EXPECT_NE(out2.str().find("Clips: 1\n"), std::string::npos);
    EXPECT_NE(out2.str().find("5.500 s"), std::string::npos);

    // How many of the source's bones weigh on each skinned vertex (the file
    // keeps four), counted over the vertices the file holds: the source's
    // 4224 vertices weld into 4220.
    std::ostringstream out4, err4;
    ASSERT_EQ(RunExportCommand({"--info", kModels + "/fbx/animation_with_skeleton.fbx"}, out4, err4), kExitWritten);
    EXPECT_NE(out4.str().find("Total: 4220 vertices"), std::string::npos) << out4.str();
    EXPECT_NE(out4.str().find("Skinned vertices: 4220\n"
                              "         bones  vertices\n"
                              "             3       628\n"
                              "             4       713\n"
                              "   more than 4      2879\n"),
              std::string::npos)
        << out4.str();

    // assimp reads past its arrays on this file: it crashes, or reads what
    // lies there (its skin's bone, the root node, then makes a scene of it).
    std::ostringstream out3, err3;
    if (RunExportCommand({"--info", kModels + "/bad/malformed_skinweights_oob.x"}, out3, err3) == kExitWritten) {
        EXPECT_EQ(out3.str().rfind("Meshes: ", 0), 0u) << out3.str();
        return;
    }
    EXPECT_EQ(out3.str(), "");
    EXPECT_EQ(err3.str().rfind("ms3dexport: cannot read '", 0), 0u) << err3.str();
}

// The demo scene still needs no input, and an input converts with the
// summary and the textures beside the output.
TEST(ConverterCommand, ConvertsWithSummaryAndTextures) {
    TempDir dir;
    std::ostringstream out, err;
    ASSERT_EQ(RunExportCommand({kModels + "/fbx/spider.fbx", dir / "Spider.ms3d"}, out, err), kExitWritten)
        << err.str();
    EXPECT_NE(out.str().find("number of objects:\t19"), std::string::npos) << out.str();
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"SpiderTex.jpg", "drkwood2.jpg", "engineflare1.jpg",
                                                       "spider.ms3d", "wal67ar_small.jpg"}));
}
