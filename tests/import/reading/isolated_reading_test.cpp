// Reading in a child process: the scene that comes back is the one the
// reader made, whole, and a read that goes unfinished leaves no child
// behind. (Crashes, refusals and the child's limits are covered with the
// command's bad inputs and read limits in tests/end_to_end/.) The child's
// own prints (assimp's failed asserts, the C library's heap checks) come
// back as one warning and never reach the program's standard error, where
// they would cut into its lines.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "import/reading/assimp_reading.h"
#include "import/reading/isolated_reading.h"
#include "import/reading/scene_transfer.h"
#include "support/test_support.h"

namespace {

const std::string kData = MS3D_TEST_DATA_DIR;

// The pipe on which ReportsItselfAndWaits tells its process id.
int readerReport = -1;

bool ReportsItselfAndWaits(const std::string&, ImportedScene&, std::string*) {
    const pid_t self = getpid();
    if (write(readerReport, &self, sizeof self) != sizeof self)
        _exit(3);
    for (;;)
        pause();
}

bool KillsItself(const std::string&, ImportedScene&, std::string*) {
    std::raise(SIGKILL);
    return false;
}

} // namespace

// The child's scene, sent over the pipe, is to the byte the scene the same
// reading gives in this process: nodes, meshes, materials, the embedded
// texture, the clip and the warnings.
TEST(IsolatedReading, GivesTheSceneTheReaderGivesInThisProcess) {
    TempDir dir;
    const std::string text = "o Quad\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\nl 1 3\n";
    WriteFileBytes(dir / "quad.obj", std::vector<std::uint8_t>(text.begin(), text.end()));
    for (const std::string& path : {kData + "/camera_and_texture.gltf", dir / "quad.obj"}) {
        SCOPED_TRACE(path);
        ImportedScene here, there;
        std::string error;
        ASSERT_TRUE(ReadSceneFile(path, here, &error)) << error;
        ASSERT_TRUE(ReadSceneIsolated(path, there, &error)) << error;
        EXPECT_EQ(SerializeScene(there), SerializeScene(here));
    }
}

// In two steps the same; and the child's end is told by its signal's name.
TEST(IsolatedReading, TwoStepsGiveTheSameAndTellHowTheChildEnded) {
    const std::string path = kData + "/camera_and_texture.gltf";
    ImportedScene here, there;
    std::string error;
    ASSERT_TRUE(ReadSceneFile(path, here, &error)) << error;
    IsolatedSceneRead read(path);
    ASSERT_TRUE(read.Finish(there, &error)) << error;
    EXPECT_EQ(SerializeScene(there), SerializeScene(here));

    ImportedScene killed;
    IsolatedSceneRead dying(path, KillsItself);
    EXPECT_FALSE(dying.Finish(killed, &error));
    EXPECT_EQ(error, std::string("assimp crashed (") + strsignal(SIGKILL) + ")");
}

// A read that goes unfinished kills its child and waits for it: once the
// object is gone, no process of that id is left, not even a zombie.
TEST(IsolatedReading, AnUnfinishedReadLeavesNoChild) {
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    readerReport = report[1];
    pid_t reader = -1;
    {
        IsolatedSceneRead read("x", ReportsItselfAndWaits);
        pollfd ready{report[0], POLLIN, 0};
        ASSERT_EQ(poll(&ready, 1, 10000), 1);
        ASSERT_EQ(::read(report[0], &reader, sizeof reader), static_cast<ssize_t>(sizeof reader));
        EXPECT_EQ(kill(reader, 0), 0);
    }
    errno = 0;
    EXPECT_EQ(kill(reader, 0), -1);
    EXPECT_EQ(errno, ESRCH);
    close(report[0]);
    close(report[1]);
}

namespace {

bool PrintsAndReads(const std::string&, ImportedScene& scene, std::string*) {
    const char noise[] = "ai_assert failure in code/Common/Foo.cpp(12): false\n\nfree(): invalid pointer\n";
    if (write(STDERR_FILENO, noise, sizeof noise - 1) < 0)
        return false;
    std::printf("nullptr returned by creating DDLNode.\n");
    std::fflush(stdout);
    scene.meshes.emplace_back();
    return true;
}

bool PrintsAndCrashes(const std::string&, ImportedScene&, std::string*) {
    const char noise[] = "free(): invalid pointer\n";
    if (write(STDERR_FILENO, noise, sizeof noise - 1) < 0)
        return false;
    _exit(134);
}

bool Quiet(const std::string&, ImportedScene& scene, std::string*) {
    scene.meshes.emplace_back();
    return true;
}

// What the calling process's standard error receives while run runs.
template <typename Run>
std::string OurStandardError(Run run) {
    TempDir dir;
    const std::string path = dir / "stderr";
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(file, STDERR_FILENO);
    close(file);
    run();
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    const std::vector<std::uint8_t> bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

TEST(IsolatedReading, TheChildsOwnPrintsBecomeOneWarning) {
    std::string stray;
    bool read = false;
    const std::string ours = OurStandardError([&] {
        IsolatedSceneRead reading("x.glb", PrintsAndReads);
        ImportedScene scene;
        std::string error;
        read = reading.Finish(scene, &error);
        stray = reading.StrayOutput();
    });
    EXPECT_TRUE(read);
    EXPECT_EQ(ours, "");
    EXPECT_EQ(stray, "the reading library printed 3 lines of its own (it may have met a fault in the file), the "
                     "first: 'ai_assert failure in code/Common/Foo.cpp(12): false'");

    const std::string crashed = OurStandardError([&] {
        IsolatedSceneRead reading("x.glb", PrintsAndCrashes);
        ImportedScene scene;
        std::string error;
        read = reading.Finish(scene, &error);
        stray = reading.StrayOutput();
    });
    EXPECT_FALSE(read);
    EXPECT_EQ(crashed, "");
    EXPECT_EQ(stray, "the reading library printed 1 line of its own (it may have met a fault in the file), the "
                     "first: 'free(): invalid pointer'");

    IsolatedSceneRead quiet("x.glb", Quiet);
    ImportedScene scene;
    std::string error;
    EXPECT_TRUE(quiet.Finish(scene, &error));
    EXPECT_EQ(quiet.StrayOutput(), "");
}
