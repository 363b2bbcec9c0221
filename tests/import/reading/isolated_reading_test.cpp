// The reading child's own prints (assimp's failed asserts, the C library's
// heap checks) come back as one warning and never reach the program's
// standard error, where they would cut into its lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "import/reading/isolated_reading.h"
#include "support/test_support.h"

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
