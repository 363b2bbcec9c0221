// The converter on numbers a scene should not hold: keys, offsets and bind
// matrices that are not numbers, times past the host's range, clip lengths
// with float noise. Whatever the input, the written file holds finite
// floats only.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "import/hosting/host_scene.h"
#include "import/skeleton/skeleton_plan.h"
#include "import/hosting/skeleton_transfer.h"
#include "import/posing/source_pose.h"
#include "memhost/memory_scene.h"
#include "support/ms3d_file_reader.h"
#include "support/program_run.h"
#include "support/test_support.h"
#include "tools/export_command.h"

namespace {

const std::string kTestData = MS3D_TEST_DATA_DIR;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// tests/data/walk.bvh with its first `from` replaced by `to`, in dir.
std::string EditedWalk(const TempDir& dir, const std::string& from, const std::string& to) {
    std::vector<std::uint8_t> bytes = ReadFileBytes(kTestData + "/walk.bvh");
    std::string text(bytes.begin(), bytes.end());
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    const std::string path = dir / "edited.bvh";
    WriteFileBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
    return path;
}

ImportedNode Node(const std::string& name, std::int32_t parent, float y) {
    ImportedNode node;
    node.name = name;
    node.parent = parent;
    node.nodeToParent.m[1][3] = y;
    return node;
}

// A root, a bone on it, and a strip of two triangles skinned to the bone.
ImportedScene SkinnedStrip() {
    ImportedScene scene;
    scene.nodes = {Node("root", -1, 0), Node("Bone", 0, 1), Node("Strip", 0, 0)};
    scene.nodes[2].meshes = {0};
    ImportedMesh mesh;
    mesh.name = "Strip";
    mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    mesh.triangles = {{0, 1, 2}, {1, 3, 2}};
    ImportedSkinBone bone;
    bone.name = "Bone";
    bone.node = 1;
    bone.meshToBone[7] = -1; // the bone's place at bind time, undone
    bone.weights = {{0, 1}, {1, 1}, {2, 1}, {3, 1}};
    mesh.skin = {bone};
    scene.meshes = {mesh};
    scene.materials = {ImportedMaterial{}};
    return scene;
}

ImportedClip Clip(const std::string& name, double seconds, std::int32_t node) {
    ImportedClip clip;
    clip.name = name;
    clip.durationSeconds = seconds;
    ImportedChannel channel;
    channel.node = node;
    channel.rotations = {{0, {1, 0, 0, 0}}, {seconds, {0, 1, 0, 0}}};
    clip.channels = {channel};
    return clip;
}

} // namespace

// A key that is not a number is left out and its neighbours interpolate; a
// bone whose rest is not one leaves nothing to write.
TEST(NonFiniteNumbers, KeysAreLeftOutWithOneWarningAndTheFileHoldsNumbersOnly) {
    const struct {
        const char* from;
        const char* to;
    } edits[] = {
        {"2.0 10.0 1.0", "2.0 nan 1.0"},           // a position key of Hips
        {"15.0 10.0 0.0 30.0", "15.0 10.0 0.0 inf"}, // a rotation key of Spine
        {"1.0 10.5 0.5 15.0", "1.0 -inf 0.5 nan"},   // two kinds in one frame
    };
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.to);
        TempDir dir;
        const ProgramRun run = RunProgram({EditedWalk(dir, edit.from, edit.to), dir / "out.ms3d"});
        ASSERT_EQ(run.status, kExitWritten) << run.err;
        EXPECT_EQ(Count(run.err, "animation keys left out: their time or value is not a number"), 1u) << run.err;
        const Ms3dFile file = ReadMs3dFile(dir / "out.ms3d");
        ASSERT_TRUE(file.read) << file.error;
        EXPECT_EQ(FirstNonFiniteFloat(file), "");
    }
}

