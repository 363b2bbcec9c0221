// The command line as shells and asset pipelines use it: slips that would
// replace a source file are refused before anything is read; -o with one
// input or a folder of them, several at once, each file the same as its
// single conversion; quiet runs, --opt=value, --scale; and every line the
// program prints over the shared models fits and names what it is.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <dirent.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/ms3d_file_reader.h"
#include "support/program_run.h"
#include "support/test_support.h"
#include "tools/export_command.h"
#include "tools/line_limit.h"

namespace {

const std::string kModels = MS3D_MODELS_DIR;
const std::string kData = MS3D_TEST_DATA_DIR;

// Every file below folder (links as links), with its bytes or link target.
void Snapshot(const std::string& folder, const std::string& prefix, std::map<std::string, std::string>& files) {
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string path = folder + "/" + name;
        struct stat info;
        lstat(path.c_str(), &info);
        if (S_ISLNK(info.st_mode)) {
            char target[4096];
            const ssize_t n = readlink(path.c_str(), target, sizeof target);
            files[prefix + name] = "link:" + std::string(target, n > 0 ? static_cast<std::size_t>(n) : 0);
        } else if (S_ISDIR(info.st_mode)) {
            files[prefix + name + "/"] = "";
            Snapshot(path, prefix + name + "/", files);
        } else {
            const std::vector<std::uint8_t> bytes = ReadFileBytes(path);
            files[prefix + name] = std::string(bytes.begin(), bytes.end());
        }
    }
    closedir(dir);
}

std::map<std::string, std::string> Snapshot(const TempDir& dir) {
    std::map<std::string, std::string> files;
    Snapshot(dir.Path(), "", files);
    return files;
}

void CopyFile(const std::string& from, const std::string& to) { WriteFileBytes(to, ReadFileBytes(from)); }

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

struct Slip {
    const char* name;
    // Sets up dir and gives the arguments.
    std::vector<std::string> (*setUp)(const TempDir& dir);
    const char* reason; // a part of the refusal
};

const Slip kSlips[] = {
    {"TheInputAsTheOnlyPath",
     [](const TempDir& dir) -> std::vector<std::string> {
         CopyFile(kModels + "/gltf/simple_skin.gltf", dir / "robot.gltf");
         return {dir / "robot.gltf"};
     },
     "does not end in .ms3d"},
    {"TwoExistingScenes",
     [](const TempDir& dir) -> std::vector<std::string> {
         CopyFile(kData + "/pivot_takes.fbx", dir / "a.fbx");
         CopyFile(kData + "/pre_rotation_takes.fbx", dir / "b.fbx");
         return {dir / "a.fbx", dir / "b.fbx"};
     },
     "does not end in .ms3d"},
    {"TheOutputIsTheInputInAnotherLetterCase",
     [](const TempDir& dir) -> std::vector<std::string> {
         WriteFileBytes(dir / "keep.ms3d", Ascii("a file of ours, read as the input"));
         return {dir / "keep.ms3d", dir / "KEEP.MS3D"};
     },
     "would replace the input"},
    {"TheOutputIsALinkToTheInput",
     [](const TempDir& dir) -> std::vector<std::string> {
         CopyFile(kModels + "/gltf/simple_skin.gltf", dir / "robot.gltf");
         symlink("robot.gltf", (dir / "link.ms3d").c_str());
         return {dir / "robot.gltf", dir / "link.ms3d"};
     },
     "would replace the input"},
    {"TheOutputIsNoMs3dFile",
     [](const TempDir& dir) -> std::vector<std::string> {
         CopyFile(kModels + "/gltf/BoxTextured.glb", dir / "in.glb");
         return {dir / "in.glb", dir / "out.obj"};
     },
     "does not end in .ms3d"},
    {"TheOutputOptionIsTheInput",
     [](const TempDir& dir) -> std::vector<std::string> {
         WriteFileBytes(dir / "Model.ms3d", Ascii("ours"));
         return {"-o", dir / "model.MS3D", dir / "Model.ms3d"};
     },
     "would replace the input"},
    {"TwoInputsOfOneNameIntoAFolder",
     [](const TempDir& dir) -> std::vector<std::string> {
         mkdir((dir / "a").c_str(), 0755);
         mkdir((dir / "b").c_str(), 0755);
         CopyFile(kModels + "/gltf/simple_skin.gltf", dir / "a/x.gltf");
         CopyFile(kModels + "/gltf/BoxTextured.glb", dir / "b/X.glb");
         return {"-o", dir / "out", dir / "a/x.gltf", dir / "b/X.glb"};
     },
     "would both write"},
    {"SeveralInputsIntoOneFile",
     [](const TempDir& dir) -> std::vector<std::string> {
         CopyFile(kData + "/pivot_takes.fbx", dir / "a.fbx");
         CopyFile(kData + "/pre_rotation_takes.fbx", dir / "b.fbx");
         return {"-o", dir / "out.ms3d", dir / "a.fbx", dir / "b.fbx"};
     },
     "names a folder"},
    {"AFolderInputWritingOverAnother",
     [](const TempDir& dir) -> std::vector<std::string> {
         CopyFile(kData + "/pivot_takes.fbx", dir / "walk.fbx");
         WriteFileBytes(dir / "WALK.ms3d", Ascii("ours"));
         return {"-o", dir.Path(), dir / "walk.fbx", dir / "WALK.ms3d"};
     },
     "would replace the input"},
};

