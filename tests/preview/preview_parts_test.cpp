// The preview's parts on their own: which frames a sheet shows, how the
// file's joints and weights pose its vertices, how the camera frames them,
// and the command line's preview switches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "preview/frame_posing.h"
#include "preview/sheet_camera.h"
#include "preview/sheet_layout.h"
#include "tools/arguments.h"

namespace {

std::vector<long> FramesOfRow(const SheetLayout& layout, int row, double framesPerSecond) {
    std::vector<long> frames;
    for (const SheetCell& cell : layout.cells) {
        if (cell.row == row)
            frames.push_back(std::lround(cell.seconds * framesPerSecond));
    }
    return frames;
}

} // namespace

// Testwuson.X's clips as --clip all places them at 30 fps.
TEST(SheetLayout, RestPoseThenSixFramesOfEachClipARow) {
    const SheetLayout layout = LayOutSheet({{"'Wuson_Run'", 0, 30, 0, 29},
                                            {"'Wuson_Walk'", 0, 30, 31, 139},
                                            {"'Wuson_Bind'", 0, 30, 141, 141},
                                            {"", 0, 30, 0, 2}});
    EXPECT_EQ(layout.rows, 5);
    EXPECT_EQ(layout.columns, 6);
    ASSERT_EQ(layout.cells.size(), 1u + 6 + 6 + 1 + 3);
    EXPECT_EQ(layout.cells[0].label, "rest pose");
    EXPECT_EQ(layout.cells[0].fileClip, -1);
    EXPECT_EQ(FramesOfRow(layout, 1, 30), (std::vector<long>{0, 6, 12, 17, 23, 29}));
    EXPECT_EQ(FramesOfRow(layout, 2, 30), (std::vector<long>{31, 53, 74, 96, 117, 139}));
    EXPECT_EQ(FramesOfRow(layout, 3, 30), (std::vector<long>{141}));
    EXPECT_EQ(FramesOfRow(layout, 4, 30), (std::vector<long>{0, 1, 2}));
    EXPECT_EQ(layout.cells[2].label, "'Wuson_Run' frame 6");
    EXPECT_EQ(layout.cells[2].column, 1);
    EXPECT_EQ(layout.cells.back().label, "frame 2");

    const SheetLayout still = LayOutSheet({});
    EXPECT_EQ(still.rows, 1);
    EXPECT_EQ(still.columns, 1);
    EXPECT_EQ(still.cells.size(), 1u);
}

namespace {

// A quad of two triangles at x = 0..1, y = 0..1, skinned to Hip (at the
// origin) and Tip (at y = 1, turned 90 degrees about z in the clip); the top
// vertices are split between the two.
ImportedScene TwoBoneQuad(float topWeight) {
    ImportedScene scene;
    scene.nodes.resize(4);
    scene.nodes[0].name = "Root";
    scene.nodes[0].meshes = {0};
    scene.nodes[1].name = "Hip";
    scene.nodes[1].parent = 0;
    scene.nodes[2].name = "Tip";
    scene.nodes[2].parent = 1;
    scene.nodes[2].nodeToParent.m[1][3] = 1;
    scene.nodes[3].name = "Lamp"; // no joint
    scene.nodes[3].parent = 2;
    ImportedMesh quad;
    quad.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    quad.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    quad.triangles = {{0, 1, 2}, {0, 2, 3}};
    ImportedSkinBone hip{
        "Hip", 1, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}, {{0, 1}, {1, 1}, {2, topWeight}, {3, topWeight}}};
    ImportedSkinBone tip{"Tip", 2, {1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 1, 0}, {{2, topWeight}, {3, topWeight}}};
    quad.skin = {hip, tip};
    scene.meshes = {quad};
    ImportedChannel turn;
    turn.node = 2;
    const float half = 0.70710678f; // 90 degrees about z
    turn.rotations = {{0, {1, 0, 0, 0}}, {1, {half, 0, 0, half}}};
    scene.clips = {ImportedClip{"Bend", 1, {turn}, 30}};
    return scene;
}

} // namespace