TEST(NonFiniteNumbers, ABoneWhoseRestIsNotANumberEndsWithCannotRead) {
    TempDir dir;
    const std::string input = EditedWalk(dir, "OFFSET 0.0 5.0 0.0", "OFFSET 0.0 inf 0.0");
    const ProgramRun run = RunProgram({input, dir / "out.ms3d"});
    EXPECT_EQ(run.status, kExitNotWritten);
    EXPECT_NE(run.err.find("ms3dexport: cannot read '" + input + "': the rest pose of bone 'Spine' is not a number\n"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(FileExists(dir / "out.ms3d"));
}

// Skinned places out of the numbers (a bind matrix that is not one, or one
// that carries the vertices past a float's range) leave their mesh out.
TEST(NonFiniteNumbers, ASkinnedMeshWhosePoseIsNotANumberIsLeftOut) {
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), 3e38f}) {
        SCOPED_TRACE(bad);
        ImportedScene source = SkinnedStrip();
        source.meshes[0].skin[0].meshToBone[0] = bad;
        source.meshes[0].skin[0].meshToBone[3] = bad; // a translation far out
        const SkeletonPlan plan = PlanSkeleton(source, {}, 30);
        ASSERT_EQ(plan.error, "");
        MemScene scene;
        const HostSceneSummary summary = BuildHostScene(source, scene, &plan, 30);
        EXPECT_TRUE(summary.meshes.empty());
        EXPECT_EQ(summary.warnings,
                  std::vector<std::string>{"mesh 'Strip' left out: its skinned positions are not finite"});
    }
}

// Key times that are not numbers never send a lookup past the list's end.
TEST(NonFiniteNumbers, KeysWhoseTimesAreNotNumbersTakeTheFirstKey) {
    ImportedScene scene;
    scene.nodes = {Node("root", -1, 0)};
    ImportedClip clip;
    clip.durationSeconds = 1;
    ImportedChannel channel;
    channel.node = 0;
    channel.positions = {{kNaN, {1, 1, 1}}, {kNaN, {2, 2, 2}}};
    clip.channels = {channel};
    scene.clips = {clip};
    const SourcePose pose(scene);
    for (double t : {0.0, 0.5, kNaN}) {
        const Vec3d at = pose.Local(0, 0, t).Translation();
        EXPECT_EQ(at, (Vec3d{1, 1, 1})) << t;
    }
}

// Host times are 32-bit ticks: a clip longer than that is cut at the last
// whole frame they reach, the clips after it left out, with one note.
TEST(TimeRange, AClipPastTheHostsLastTimeIsCutThereWithOneNote) {
    ImportedScene source = SkinnedStrip();
    source.clips = {Clip("Long", 1e30, 1), Clip("After", 1, 1)};
    const SkeletonPlan plan = PlanSkeleton(source, {0, 1}, 30);
    ASSERT_EQ(plan.clips.size(), 1u);
    EXPECT_EQ(plan.clips[0].lastFrame, 13421772); // 2147483646 ticks / 160 a frame
    EXPECT_EQ(plan.lastFrame, 13421772);
    EXPECT_EQ(SkeletonNotes(plan, source),
              std::vector<std::string>{
                  "clip 'Long' runs past the host's last time (447392 s, about 124 hours); the timeline is cut there"});
    for (const PlannedBone& bone : plan.bones)
        for (const PlannedRotationKey& key : bone.rotations)
            EXPECT_LE(key.seconds, 13421772.0 / 30);
    MemScene scene;
    SetTimeline(scene, plan, 30);
    EXPECT_EQ(scene.GetAnimRange().End(), 13421772 * 160);
}

// Whole frames with a tolerance: float noise in a clip's length adds no
// frame, so all clips stay a frame apart.
TEST(TimeRange, ClipLengthsRoundToWholeFramesOverFloatNoise) {
    ImportedScene source = SkinnedStrip();
    source.clips = {Clip("A", 0.5000006, 1), Clip("B", 0.5000006, 1), Clip("C", 0.5001, 1)};
    const SkeletonPlan plan = PlanSkeleton(source, {0, 1, 2}, 30);
    ASSERT_EQ(plan.clips.size(), 3u);
    EXPECT_EQ(plan.clips[0].lastFrame, 15);
    EXPECT_EQ(plan.clips[1].firstFrame, 17);
    EXPECT_EQ(plan.clips[1].lastFrame, 32);
    EXPECT_EQ(plan.clips[2].firstFrame, 34);
    EXPECT_EQ(plan.clips[2].lastFrame, 50); // 15.003 frames: a real part of one more
}
