// The converter on numbers a scene should not hold: keys, offsets and bind
// matrices that are not numbers, times past the host's range, clip lengths
// with float noise. Whatever the input, the written file holds finite
// floats only. And on files naming paths outside their folder: the
// program, traced, never opens them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
const std::string kProgram = MS3D_PROGRAM_PATH;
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

void WriteText(const std::string& path, const std::string& text) {
    WriteFileBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// Whether strace is there and may trace (a container can forbid it).
bool StraceRuns() { return std::system("strace -f -qq -o /dev/null true >/dev/null 2>&1") == 0; }

struct TracedRun {
    int status = -1;
    std::string err;
    std::vector<std::string> opens; // every open call of the program and its children
};

// The program on input, writing output, under strace.
TracedRun RunTraced(const TempDir& dir, const std::string& input, const std::string& output) {
    const std::string log = dir / "opens.log", err = dir / "stderr.txt";
    const std::string command = "strace -f -qq -e trace=open,openat,openat2,creat -o '" + log + "' '" + kProgram +
                                "' '" + input + "' '" + output + "' 2>'" + err + "'";
    TracedRun run;
    const int status = std::system(command.c_str());
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const std::vector<std::uint8_t> errBytes = ReadFileBytes(err);
    run.err.assign(errBytes.begin(), errBytes.end());
    std::ifstream lines(log);
    for (std::string line; std::getline(lines, line);)
        run.opens.push_back(line);
    return run;
}

} // namespace

// A glTF buffer outside the input's folder (by "..", or through a link
// beside the input), and an OBJ's material library outside it: the traced
// program opens nothing there, names each refused path once, and writes
// nothing that came from there.
TEST(OutsideTheFolder, NothingThereIsEverOpened) {
    if (!StraceRuns())
        GTEST_SKIP() << "strace cannot run here";
    const std::string gltf =
        R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],)"
        R"("meshes":[{"primitives":[{"attributes":{"POSITION":0,"TEXCOORD_0":1}}]}],)"
        R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[1,1,0]},)"
        R"({"bufferView":1,"componentType":5126,"count":3,"type":"VEC2"}],)"
        R"("bufferViews":[{"buffer":0,"byteLength":36},{"buffer":1,"byteLength":24}],)"
        R"("buffers":[{"byteLength":36,"uri":"positions.bin"},{"byteLength":24,"uri":"URI"}]})";
    const struct {
        const char* name;
        std::string input; // file name, then its text
        std::string text;
    } cases[] = {
        {"glTF buffer by ..", "model.gltf",
         gltf.substr(0, gltf.find("URI")) + "../outside/secret.bin" + gltf.substr(gltf.find("URI") + 3)},
        {"glTF buffer by a link", "model.gltf",
         gltf.substr(0, gltf.find("URI")) + "link.bin" + gltf.substr(gltf.find("URI") + 3)},
        {"OBJ material library", "model.obj",
         "mtllib ../outside/secret.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl Secret\nf 1 2 3\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string in = dir / "in", outside = dir / "outside";
        mkdir(in.c_str(), 0755);
        mkdir(outside.c_str(), 0755);
        const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(positions);
        WriteFileBytes(in + "/positions.bin", std::vector<std::uint8_t>(bytes, bytes + sizeof positions));
        WriteText(outside + "/secret.bin", "secret secret secret");
        WriteText(outside + "/secret.mtl", "newmtl Secret\nmap_Kd stolen.png\n");
        ASSERT_EQ(symlink("../outside/secret.bin", (in + "/link.bin").c_str()), 0);
        WriteText(in + "/" + c.input, c.text);

        const TracedRun run = RunTraced(dir, in + "/" + c.input, dir / "out.ms3d");
        ASSERT_FALSE(run.opens.empty());
        // The link is never opened either: opening it opens what it leads to.
        for (const std::string& open : run.opens) {
            EXPECT_EQ(open.find("/outside/"), std::string::npos) << open;
            EXPECT_EQ(open.find("/link.bin"), std::string::npos) << open;
        }
        EXPECT_EQ(Count(run.err, "' not read: it lies outside the input's folder"), 1u) << run.err;
        if (run.status == kExitWritten) {
            const std::vector<std::uint8_t> written = ReadFileBytes(dir / "out.ms3d");
            const std::string text(written.begin(), written.end());
            EXPECT_EQ(text.find("stolen"), std::string::npos);
            EXPECT_EQ(text.find("secret"), std::string::npos);
        } else {
            EXPECT_EQ(run.status, kExitNotWritten) << run.err;
        }
    }
}

// Meshes of extreme and denormal positions (a float's squares of their
// cross products overflow or underflow): every normal written is of unit
// length.
TEST(ExtremePositions, EveryNormalWrittenIsOfUnitLength) {
    const double corners[6][3] = {{0, 0, 0},       {1, 0.3, 0},     {0.2, 1, 0.1},
                                  {0.9, 1.1, 0.7}, {0.1, 0.4, 1.3}, {1.2, 0.2, 0.9}};
    for (const double scale : {1e-40, 1e-25, 1e-21, 2e-11, 1e12, 1e25}) {
        SCOPED_TRACE(scale);
        TempDir dir;
        std::string obj;
        for (const auto& corner : corners) {
            char line[96];
            std::snprintf(line, sizeof line, "v %.9g %.9g %.9g\n", corner[0] * scale, corner[1] * scale,
                          corner[2] * scale);
            obj += line;
        }
        obj += "f 1 2 3\nf 2 4 3\nf 1 3 5\nf 2 6 4\nf 5 6 1\n";
        WriteText(dir / "extreme.obj", obj);
        // Smooth, and flat, where the face normals reach the file as they are.
        for (const bool flat : {false, true}) {
            std::vector<std::string> args = {dir / "extreme.obj", dir / "out.ms3d"};
            if (flat)
                args.insert(args.begin(), {"--geometry", "--no-smoothing"});
            const ProgramRun run = RunProgram(args);
            ASSERT_EQ(run.status, kExitWritten) << run.err;
            const Ms3dFile file = ReadMs3dFile(dir / "out.ms3d");
            ASSERT_TRUE(file.read) << file.error;
            EXPECT_EQ(file.triangles.size(), 5u);
            EXPECT_EQ(FirstNonUnitNormal(file), "") << (flat ? "flat" : "smooth");
        }
    }
}

// A key that is not a number is left out and its neighbours interpolate; a
// bone whose rest is not one leaves nothing to write.
TEST(NonFiniteNumbers, KeysAreLeftOutWithOneWarningAndTheFileHoldsNumbersOnly) {
    const struct {
        const char* from;
        const char* to;
    } edits[] = {
        {"2.0 10.0 1.0", "2.0 nan 1.0"},             // a position key of Hips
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