class Slips : public ::testing::TestWithParam<Slip> {};

} // namespace

// A slip never costs a file: exit 2 before anything is read, every file as
// it was, nothing new.
TEST_P(Slips, AreRefusedBeforeAnythingIsReadAndChangeNoFile) {
    TempDir dir;
    const std::vector<std::string> args = GetParam().setUp(dir);
    const std::map<std::string, std::string> before = Snapshot(dir);
    const ProgramRun run = RunProgram(args);
    EXPECT_EQ(run.status, kExitBadArguments) << run.err;
    EXPECT_EQ(Lines(run.err).size(), 2u) << run.err;
    EXPECT_EQ(run.err.rfind("ms3dexport: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(GetParam().reason), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_EQ(Snapshot(dir), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, Slips, ::testing::ValuesIn(kSlips),
                         [](const ::testing::TestParamInfo<Slip>& info) { return std::string(info.param.name); });

// Without INPUT the demo scene is still written, to OUTPUT in any case.
TEST(Pipeline, TheDemoSceneStillGoesToAnOutputInAnyLetterCase) {
    TempDir dir;
    const ProgramRun run = RunProgram({dir / "OUT.MS3D"});
    EXPECT_EQ(run.status, kExitWritten) << run.err;
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.ms3d"});
}

// -o OUT.ms3d INPUT is INPUT OUT.ms3d; -o FOLDER INPUT names the file after
// the input; --fps=24 is --fps 24.
TEST(Pipeline, OutputOptionAndEqualsValuesGiveTheSameFiles) {
    TempDir dir;
    const std::string input = kData + "/animated_root.gltf";
    ASSERT_EQ(RunProgram({"--fps", "24", input, dir / "plain.ms3d"}).status, kExitWritten);
    ASSERT_EQ(RunProgram({"--fps=24", "-o", dir / "option.ms3d", input}).status, kExitWritten);
    ASSERT_EQ(RunProgram({"--output=" + dir / "equals.ms3d", "--fps=24", input}).status, kExitWritten);
    ASSERT_EQ(mkdir((dir / "folder").c_str(), 0755), 0);
    ASSERT_EQ(RunProgram({"--fps=24", "-o", dir / "folder", input}).status, kExitWritten);
    const std::vector<std::uint8_t> plain = ReadFileBytes(dir / "plain.ms3d");
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(ReadFileBytes(dir / "option.ms3d"), plain);
    EXPECT_EQ(ReadFileBytes(dir / "equals.ms3d"), plain);
    EXPECT_EQ(ReadFileBytes(dir / "folder/animated_root.ms3d"), plain);
    EXPECT_NE(ReadFileBytes(dir / "plain.ms3d"), [&] {
        RunProgram({input, dir / "thirty.ms3d"});
        return ReadFileBytes(dir / "thirty.ms3d");
    }());
}

// A batch, two at once, gives byte for byte the single conversions, and an
// unreadable input among them costs only its own file.
TEST(Pipeline, ABatchWritesTheSingleConversionsAndNamesWhatFailed) {
    TempDir dir;
    const std::vector<std::string> inputs = {kData + "/animated_root.gltf", kData + "/walk.bvh",
                                             kModels + "/gltf/BoxTextured.glb", kData + "/pivot_takes.fbx"};
    ASSERT_EQ(mkdir((dir / "single").c_str(), 0755), 0);
    const char* const names[] = {"animated_root", "walk", "boxtextured", "pivot_takes"};
    for (std::size_t i = 0; i < inputs.size(); ++i)
        ASSERT_EQ(RunProgram({inputs[i], dir / "single/" + names[i] + ".ms3d"}).status, kExitWritten);

    WriteFileBytes(dir / "broken.gltf", Ascii("{ not a scene"));
    std::vector<std::string> args = {"-o", dir / "batch", "--jobs", "2"};
    args.insert(args.end(), inputs.begin(), inputs.begin() + 2);
    args.push_back(dir / "broken.gltf");
    args.insert(args.end(), inputs.begin() + 2, inputs.end());
    const ProgramRun run = RunProgram(args);
    EXPECT_EQ(run.status, kExitNotWritten) << run.err;
    for (const char* name : names)
        EXPECT_EQ(ReadFileBytes(dir / "batch/" + name + ".ms3d"), ReadFileBytes(dir / "single/" + name + ".ms3d"))
            << name;
    EXPECT_FALSE(FileExists(dir / "batch/broken.ms3d"));
    // The textures beside them, as beside the single one.
    EXPECT_EQ(ReadFileBytes(dir / "batch/BoxTextured_0.png"), ReadFileBytes(dir / "single/BoxTextured_0.png"));

    const std::vector<std::string> errLines = Lines(run.err);
    ASSERT_FALSE(errLines.empty());
    EXPECT_EQ(errLines.back(), "ms3dexport: converted 4 of 5 files; not converted: " + dir / "broken.gltf");
    EXPECT_NE(run.err.find("ms3dexport: " + dir / "broken.gltf" + ": cannot read '" + dir / "broken.gltf" + "': "),
              std::string::npos)
        << run.err;
    for (const std::string& line : errLines)
        EXPECT_EQ(line.rfind("ms3dexport: ", 0), 0u) << line;
    // One line per file on standard output, each naming its input.
    const std::vector<std::string> outLines = Lines(run.out);
    ASSERT_EQ(outLines.size(), 4u) << run.out;
    for (std::size_t i = 0; i < outLines.size(); ++i)
        EXPECT_EQ(outLines[i].rfind(inputs[i] + ": number of joints: ", 0), 0u) << outLines[i];

    // One at a time: the same files again.
    const ProgramRun one = RunProgram({"-q", "-j1", "-o", dir / "serial/", inputs[0], inputs[3]});
    EXPECT_EQ(one.status, kExitWritten) << one.err;
    EXPECT_EQ(ReadFileBytes(dir / "serial/pivot_takes.ms3d"), ReadFileBytes(dir / "single/pivot_takes.ms3d"));
    EXPECT_TRUE(one.out.empty() && one.err.empty()) << one.out << one.err;
}

// -q: nothing on standard output, and only errors on standard error.
TEST(Pipeline, QuietPrintsOnlyErrors) {
    TempDir dir;
    const ProgramRun quiet = RunProgram({"-q", "--clip", "all", kModels + "/gltf/simple_skin.gltf", dir / "a.ms3d"});
    EXPECT_EQ(quiet.status, kExitWritten);
    EXPECT_TRUE(quiet.out.empty()) << quiet.out;
    EXPECT_TRUE(quiet.err.empty()) << quiet.err;
    const ProgramRun loud = RunProgram({"--clip", "all", kModels + "/gltf/simple_skin.gltf", dir / "b.ms3d"});
    EXPECT_FALSE(loud.out.empty());
    EXPECT_EQ(ReadFileBytes(dir / "a.ms3d"), ReadFileBytes(dir / "b.ms3d"));

    const ProgramRun failing = RunProgram({"--quiet", "--bones", dir / "missing/demo.ms3d"});
    EXPECT_EQ(failing.status, kExitNotWritten);
    EXPECT_TRUE(failing.out.empty());
    EXPECT_EQ(Lines(failing.err),
              (std::vector<std::string>{"Error: Could not write file: | " + dir / "missing/demo.ms3d",
                                        "ms3dexport: cannot write '" + dir / "missing/demo.ms3d" + "': no folder '" +
                                            dir / "missing" + "'"}));
}

TEST(Pipeline, ShortHelpPrintsTheUsageWithExamples) {
    const ProgramRun run = RunProgram({"-h"});
    EXPECT_EQ(run.status, kExitWritten);
    EXPECT_EQ(run.out, RunProgram({"--help"}).out);
    EXPECT_EQ(run.out.rfind("Usage: ms3dexport", 0), 0u);
    for (const char* example : {"ms3dexport robot.gltf robot.ms3d", "-o out/ -j 4 models/*.fbx", "--clip Walk",
                                "--max-triangles 5000", "--preview robot.png", "--scale 0.01"})
        EXPECT_NE(run.out.find(example), std::string::npos) << example;
    for (const std::string& line : Lines(run.out))
        EXPECT_LE(line.size(), 80u) << line;
}

namespace {

// --scale 2 on input against its plain conversion: every vertex, joint
// position and position key twice as far out; rotations as they were.
// jointSlack: how far a joint may be off besides, for a file where bones
// are moved a fixed distance aside from each other (in the file's units,
// whatever the scale).
void ExpectScaledTwice(const std::string& input, float jointSlack) {
    TempDir dir;
    ASSERT_EQ(RunProgram({input, dir / "one.ms3d"}).status, kExitWritten);
    ASSERT_EQ(RunProgram({"--scale=2", input, dir / "two.ms3d"}).status, kExitWritten);
    const Ms3dFile one = ReadMs3dFile(dir / "one.ms3d"), two = ReadMs3dFile(dir / "two.ms3d");
    ASSERT_TRUE(one.read && two.read);
    ASSERT_EQ(one.vertices.size(), two.vertices.size());
    const auto near = [](float doubled, float single) {
        return std::fabs(doubled - 2 * single) <= 1e-5f * (1 + std::fabs(single));
    };
    for (std::size_t v = 0; v < one.vertices.size(); ++v) {
        for (int c = 0; c < 3; ++c)
            EXPECT_TRUE(near(two.vertices[v].position[c], one.vertices[v].position[c])) << "vertex " << v;
    }
    ASSERT_EQ(one.joints.size(), two.joints.size());
    for (std::size_t j = 0; j < one.joints.size(); ++j) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(two.joints[j].position[c], 2 * one.joints[j].position[c], jointSlack + 1e-5f) << "joint " << j;
            EXPECT_FLOAT_EQ(two.joints[j].rotation[c], one.joints[j].rotation[c]);
        }
        ASSERT_EQ(one.joints[j].positionKeys.size(), two.joints[j].positionKeys.size());
        for (std::size_t k = 0; k < one.joints[j].positionKeys.size(); ++k) {
            for (int c = 0; c < 3; ++c)
                EXPECT_TRUE(near(two.joints[j].positionKeys[k].value[c], one.joints[j].positionKeys[k].value[c]));
        }
    }
    EXPECT_GT(one.joints.size(), 0u);
    for (const char* bad : {"0", "-1", "nan", "inf", "1e400", "x", ""})
        EXPECT_EQ(RunProgram({"--scale", bad, input, dir / "bad.ms3d"}).status, kExitBadArguments) << bad;
}

} // namespace