// Weights that sum to less than one (rounded percentages) still move a
// vertex all the way: they are normalised.
TEST(FramePosing, BlendsNormalisedWeightsOfTheJointsAndTurnsNormals) {
    for (const float topWeight : {0.5f, 0.25f}) {
        const ImportedScene scene = TwoBoneQuad(topWeight);
        const SourcePose pose(scene);
        const std::vector<std::int32_t> joints = FindJoints(scene);
        EXPECT_EQ(joints, (std::vector<std::int32_t>{-2, -1, 1, -2}));

        const PosedFrame rest = PoseFrame(pose, joints, -1, 0);
        ASSERT_EQ(rest.meshes.size(), 1u);
        EXPECT_EQ(rest.meshes[0].positions, (std::vector<float>{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}));
        EXPECT_EQ(rest.joints, (std::vector<float>{0, 0, 0, 0, 1, 0}));
        EXPECT_EQ(rest.bones, rest.joints);

        // At the clip's end Tip has turned the top corners about (0, 1, 0):
        // (1, 1, 0) to (0, 2, 0) by Tip, half of it by Hip.
        const PosedFrame bent = PoseFrame(pose, joints, 0, 1.0);
        const std::vector<float>& p = bent.meshes[0].positions;
        EXPECT_NEAR(p[6], 0.5f, 1e-5f) << topWeight;
        EXPECT_NEAR(p[7], 1.5f, 1e-5f) << topWeight;
        EXPECT_NEAR(p[9], 0.0f, 1e-5f) << topWeight;
        EXPECT_NEAR(p[10], 1.0f, 1e-5f) << topWeight;
        const std::vector<float>& n = bent.meshes[0].normals;
        EXPECT_NEAR(n[8], 1.0f, 1e-5f); // turned about z, still +z
        EXPECT_NEAR(std::sqrt(n[6] * n[6] + n[7] * n[7] + n[8] * n[8]), 1.0f, 1e-5f);
    }
}

TEST(FramePosing, NormalsFromTrianglesWhenTheMeshHasNone) {
    ImportedScene scene = TwoBoneQuad(0.5f);
    scene.meshes[0].normals.clear();
    scene.meshes[0].skin.clear();
    const SourcePose pose(scene);
    const PosedFrame rest = PoseFrame(pose, FindJoints(scene), -1, 0);
    const std::vector<float>& n = rest.meshes[0].normals;
    ASSERT_EQ(n.size(), 12u);
    for (std::size_t v = 0; v < 4; ++v)
        EXPECT_EQ((std::vector<float>{n[3 * v], n[3 * v + 1], n[3 * v + 2]}), (std::vector<float>{0, 0, 1})) << v;
}

namespace {

// m (column by column) times v.
std::array<double, 4> Times(const std::array<double, 16>& m, const std::array<double, 4>& v) {
    std::array<double, 4> product{};
    for (int r = 0; r < 4; ++r)
        product[r] = m[r] * v[0] + m[4 + r] * v[1] + m[8 + r] * v[2] + m[12 + r] * v[3];
    return product;
}

// Every point of two frames inside the picture a camera over a cell whose
// top share band is the label's gives.
void ExpectFramed(double band) {
    PosedFrame a, b;
    a.joints = {-1, 0, 0, 1, 2, 0};
    b.joints = {3, 0, 0};
    const SheetCamera camera = FrameCamera({a, b}, 4.0 / 3.0, band);
    EXPECT_EQ(camera.low, (std::array<double, 3>{-1, 0, 0}));
    EXPECT_EQ(camera.high, (std::array<double, 3>{3, 2, 0}));
    EXPECT_GT(camera.eye[2], 0);
    EXPECT_GT(camera.eye[1], camera.target[1]);
    const std::array<double, 16> view = ViewMatrix(camera), projection = ProjectionMatrix(camera);
    double low[2] = {1, 1}, high[2] = {-1, -1};
    for (const std::array<double, 3> p : {std::array<double, 3>{-1, 0, 0}, {1, 2, 0}, {3, 0, 0}}) {
        const std::array<double, 4> clip = Times(projection, Times(view, {p[0], p[1], p[2], 1}));
        for (int c = 0; c < 3; ++c)
            EXPECT_LT(std::fabs(clip[c] / clip[3]), 1.0) << p[0] << " " << c; // inside the picture and depth range
        for (int c = 0; c < 2; ++c) {
            low[c] = std::min(low[c], clip[c] / clip[3]);
            high[c] = std::max(high[c], clip[c] / clip[3]);
        }
    }
    // Centred below the band, and filling the picture's width or height but
    // for a margin.
    EXPECT_NEAR(low[0], -high[0], 1e-4);
    EXPECT_NEAR(low[1] + band, -(high[1] + band), 1e-4);
    EXPECT_LT(high[1], 1 - 2 * band);
    EXPECT_GT(std::max(high[0], (high[1] - low[1]) / 2 / (1 - band)), 0.8);
}

} // namespace

