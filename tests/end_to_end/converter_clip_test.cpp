// The converter's animation switches as a user meets them: --clip by name,
// by index and all (with the frame ranges it prints), unknown clips,
// --fps, the notes on stderr and what --info says about bones and clips.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "support/ms3d_file_reader.h"
#include "support/ms3d_joint_pose.h"
#include "support/test_support.h"
#include "tools/export_command.h"

namespace {

// The expected numbers below are measured on these models: the first has three clips and a skin,
// the second a one-second clip, and the third has no skin. The directory is wrapped in std::string
// so that the relative path can be added to it.
const std::string kWuson = std::string(MS3D_MODELS_DIR) + "/x/Testwuson.X";
const std::string kCylinder = std::string(MS3D_MODELS_DIR) + "/x/anim_test.x";
const std::string kBox = std::string(MS3D_MODELS_DIR) + "/gltf/BoxTextured.glb";

// The status starts at -1, which differs from the 0 and 2 the tests compare with, so a result that
// was not filled in cannot pass for a finished run.
struct Result {
    int status = -1;
    std::string out, err;
};

// Runs the command inside the test process on fresh string streams, so what one run prints cannot
// mix with the text of an earlier one.
Result Program(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    Result result;
    result.status = RunExportCommand(args, out, err);
    result.out = out.str();
    result.err = err.str();
    return result;
}

// Takes the final entry, so it gives the latest key as long as the times ascend. With no keys it
// returns -1, which fails the comparison with a clip's length, where back() on an empty vector
// would be undefined.
double LastKeySeconds(const Ms3dFile& file) {
    const std::vector<double> times = FileKeySeconds(file);
    return times.empty() ? -1 : times.back();
}

// GoogleTest builds a new fixture object for each test, so tests get separate directories and can
// reuse names such as out.ms3d.
class ClipSwitches : public ::testing::Test {
protected:
    TempDir dir;
};

// Equal bytes show that name and index pick the same clip and that the way of asking leaves no
// trace in the file. Walk is the second clip, so frames counted from 0 show that it does not keep
// the place it has under --clip all.
TEST_F(ClipSwitches, AClipByNameOrIndexStartsAtFrameZeroAndSpansItsDuration) {
    const Result byName = Program({"--clip", "Wuson_Walk", kWuson, dir / "name.ms3d"});
    ASSERT_EQ(byName.status, 0) << byName.err;
    const Result byIndex = Program({"--clip", "1", kWuson, dir / "index.ms3d"});
    ASSERT_EQ(byIndex.status, 0) << byIndex.err;
    EXPECT_EQ(ReadFileBytes(dir / "name.ms3d"), ReadFileBytes(dir / "index.ms3d"));

    const Ms3dFile walk = ReadMs3dFile(dir / "name.ms3d");
    ASSERT_TRUE(walk.read) << walk.error;
    EXPECT_EQ(walk.framesPerSecond, 30.0f);
    // 3.6 s at the default 30 frames per second is 108 frames.
    EXPECT_EQ(walk.totalFrames, 108); // 3.6 s
    EXPECT_NEAR(FileKeySeconds(walk).front(), 0, 1e-6);
    EXPECT_NEAR(LastKeySeconds(walk), 3.6, 1e-4);

    // The default is the first clip, Wuson_Run (0.967 s).
    const Result first = Program({kWuson, dir / "first.ms3d"});
    ASSERT_EQ(first.status, 0) << first.err;
    const Ms3dFile run = ReadMs3dFile(dir / "first.ms3d");
    // 0.966667 s * 30 = 29 frames.
    EXPECT_EQ(run.totalFrames, 29);
    EXPECT_NEAR(LastKeySeconds(run), 0.966667, 1e-4);
    // The frame ranges are printed for --clip all; a run with a single clip must not show them.
    EXPECT_EQ(first.out.find("frames"), std::string::npos);
}

TEST_F(ClipSwitches, AllClipsPrintTheirFramesAndTheKeysLieWithinThem) {
    const Result all = Program({"--clip", "all", kWuson, dir / "all.ms3d"});
    ASSERT_EQ(all.status, 0) << all.err;
    // The frame ranges come first, then the summary.
    EXPECT_EQ(all.out.substr(0, all.out.find("number of joints")), "clip 'Wuson_Run': frames 0-29\n"
                                                                   "clip 'Wuson_Walk': frames 31-139\n"
                                                                   "clip 'Wuson_Bind': frames 141-141\n");
    const Ms3dFile file = ReadMs3dFile(dir / "all.ms3d");
    ASSERT_TRUE(file.read) << file.error;
    // The clips lie end to end with one unused frame between them: Run ends at 29, Walk starts at
    // 31 and lasts 108 frames to 139, and the one-frame Bind sits at 141, which is also the total.
    EXPECT_EQ(file.totalFrames, 141);
    std::vector<int> keysPerClip(3, 0);
    for (double seconds : FileKeySeconds(file)) {
        const double frame = seconds * 30;
        // The borders lie in the gaps, so a stray key there is given to a clip whose range
        // excludes it. A key at frame 30 counts as clip 1 and fails the lower bound of 31; one at
        // 140 counts as clip 2 and fails 141.
        const int clip = frame < 29.5 ? 0 : frame < 140 ? 1 : 2;
        const double first[] = {0, 31, 141}, last[] = {29, 139, 141};
        EXPECT_GE(frame, first[clip] - 1e-3);
        EXPECT_LE(frame, last[clip] + 1e-3);
        ++keysPerClip[static_cast<std::size_t>(clip)];
    }
    // The range checks pass trivially for a clip without keys, so the counts make sure that all
    // three clips brought some.
    for (int count : keysPerClip)
        EXPECT_GT(count, 0);
}

// The model comment, written with the vertex weights (ticked by default
// for a skinned INPUT): the source's file name, and with --clip all each
// clip's frames as printed. --single-weight, and a source without a skin,
// write neither.
TEST_F(ClipSwitches, TheModelCommentNamesTheSourceAndWithAllTheClipsFrames) {
    const struct {
        std::vector<std::string> switches;
        bool extension;
        const char* comment;
    } cases[] = {
        {{"--clip", "all"},
         true,
         "Source: Testwuson.X\nclip 'Wuson_Run': frames 0-29\nclip 'Wuson_Walk': frames 31-139\n"
         "clip 'Wuson_Bind': frames 141-141"},
        {{"--clip", "Wuson_Walk"}, true, "Source: Testwuson.X"},
        {{"--bones", "--geometry"}, true, "Source: Testwuson.X"},
        {{"--single-weight"}, false, ""},
        {{"--geometry"}, false, ""},
        {{"--all", kBox}, false, ""}, // no skin: as before
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.switches.front());
        std::vector<std::string> args = c.switches;
        // A case that ends in its own input keeps it, and the others get the skinned model. The
        // output has to be appended last, since the input path comes before it.
        if (args.back() != kBox)
            args.push_back(kWuson);
        args.push_back(dir / "out.ms3d");
        const Result run = Program(args);
        ASSERT_EQ(run.status, 0) << run.err;
        const Ms3dFile file = ReadMs3dFile(dir / "out.ms3d");
        ASSERT_TRUE(file.read) << file.error;
        EXPECT_EQ(file.hasExtension, c.extension);
        // For the cases without the extension this expects the empty comment.
        EXPECT_EQ(file.extension.modelComment, c.comment);
        if (c.extension) {
            EXPECT_EQ(file.extension.vertexWeights.size(), file.vertices.size());
        }
    }
}

