// Reading in a child process: the scene that comes back is the one the
// reader made, whole, and a read that goes unfinished leaves no child
// behind. (Crashes, refusals and the child's limits are covered with the
// command's bad inputs and read limits in tests/end_to_end/.)
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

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