// The camera in front (+z) and above (+y), far enough for every point of
// every frame, looking at their picture's middle: the middle of the cell
// below the label's band.
TEST(SheetCamera, FramesEveryFrameFromTheFrontAndAbove) {
    for (double band : {0.0, 0.1}) {
        SCOPED_TRACE(band);
        ExpectFramed(band);
    }
}

// ---- the command line ------------------------------------------------------

TEST(PreviewArguments, SheetAloneWithOnePathDrawsThatFileElseTheWrittenOne) {
    const struct {
        std::vector<std::string> args;
        Arguments::Request request;
        const char* input;
        const char* output;
        int width, height;
    } cases[] = {
        {{"--preview", "s.png", "--preview-size", "160x120", "f.ms3d"},
         Arguments::Request::Preview,
         "f.ms3d",
         "",
         160,
         120},
        {{"--all", "out.ms3d", "--preview", "s.png"}, Arguments::Request::Export, "", "out.ms3d", 320, 240},
        {{"--preview", "s.png", "in.glb", "out.ms3d"}, Arguments::Request::Export, "in.glb", "out.ms3d", 320, 240},
        {{"--clip", "all", "--preview", "s.png", "out.ms3d"}, Arguments::Request::Export, "", "out.ms3d", 320, 240},
    };
    for (const auto& c : cases) {
        const Arguments parsed = ParseArguments(c.args);
        EXPECT_EQ(parsed.request, c.request) << parsed.error;
        EXPECT_EQ(parsed.inputPath, c.input);
        EXPECT_EQ(parsed.outputPath, c.output);
        EXPECT_EQ(parsed.previewPath, "s.png");
        EXPECT_EQ(parsed.previewWidth, c.width);
        EXPECT_EQ(parsed.previewHeight, c.height);
        EXPECT_TRUE(parsed.all); // no box ticked
    }
}

TEST(PreviewArguments, BadValuesAreRefused) {
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"--preview"}, "--preview needs a value"},
        {{"--preview", "", "f.ms3d"}, "--preview needs the sheet's path"},
        {{"--preview", "s.png", "--preview-size", "0x10", "f.ms3d"}, "--preview-size wants WIDTHxHEIGHT"},
        {{"--preview", "s.png", "--preview-size", "320x", "f.ms3d"}, "--preview-size wants WIDTHxHEIGHT"},
        {{"--preview", "s.png", "--preview-size", "4097x100", "f.ms3d"}, "--preview-size wants WIDTHxHEIGHT"},
        {{"--preview", "s.png", "--preview-size", "15x100", "f.ms3d"}, "--preview-size wants WIDTHxHEIGHT"},
        {{"--preview", "s.png", "--preview-size", "+32x32", "f.ms3d"}, "--preview-size wants WIDTHxHEIGHT"},
        {{"--preview", "s.png", "--preview-size", "32x32x32", "f.ms3d"}, "--preview-size wants WIDTHxHEIGHT"},
        {{"--info", "--preview", "s.png", "in.glb"}, "--info writes nothing to preview"},
        {{"--preview", "out.ms3d", "in.glb", "out.ms3d"}, "the preview sheet would replace 'out.ms3d'"},
        {{"--preview", "s.png", "in.glb", "a.ms3d", "b.ms3d"}, "an input and an output path expected"},
    };
    for (const auto& c : cases) {
        const Arguments parsed = ParseArguments(c.args);
        EXPECT_EQ(parsed.request, Arguments::Request::Invalid) << c.error;
        EXPECT_EQ(parsed.error.rfind(c.error, 0), 0u) << parsed.error;
    }
}