// A skinned file too: its rest comes from the skin's bind matrices (and its
// two bones are moved 0.00075 aside from each other).
TEST(Pipeline, ScaleMultipliesEveryPosition) {
    ExpectScaledTwice(kData + "/animated_root.gltf", 0);
    ExpectScaledTwice(kModels + "/gltf/simple_skin.gltf", 0.0008f);
}

// assimp's 64 warnings of one kind on a Collada file: one line by default,
// all of them with -v.
TEST(Pipeline, AssimpsWarningsAreSummedUnlessVerbose) {
    TempDir dir;
    const std::string input = kModels + "/dae/anims_with_full_rotations_between_keys.DAE";
    const auto assimpLines = [](const std::string& err) {
        std::size_t count = 0;
        for (const std::string& line : Lines(err))
            count += line.rfind("ms3dexport: warning: assimp: ", 0) == 0;
        return count;
    };
    const ProgramRun summed = RunProgram({input, dir / "a.ms3d"});
    EXPECT_EQ(assimpLines(summed.err), 1u) << summed.err;
    EXPECT_NE(summed.err.find("ms3dexport: warning: assimp: 64 warnings like \"Collada: No material specified for "
                              "subgroup <> in geometry <Box001-lib>.\"\n"),
              std::string::npos)
        << summed.err;
    const ProgramRun verbose = RunProgram({"-v", input, dir / "b.ms3d"});
    EXPECT_EQ(assimpLines(verbose.err), 64u);
    EXPECT_EQ(ReadFileBytes(dir / "a.ms3d"), ReadFileBytes(dir / "b.ms3d"));
}