TEST_F(ClipSwitches, AnUnknownClipExitsWithTheListAndWritesNothing) {
    // An unknown name, the index one past the last clip (0 to 2 exist), and a value with a leading
    // dash, which must still be taken as the clip asked for and quoted in the message.
    for (const char* wanted : {"Jump", "3", "-1"}) {
        const Result result = Program({"--clip", wanted, kWuson, dir / "out.ms3d"});
        EXPECT_EQ(result.status, 2) << wanted;
        EXPECT_EQ(result.err, std::string("ms3dexport: no clip '") + wanted +
                                  "'; the file's clips: 0 'Wuson_Run', 1 'Wuson_Walk', 2 'Wuson_Bind'\n"
                                  "Try 'ms3dexport --help'.\n");
        EXPECT_FALSE(FileExists(dir / "out.ms3d"));
    }
    // Without clips there is nothing to list, so the message differs while the status stays 2.
    const Result none =
        Program({"--clip", "Walk", std::string(MS3D_MODELS_DIR) + "/gltf/quad_skin.glb", dir / "q.ms3d"});
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.err.find("the file has no clips"), std::string::npos) << none.err;
}

TEST_F(ClipSwitches, FramesPerSecondSetsTheFileRateAndKeepsKeyTimes) {
    for (int fps : {24, 25, 30, 60}) {
        const std::string output = dir / ("fps" + std::to_string(fps) + ".ms3d");
        const Result result = Program({"--fps", std::to_string(fps), kCylinder, output});
        ASSERT_EQ(result.status, 0) << fps << result.err;
        const Ms3dFile file = ReadMs3dFile(output);
        ASSERT_TRUE(file.read) << file.error;
        EXPECT_EQ(file.framesPerSecond, float(fps));
        // The total follows the rate, 24 frames at 24 and 60 at 60, while the key times checked
        // below stay the same.
        EXPECT_EQ(file.totalFrames, fps); // a clip of 1 s
        // The source's keys at 1/24 s steps, whatever the frame rate.
        const std::vector<double> times = FileKeySeconds(file);
        // Steps of 1/24 s from 0 to 1 s make 25 keys. At 25 frames per second the second key falls
        // at frame 1.04, so this also shows that keys are not moved to whole frames.
        ASSERT_EQ(times.size(), 25u) << fps;
        for (std::size_t k = 1; k < times.size(); ++k)
            EXPECT_NEAR(times[k], double(k) / 24, 1e-4) << fps;
    }
    // 4800 / 7 is not whole, whereas 24, 25, 30 and 60 give 200, 192, 160 and 80.
    const Result refused = Program({"--fps", "7", kCylinder, dir / "seven.ms3d"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "ms3dexport: --fps wants a frame rate that divides 4800 (such as 24, 25, 30 or 60), "
                           "not '7'\nTry 'ms3dexport --help'.\n");
    EXPECT_FALSE(FileExists(dir / "seven.ms3d"));
    // As the last argument --fps has no value, which is refused instead of falling back to the
    // default rate.
    EXPECT_EQ(Program({kCylinder, dir / "x.ms3d", "--fps"}).status, 2);
}

TEST_F(ClipSwitches, WeightsNamingNoNodeAreCountedOnceOnStderr) {
    const Result result = Program({kCylinder, dir / "out.ms3d"});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string note =
        "ms3dexport: warning: mesh 'pCylinder1': 5000 bone weights left out (5000 of bones 'joint3' and 'joint4', "
        "which name no node in the file); their vertices follow their other bones, or their node where none is "
        "left; correct the skin in the source to keep them\n";
    // The second search starts one character after the first match, so it finds a repeat of the
    // note if there is one.
    const std::size_t at = result.err.find(note);
    EXPECT_NE(at, std::string::npos) << result.err;
    EXPECT_EQ(result.err.find(note, at + 1), std::string::npos);
    // Every vertex kept a bone: no note box about vertices without one.
    EXPECT_EQ(result.err.find("invalid bone"), std::string::npos) << result.err;
}

TEST_F(ClipSwitches, InfoListsBonesAndClips) {
    const Result info = Program({"--info", kWuson});
    ASSERT_EQ(info.status, 0) << info.err;
    // At rest the root turns, and it moves in the clip: it gets a carrier,
    // and it alone.
    for (const char* line : {"Bones: 40", "   Root_move", "   Root", "   Spine_Back01", "   ForeLeg_R_05", "Clips: 3",
                             "Wuson_Walk", "3.600 s"})
        EXPECT_NE(info.out.find(line), std::string::npos) << line << "\n" << info.out;
    // Spine_Back01 is listed above as a plain bone, so a carrier for it would show up under this
    // name.
    EXPECT_EQ(info.out.find("Spine_Back01_move"), std::string::npos) << info.out;
    // An unknown clip is refused with --info too, although no file would be written.
    EXPECT_EQ(Program({"--info", "--clip", "Jump", kWuson}).status, 2);
}

// A file of a still pose reads back with a clip that lasts no time (assimp
// gives its clip a negative length).
TEST_F(ClipSwitches, AStillFileReadsBackWithAClipOfNoLength) {
    // This source has no clips, so the one clip found below comes from the written file.
    const std::string still = dir / "still.ms3d";
    ASSERT_EQ(Program({std::string(MS3D_MODELS_DIR) + "/gltf/quad_skin.glb", still}).status, 0);
    const Result info = Program({"--info", still});
    ASSERT_EQ(info.status, 0) << info.err;
    const std::size_t clips = info.out.find("Clips: 1\n");
    ASSERT_NE(clips, std::string::npos) << info.out;
    // Cuts out the clip table alone, up to the line on skinned vertices, so that a dash elsewhere
    // in the listing cannot fail the last check.
    const std::string table = info.out.substr(clips, info.out.find("Skinned", clips) - clips);
    // The leading space rules out longer times such as 10.000 s as well as a negative zero.
    EXPECT_NE(table.find(" 0.000 s"), std::string::npos) << table;
    EXPECT_EQ(table.find('-'), std::string::npos) << table;
}

} // namespace
