// The preview's own reading of written files against assimp's: for shared
// models converted with every clip, the same meshes, materials, skins and
// clips, and every vertex posed in the same place at rest and through the
// clip; and files that assimp cannot read (past 32767 triangles) read whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "import/posing/source_pose.h"
#include "import/reading/isolated_reading.h"
#include "import/reading/ms3d_file.h"
#include "import/reading/system_files.h"
#include "preview/frame_posing.h"
#include "preview/written_scene.h"
#include "support/large_model.h"
#include "support/ms3d_file_reader.h"
#include "support/program_run.h"
#include "support/test_support.h"
#include "tools/export_command.h"

namespace {

// Converts models with the program itself, then reads the written file with the preview's reader
// and holds the result against a second source: assimp's scene, the test support's record-level
// reader, or the limits of the scene's own arrays. Scenes are compared both as stored data and as
// posed frames, since posing brings nodes, skins and channels together. Each test writes into its
// own temporary directory and stops if the conversion fails, because the later steps need its
// file.
const std::string kModels = MS3D_MODELS_DIR;

// Reads the file's bytes, checks that they are recognised as ms3d and decodes them. The checks are
// EXPECTs because ASSERT cannot be used in a function that returns a value; after a failure the
// caller gets whatever the scene holds.
ImportedScene OwnReading(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(ReadRegularFile(path, bytes, &error)) << error;
    EXPECT_TRUE(IsMs3dFile(bytes));
    ImportedScene scene;
    EXPECT_TRUE(ReadWrittenScene(bytes, scene, &error)) << error;
    return scene;
}

// Every vertex of every mesh posed alike, and every joint, within a
// millionth of the frame's size.
void ExpectSamePose(const ImportedScene& own, const ImportedScene& theirs, int clip, double seconds) {
    const SourcePose ownPose(own), theirPose(theirs);
    // Each scene is posed with its own joint list, so node numbers may differ between the readers;
    // the order of meshes and joints may not.
    const PosedFrame a = PoseFrame(ownPose, FindJoints(own), clip, seconds);
    const PosedFrame b = PoseFrame(theirPose, FindJoints(theirs), clip, seconds);
    ASSERT_EQ(a.meshes.size(), b.meshes.size());
    ASSERT_EQ(a.joints.size(), b.joints.size());
    // The largest absolute coordinate scales the tolerance: 50 allows 0.0005. Starting at 1 keeps
    // it from shrinking towards zero for tiny models.
    double size = 1;
    for (float v : b.joints)
        size = std::max(size, static_cast<double>(std::fabs(v)));
    for (const PosedMesh& mesh : b.meshes)
        for (float v : mesh.positions)
            size = std::max(size, static_cast<double>(std::fabs(v)));
    for (std::size_t m = 0; m < a.meshes.size(); ++m) {
        ASSERT_EQ(a.meshes[m].positions.size(), b.meshes[m].positions.size()) << m;
        for (std::size_t i = 0; i < a.meshes[m].positions.size(); ++i)
            ASSERT_NEAR(a.meshes[m].positions[i], b.meshes[m].positions[i], 1e-5 * size)
                << "mesh " << m << " vertex " << i / 3 << " at " << seconds;
        // Normals do not grow with the model, so their tolerance is fixed.
        for (std::size_t i = 0; i < a.meshes[m].normals.size(); ++i)
            ASSERT_NEAR(a.meshes[m].normals[i], b.meshes[m].normals[i], 1e-4) << "mesh " << m << " normal " << i / 3;
    }
    for (std::size_t i = 0; i < a.joints.size(); ++i)
        ASSERT_NEAR(a.joints[i], b.joints[i], 1e-5 * size) << "joint " << i / 3 << " at " << seconds;
}

// assimp reads one joint a vertex (it skips the weights extension): the
// files are written so.
TEST(WrittenScene, ReadsWhatAssimpReadsOfEveryConvertedModel) {
    const std::vector<std::string> models = {"x/Testwuson.X",      "gltf/BoxTextured.glb",   "gltf/simple_skin.gltf",
                                             "gltf/quad_skin.glb", "md5/SimpleCube.md5mesh", "b3d/WusonBlitz.b3d"};
    for (const std::string& model : models) {
        SCOPED_TRACE(model);
        TempDir dir;
        const ProgramRun run =
            RunProgram({"--all", "--single-weight", "--clip", "all", kModels + "/" + model, dir / "out.ms3d"});
        ASSERT_EQ(run.status, kExitWritten) << run.err;
        ImportedScene theirs;
        std::string error;
        ASSERT_TRUE(ReadSceneIsolated(dir / "out.ms3d", theirs, &error)) << error;
        const ImportedScene own = OwnReading(dir / "out.ms3d");

        // The loop indexes both scenes by this count, so a mismatch has to stop the test.
        ASSERT_EQ(own.meshes.size(), theirs.meshes.size());
        for (std::size_t m = 0; m < own.meshes.size(); ++m) {
            const ImportedMesh &a = own.meshes[m], &b = theirs.meshes[m];
            // Compared exactly, which also fixes the order of vertices and triangles.
            EXPECT_EQ(a.positions, b.positions);
            EXPECT_EQ(a.normals, b.normals);
            EXPECT_EQ(a.uvs, b.uvs);
            EXPECT_EQ(a.triangles, b.triangles);
            // Material numbers may differ between the readers; what counts is the material each
            // leads to. at() throws if a number is out of range.
            const ImportedMaterial &ma = own.materials.at(a.material), &mb = theirs.materials.at(b.material);
            EXPECT_EQ(ma.diffuse, mb.diffuse);
            EXPECT_EQ(ma.texture, mb.texture);
            EXPECT_EQ(ma.opacity, mb.opacity);
        }
        ASSERT_EQ(own.clips.size(), theirs.clips.size());
        // Clip -1 is the rest pose.
        ExpectSamePose(own, theirs, -1, 0);
        for (std::size_t c = 0; c < own.clips.size(); ++c) {
            EXPECT_NEAR(own.clips[c].durationSeconds, theirs.clips[c].durationSeconds, 1e-6);
            EXPECT_EQ(own.clips[c].ticksPerSecond, theirs.clips[c].ticksPerSecond);
            // Only the number of channels is compared here; their keys are checked through the
            // poses below.
            EXPECT_EQ(own.clips[c].channels.size(), theirs.clips[c].channels.size());
            // Both ends and points between them, so that interpolation is compared as well as the
            // first and last keys.
            for (double f : {0.0, 0.3, 0.5, 0.77, 1.0})
                ExpectSamePose(own, theirs, static_cast<int>(c), f * own.clips[c].durationSeconds);
        }
    }
}

// With the weights extension, each corner carries its vertex's joints and
// weights as the file holds them: the vertex's own joint first, its share
// of 255, then the further joints', the last taking what is left.
TEST(WrittenScene, ReadsTheWeightsOfTheExtension) {
    TempDir dir;
    const ProgramRun run = RunProgram({"--all", "--weights", kModels + "/x/Testwuson.X", dir / "out.ms3d"});
    ASSERT_EQ(run.status, kExitWritten) << run.err;
    const Ms3dFile file = ReadMs3dFile(dir / "out.ms3d");
    ASSERT_TRUE(file.read) << file.error;
    ASSERT_TRUE(file.hasExtension);
    // One record for each vertex, which lets the vertex number index both arrays below.
    ASSERT_EQ(file.extension.vertexWeights.size(), file.vertices.size());
    const ImportedScene own = OwnReading(dir / "out.ms3d");
    ASSERT_EQ(own.meshes.size(), file.groups.size());
    std::size_t blended = 0;
    for (std::size_t g = 0; g < file.groups.size(); ++g) {
        const ImportedMesh& mesh = own.meshes[g];
        // Per corner, joint name to weight.
        std::vector<std::map<std::string, float>> weights(mesh.positions.size());
        // Turns the skin round, from vertices listed under a joint to joints listed under a
        // corner. Adding makes repeated entries for one joint count together.
        for (const ImportedSkinBone& bone : mesh.skin)
            for (const ImportedVertexWeight& w : bone.weights)
                weights.at(w.vertex)[bone.name] += w.weight;
        // Mesh vertices are not shared: each triangle of the group has three of its own, in file
        // order, so vertex 1 of the group's triangle 2 is corner 7.
        std::size_t corner = 0;
        for (std::uint16_t t : file.groups[g].triangleIndices) {
            for (std::uint16_t v : file.triangles.at(t).vertexIndices) {
                const FileVertexWeights& extra = file.extension.vertexWeights[v];
                std::map<std::string, float> expected;
                // 255 in the vertex means no joint; it becomes -1 and is skipped below.
                const int ids[4] = {file.vertices[v].boneId == 255 ? -1 : file.vertices[v].boneId, extra.boneIds[0],
                                    extra.boneIds[1], extra.boneIds[2]};
                // A sum of zero means no weights were given, and the vertex's own joint takes all
                // 255.
                const int given = extra.weights[0] + extra.weights[1] + extra.weights[2];
                // Weights 128, 64 and 0 add up to 192, so the parts are 128, 64, 0 and 63.
                const int parts[4] = {given ? extra.weights[0] : 255, extra.weights[1], extra.weights[2],
                                      given ? 255 - given : 0};
                for (int k = 0; k < 4; ++k)
                    if (ids[k] >= 0 && parts[k] > 0)
                        expected[FieldText(file.joints.at(static_cast<std::size_t>(ids[k])).name)] += parts[k] / 255.0f;
                // Whole maps are compared, so a joint listed with zero weight fails as much as a
                // wrong weight does.
                EXPECT_EQ(weights[corner], expected) << "group " << g << " corner " << corner;
                // Counts the corners moved by more than one joint.
                blended += expected.size() > 1;
                ++corner;
            }
        }
    }
    // Without enough blended corners the comparison above would show little about the extension.
    EXPECT_GT(blended, 100u);
}

// Past assimp's 32767: a file of 65534 triangles reads whole.
TEST(WrittenScene, ReadsFilesPastWhatAssimpReads) {
    TempDir dir;
    const LargeModelFile model = WriteLargeModel(dir.Path());
    const ProgramRun run = RunProgram({"--all", model.path, dir / "large.ms3d"});
    ASSERT_EQ(run.status, kExitWritten) << run.err;
    const Ms3dFile file = ReadMs3dFile(dir / "large.ms3d");
    // Makes sure the file really is past the limit, or the test would prove nothing.
    ASSERT_GT(file.triangles.size(), 32767u);
    const ImportedScene own = OwnReading(dir / "large.ms3d");
    std::size_t triangles = 0;
    for (const ImportedMesh& mesh : own.meshes)
        triangles += mesh.triangles.size();
    EXPECT_EQ(triangles, file.triangles.size());
    EXPECT_EQ(own.meshes.size(), 4u);
}

// Cut at every byte before its joints end, a file is refused with the
// section it stops in; bytes changed anywhere never make the reader crash
// or name a record the file does not hold.
TEST(WrittenScene, RefusesCutFilesAndSurvivesChangedBytes) {
    TempDir dir;
    // Written with weights so that the file has data after its joints.
    const ProgramRun run = RunProgram({"--all", "--weights", kModels + "/md5/SimpleCube.md5mesh", dir / "cube.ms3d"});
    ASSERT_EQ(run.status, kExitWritten) << run.err;
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(ReadRegularFile(dir / "cube.ms3d", bytes, &error)) << error;
    const Ms3dFile file = ReadMs3dFile(dir / "cube.ms3d");
    ASSERT_TRUE(file.hasExtension);
    // Ends up as the shortest cut that still holds every joint.
    std::size_t jointsEnd = bytes.size();
    // Decrementing inside the condition runs from one byte short of the whole file down to the
    // empty one without wrapping the unsigned counter.
    for (std::size_t cut = bytes.size(); cut-- > 0;) {
        const std::vector<std::uint8_t> head(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        // A message left from an earlier cut would otherwise satisfy the check below.
        error.clear();
        const Ms3dContents contents = DecodeMs3d(head, &error);
        // Sections compare in file order. Losing only what follows the joints is no reason for
        // refusal, so such cuts are left out.
        if (contents.whole >= Ms3dSection::Joints) {
            jointsEnd = std::min(jointsEnd, cut);
            continue;
        }
        ASSERT_FALSE(error.empty()) << cut;
        ImportedScene scene;
        EXPECT_FALSE(ReadWrittenScene(head, scene, &error)) << cut;
    }
    // Shows that some cuts did fall after the joints, so both branches of the loop were taken.
    EXPECT_LT(jointsEnd, bytes.size());
    // A fixed seed and a generator written out here, whose unsigned overflow wraps, make every
    // round repeatable.
    unsigned seed = 7;
    for (int round = 0; round < 2000; ++round) {
        std::vector<std::uint8_t> changed = bytes;
        for (int k = 0; k < 4; ++k) {
            seed = seed * 1103515245u + 12345u;
            // The position comes from the bits above the lowest eight and the value from the top
            // eight; two of the four changes may hit the same byte.
            changed[(seed >> 8) % changed.size()] = static_cast<std::uint8_t>(seed >> 24);
        }
        ImportedScene scene;
        // Refusing a changed file is a fine outcome; only scenes the reader accepts have to hold
        // together.
        if (!ReadWrittenScene(changed, scene, &error))
            continue;
        for (const ImportedNode& node : scene.nodes)
            for (std::uint32_t m : node.meshes)
                ASSERT_LT(m, scene.meshes.size());
        for (const ImportedMesh& mesh : scene.meshes) {
            ASSERT_LT(mesh.material, scene.materials.size());
            for (const SourceTriangle& t : mesh.triangles)
                for (std::uint32_t v : t)
                    ASSERT_LT(v, mesh.positions.size());
            for (const ImportedSkinBone& bone : mesh.skin) {
                // Checked before the cast below, which would turn a negative node into a huge
                // number.
                ASSERT_GE(bone.node, 0);
                ASSERT_LT(static_cast<std::size_t>(bone.node), scene.nodes.size());
            }
        }
        // A parent comes before its child, which rules out cycles and lets nodes be worked through
        // in order.
        for (std::size_t n = 1; n < scene.nodes.size(); ++n)
            ASSERT_LT(scene.nodes[n].parent, static_cast<std::int32_t>(n));
    }
}

} // namespace