// A folder as INPUT, and the system's reason after a refused write.
TEST(Pipeline, AFolderInputAndAnUnwritableOutputSayWhy) {
    TempDir dir;
    const ProgramRun folder = RunProgram({dir.Path(), dir / "out.ms3d"});
    EXPECT_EQ(folder.status, kExitNotWritten);
    EXPECT_EQ(Lines(folder.err).back().rfind("ms3dexport: cannot read '" + dir.Path() + "': is a folder", 0), 0u)
        << folder.err;
    ASSERT_EQ(mkfifo((dir / "pipe.ms3d").c_str(), 0644), 0);
    const ProgramRun pipe = RunProgram({"--bones", dir / "pipe.ms3d"});
    EXPECT_EQ(pipe.status, kExitNotWritten);
    EXPECT_EQ(Lines(pipe.err).back(), "ms3dexport: cannot write '" + dir / "pipe.ms3d" + "': is a pipe");
    ASSERT_EQ(mkdir((dir / "taken.ms3d").c_str(), 0755), 0);
    const ProgramRun taken = RunProgram({"--bones", dir / "taken.ms3d"});
    EXPECT_EQ(Lines(taken.err).back(), "ms3dexport: cannot write '" + dir / "taken.ms3d" + "': is a folder");

    // The system's own reason for a failed write (the file size limit
    // stands in for a full disk), in a child of its own.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{100, 100};
        setrlimit(RLIMIT_FSIZE, &small);
        const ProgramRun full = RunProgram({dir / "demo.ms3d"});
        _exit(full.status == kExitNotWritten &&
                      Lines(full.err).back() == "ms3dexport: cannot write '" + dir / "demo.ms3d" + "': file too large"
                  ? 0
                  : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"pipe.ms3d", "taken.ms3d"})); // no temporary file
}

