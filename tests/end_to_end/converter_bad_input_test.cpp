// The converter on input it cannot use: missing, empty, malformed and
// truncated files, and files on which assimp itself crashes. Each ends with
// one "cannot read" line and exit status 1, writes nothing and leaves an
// existing output untouched; the program itself never crashes.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <csignal>

#include <unistd.h>

#include "import/reading/isolated_reading.h"
#include "support/shared_models.h"
#include "support/ms3d_file_reader.h"
#include "support/test_support.h"
#include "tools/export_command.h"

namespace {

struct CommandRun {
    int status;
    std::string out;
    std::string err;
};

CommandRun Convert(const std::string& input, const std::string& output, const std::string& option = "") {
    std::ostringstream out, err;
    std::vector<std::string> args = {"--geometry", "--materials"};
    if (!option.empty())
        args.push_back(option);
    args.insert(args.end(), {input, output});
    const int status = RunExportCommand(args, out, err);
    return CommandRun{status, out.str(), err.str()};
}

std::string LastLine(const std::string& text) {
    std::string trimmed = text;
    while (!trimmed.empty() && trimmed.back() == '\n')
        trimmed.pop_back();
    return trimmed.substr(trimmed.find_last_of('\n') + 1);
}

// A refused input: the last line says so, nothing is written beside an
// existing output, which keeps its bytes.
void ExpectRefused(const std::string& input, const std::string& reasonPart = "", const std::string& option = "") {
    TempDir dir;
    const std::string output = dir / "out.ms3d";
    const std::vector<std::uint8_t> before = Ascii("kept");
    WriteFileBytes(output, before);
    const CommandRun run = Convert(input, output, option);
    EXPECT_EQ(run.status, kExitNotWritten) << run.err;
    const std::string prefix = "ms3dexport: cannot read '" + input + "': ";
    EXPECT_EQ(LastLine(run.err).rfind(prefix, 0), 0u) << run.err;
    EXPECT_NE(LastLine(run.err).find(reasonPart), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_EQ(ReadFileBytes(output), before);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.ms3d"});
}

// Readers for the child, standing in for assimp.
bool Crashes(const std::string&, ImportedScene&, std::string*) {
    std::raise(SIGSEGV);
    return false;
}
bool StopsEarly(const std::string&, ImportedScene&, std::string*) { _exit(1); } // as a sanitizer ends a crash
bool Refuses(const std::string&, ImportedScene&, std::string* error) {
    *error = "not a model";
    return false;
}
bool Reads(const std::string& path, ImportedScene& scene, std::string*) {
    scene.meshes.resize(2);
    scene.warnings = {path};
    return true;
}

struct BadFile {
    const char* name;
    const char* reason; // a part of the reason given
    // assimp reads past its arrays on this file: whether it crashes, finds
    // nothing or reads something depends on what lies there (the sanitizer
    // build lays the heap out otherwise), so any reason, and a whole read
    // that converts, are fine too.
    bool mayRead = false;
};

// What assimp 5.2.5 does with each: refuses it, crashes on it, or reads a
// scene without anything to convert.
const BadFile kRefused[] = {
    {"AllIndicesOutOfRange.gltf", "has no faces"},  {"RecursiveNodes.gltf", "recursive reference"},
    {"BoxWithInfinites.glb", "nothing to convert"}, {"OverflowingTriangleIndex.md5mesh", "", true},
    {"OverflowingVertexIndex.md5mesh", "", true},   {"OverflowingWeightIndex.md5mesh", "", true},
    {"malformed_skinweights_oob.x", "", true},
};

class RefusedBadFile : public ::testing::TestWithParam<BadFile> {};

} // namespace

TEST_P(RefusedBadFile, EndsWithCannotReadAndWritesNothing) {
    const std::string input = kModels + "/bad/" + GetParam().name;
    if (GetParam().mayRead) {
        TempDir dir;
        const CommandRun run = Convert(input, dir / "out.ms3d");
        if (run.status == kExitWritten) {
            EXPECT_TRUE(ReadMs3dFile(dir / "out.ms3d").read);
            return;
        }
    }
    ExpectRefused(input, GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(BadInput, RefusedBadFile, ::testing::ValuesIn(kRefused),
                         [](const ::testing::TestParamInfo<BadFile>& info) {
                             std::string name = info.param.name;
                             return name.substr(0, name.find('.'));
                         });

// assimp drops the faces whose indices are out of range, with a warning; the
// rest converts, and the warning reaches stderr.
TEST(BadInput, RepairedFilesConvertWhatIsLeftWithAssimpsWarning) {
    const struct {
        const char* name;
        std::size_t triangles;
        const char* warning;
        // assimp reads past its weights' bone on this file (valgrind shows
        // it): what lies there decides whether it crashes, so a crash told
        // in the usual words is fine too.
        bool mayCrash;
    } cases[] = {
        {"IndexOutOfRange.gltf", 11, "ms3dexport: warning: assimp: Some faces had out-of-range indices", false},
        {"InvalidBoneIndex.md5mesh", 1, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const CommandRun run = Convert(kModels + "/bad/" + c.name, dir / "out.ms3d");
        if (c.mayCrash && run.status == kExitNotWritten) {
            EXPECT_NE(LastLine(run.err).find("': assimp crashed ("), std::string::npos) << run.err;
            continue;
        }
        ASSERT_EQ(run.status, kExitWritten) << run.err;
        EXPECT_NE(run.err.find(c.warning), std::string::npos) << run.err;
        const Ms3dFile file = ReadMs3dFile(dir / "out.ms3d");
        ASSERT_TRUE(file.read) << file.error;
        EXPECT_EQ(file.triangles.size(), c.triangles);
    }
}

// The parent learns the outcome from the child's message alone: a crash, by
// signal or by a sanitizer's exit, is told apart from a refusal and a read.
TEST(BadInput, ChildCrashIsReportedNotShared) {
    ImportedScene scene;
    std::string error;
    EXPECT_FALSE(ReadSceneIsolated("x", scene, &error, Crashes));
    EXPECT_EQ(error.rfind("assimp crashed (", 0), 0u) << error;
    EXPECT_FALSE(ReadSceneIsolated("x", scene, &error, StopsEarly));
    EXPECT_EQ(error, "assimp crashed (the reading process stopped with status 1)");
    EXPECT_FALSE(ReadSceneIsolated("x", scene, &error, Refuses));
    EXPECT_EQ(error, "not a model");
    ASSERT_TRUE(ReadSceneIsolated("in.glb", scene, &error, Reads));
    EXPECT_EQ(scene.meshes.size(), 2u);
    EXPECT_EQ(scene.warnings, std::vector<std::string>{"in.glb"});
}

TEST(BadInput, MissingEmptyAndUnreadableInputs) {
    TempDir dir;
    ExpectRefused(dir / "missing.glb", "No such file or directory");
    WriteFileBytes(dir / "empty.fbx", {});
    ExpectRefused(dir / "empty.fbx", "the file is empty");
    ExpectRefused(dir.Path(), "");
    WriteFileBytes(dir / "noise.obj", Ascii("\x01\x02 not a model at all \xff"));
    ExpectRefused(dir / "noise.obj", "");
}

// ufbx's habit: rerun the read at many truncation lengths. Every cut copy
// either converts (some text formats stay readable when cut) into a file
// assimp opens, or is refused in the usual words; none crashes the program.
TEST(BadInput, TruncatedCopiesOfEveryFixtureNeverCrash) {
    const double cuts[] = {0.0, 0.1, 0.5, 0.9, 0.999};
    TempDir dir;
    for (const std::string& fixture : kFirstModels) {
        const std::string source = kModels + "/" + fixture;
        const std::vector<std::uint8_t> bytes = ReadFileBytes(source);
        const std::string name = source.substr(source.find_last_of('/') + 1);
        for (double cut : cuts) {
            const std::size_t length = static_cast<std::size_t>(bytes.size() * cut);
            SCOPED_TRACE(std::string(fixture) + " cut at " + std::to_string(length) + " bytes");
            const std::string input = dir / ("cut-" + name);
            WriteFileBytes(input, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + length));
            const std::string output = dir / "cut.ms3d";
            const CommandRun run = Convert(input, output);
            if (run.status == kExitWritten) {
                const Ms3dFile file = ReadMs3dFile(output);
                EXPECT_TRUE(file.read) << file.error;
                EXPECT_FALSE(file.triangles.empty());
                std::remove(output.c_str());
            } else {
                EXPECT_EQ(run.status, kExitNotWritten);
                EXPECT_EQ(LastLine(run.err).rfind("ms3dexport: cannot read '" + input + "': ", 0), 0u) << run.err;
                EXPECT_FALSE(FileExists(output));
            }
        }
    }
}

namespace {

void WriteText(const std::string& path, const std::string& text) {
    WriteFileBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// A fan of 70000 triangles over 25 vertices: past the file's triangles,
// and no simplification can shrink it (it holds only 23 distinct faces).
std::string FanObj() {
    std::string text = "o Fan\nv 0 0 0\n";
    for (int i = 1; i < 25; ++i)
        text += "v " + std::to_string(i) + " " + std::to_string(i % 3) + " 0\n";
    for (int k = 0; k < 70000; ++k)
        text += "f 1 " + std::to_string(2 + k % 23) + " " + std::to_string(3 + k % 23) + "\n";
    return text;
}

// A glTF triangle skinned to one bone whose inverse bind matrix carries it
// past a float's range; its buffer in dir.
std::string OverflowingSkinGltf(const TempDir& dir) {
    std::vector<float> floats = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    std::vector<std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(floats.data()),
                                    reinterpret_cast<const std::uint8_t*>(floats.data() + floats.size()));
    bytes.insert(bytes.end(), 12, 0); // joints: bone 0 for every vertex
    floats = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    floats.insert(floats.end(), {3e38f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3e38f, 0, 0, 1}); // weights, matrix
    bytes.insert(bytes.end(), reinterpret_cast<const std::uint8_t*>(floats.data()),
                 reinterpret_cast<const std::uint8_t*>(floats.data() + floats.size()));
    WriteFileBytes(dir / "skin.bin", bytes);
    return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0,1]}],)"
           R"("nodes":[{"name":"Strip","mesh":0,"skin":0},{"name":"Bone"}],)"
           R"("skins":[{"joints":[1],"inverseBindMatrices":3}],)"
           R"("meshes":[{"primitives":[{"attributes":{"POSITION":0,"JOINTS_0":1,"WEIGHTS_0":2}}]}],)"
           R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[1,1,0]},)"
           R"({"bufferView":1,"componentType":5121,"count":3,"type":"VEC4"},)"
           R"({"bufferView":2,"componentType":5126,"count":3,"type":"VEC4"},)"
           R"({"bufferView":3,"componentType":5126,"count":1,"type":"MAT4"}],)"
           R"("bufferViews":[{"buffer":0,"byteLength":36},{"buffer":0,"byteOffset":36,"byteLength":12},)"
           R"({"buffer":0,"byteOffset":48,"byteLength":48},{"buffer":0,"byteOffset":96,"byteLength":64}],)"
           R"("buffers":[{"byteLength":160,"uri":"skin.bin"}]})";
}