// Every line the program prints over every shared model (one at a time, as
// a user runs it) is at most 300 characters, says whose it is (the program's
// prefix, or a box's caption), and holds no raw line of the reading library.
TEST(Pipeline, EveryLinePrintedOverTheSharedModelsIsPrefixedAndFits) {
    std::vector<std::string> models;
    for (const char* folder : {"b3d", "bad", "dae", "fbx", "gltf", "md5", "mdl", "x"}) {
        DIR* dir = opendir((kModels + "/" + folder).c_str());
        ASSERT_NE(dir, nullptr) << folder;
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            const std::size_t dot = name.rfind('.');
            const std::string extension = dot == std::string::npos ? "" : name.substr(dot);
            if (extension != ".bin" && extension != ".jpg" && extension != ".png" && !extension.empty() &&
                extension != ".md")
                models.push_back(kModels + "/" + folder + "/" + name);
        }
        closedir(dir);
    }
    ASSERT_GE(models.size(), 20u);
    TempDir out;
    const char* const boxCaptions[] = {"Done: ", "Error: ", "Warning: ", "Note: "};
    for (const std::string& model : models) {
        for (const std::vector<std::string>& options : {std::vector<std::string>{}, {"--clip", "all"}, {"--info"}}) {
            std::vector<std::string> args = options;
            args.push_back(model);
            if (options.empty() || options[0] != "--info")
                args.push_back(out / "out.ms3d");
            const ProgramRun run = RunProgram(args);
            for (const std::string& line : Lines(run.err)) {
                EXPECT_LE(line.size(), kMaxPrintedLine) << model << ": " << line;
                bool known = line.rfind("ms3dexport: ", 0) == 0 || line.find(", skipping object") != std::string::npos;
                for (const char* caption : boxCaptions)
                    known = known || line.rfind(caption, 0) == 0;
                EXPECT_TRUE(known) << model << ": " << line;
                for (const char* raw : {"ai_assert", "free():", "DDLNode", "<add reason>", "terminate called"})
                    EXPECT_EQ(line.find(raw), std::string::npos) << model << ": " << line;
            }
            for (const std::string& line : Lines(run.out))
                EXPECT_LE(line.size(), kMaxPrintedLine) << model << ": " << line;
        }
    }
}