// Two bones and a clip, no mesh.
const char kBonesOnlyGltf[] =
    R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],)"
    R"("nodes":[{"name":"Hip","children":[1]},{"name":"Spine","translation":[0,1,0]}],)"
    R"("animations":[{"channels":[{"sampler":0,"target":{"node":1,"path":"translation"}}],)"
    R"("samplers":[{"input":0,"output":1}]}],)"
    R"("accessors":[{"bufferView":0,"componentType":5126,"count":2,"type":"SCALAR","min":[0],"max":[1]},)"
    R"({"bufferView":1,"componentType":5126,"count":2,"type":"VEC3"}],)"
    R"("bufferViews":[{"buffer":0,"byteLength":8},{"buffer":0,"byteOffset":8,"byteLength":24}],)"
    R"("buffers":[{"byteLength":32,"uri":"data:application/octet-stream;base64,)"
    R"(AAAAAAAAgD8AAAAAAACAPwAAAAAAAAAAAAAAQAAAAAA="}]})";

} // namespace

// A scene whose meshes all drop out (one past the file's limits left
// unsimplified, one whose skinned positions are not numbers, none at all)
// would give a file without triangles, which readers refuse: nothing is
// written, and one line says why. Simplified, the mesh past the limits is
// reduced to fit however few vertices it has.
TEST(NothingToWrite, ASceneLeavingTheFileNoTriangleIsRefused) {
    TempDir dir;
    WriteText(dir / "fan.obj", FanObj());
    WriteText(dir / "skin.gltf", OverflowingSkinGltf(dir));
    WriteText(dir / "bones.gltf", kBonesOnlyGltf);
    const struct {
        const char* name;
        const char* option;
        const char* reason;
        const char* warning;
    } cases[] = {
        {"fan.obj", "--no-simplify", "nothing to convert: no mesh fits the file's 65534 vertices and 65534 triangles",
         ""},
        {"skin.gltf", "", "nothing to convert: no mesh with triangles is left",
         "ms3dexport: warning: mesh 'meshes[0]' left out: its skinned positions are not finite\n"},
        {"bones.gltf", "", "nothing to convert: no mesh with triangles is left", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRefused(dir / c.name, c.reason, c.option);
        std::ostringstream out, err;
        const std::string output = dir / "out.ms3d";
        std::vector<std::string> args;
        if (*c.option)
            args.push_back(c.option);
        args.insert(args.end(), {dir / c.name, output});
        EXPECT_EQ(RunExportCommand(args, out, err), kExitNotWritten);
        EXPECT_NE(err.str().find(c.warning), std::string::npos) << err.str();
        EXPECT_EQ(err.str().find("ms3dexport: cannot read"), err.str().rfind("ms3dexport: cannot read"));
        EXPECT_FALSE(FileExists(output));
    }
    std::ostringstream out, err;
    ASSERT_EQ(RunExportCommand({dir / "fan.obj", dir / "fan.ms3d"}, out, err), kExitWritten) << err.str();
    const Ms3dFile fan = ReadMs3dFile(dir / "fan.ms3d");
    ASSERT_TRUE(fan.read) << fan.error;
    EXPECT_GE(fan.triangles.size(), 1u);
    EXPECT_LE(fan.triangles.size(), 65534u);
}

// Without the meshes asked for, a file of bones alone is what the user
// wants; --info lists a scene past the file's limits.
TEST(NothingToWrite, TheSkeletonAloneAndInfoAreStillWritten) {
    TempDir dir;
    WriteText(dir / "bones.gltf", kBonesOnlyGltf);
    WriteText(dir / "fan.obj", FanObj());
    std::ostringstream out, err;
    ASSERT_EQ(RunExportCommand({"--bones", "--animation", dir / "bones.gltf", dir / "out.ms3d"}, out, err),
              kExitWritten)
        << err.str();
    const Ms3dFile file = ReadMs3dFile(dir / "out.ms3d");
    ASSERT_TRUE(file.read) << file.error;
    EXPECT_EQ(file.joints.size(), 1u);
    EXPECT_EQ(RunExportCommand({"--info", dir / "fan.obj"}, out, err), kExitWritten) << err.str();
}
