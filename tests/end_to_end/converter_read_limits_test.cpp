// The reading child's bounds: its time, its address space, and its life
// ending with its parent's. A file that keeps assimp busy or growing ends
// with one "cannot read" line and writes nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <csignal>

#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "import/reading/isolated_reading.h"
#include "support/program_run.h"
#include "support/test_support.h"
#include "tools/arguments.h"
#include "support/address_sanitizer.h"
#include "tools/export_command.h"

namespace {

const std::string kWuson = std::string(MS3D_MODELS_DIR) + "/x/Testwuson.X";

// Readers for the child, standing in for assimp.
bool NeverEnds(const std::string&, ImportedScene&, std::string*) {
    for (;;)
        pause();
}

bool GrowsForEver(const std::string&, ImportedScene& scene, std::string*) {
    for (;;)
        scene.warnings.push_back(std::string(1 << 20, 'x'));
}

// The pipe on which ReportsItselfAndWaits tells its process id.
int readerReport = -1;

bool ReportsItselfAndWaits(const std::string&, ImportedScene&, std::string*) {
    const pid_t self = getpid();
    if (write(readerReport, &self, sizeof self) != sizeof self)
        _exit(3);
    for (;;)
        pause();
}

// The address space this process holds, in bytes: the reading child starts
// with as much.
std::uint64_t AddressSpaceInUse() {
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

} // namespace

TEST(ReadLimits, SwitchesTakeSecondsAndMegabytes) {
    const Arguments parsed = ParseArguments({"--read-timeout", "0.5", "--read-memory", "512", "in.x", "out.ms3d"});
    ASSERT_EQ(parsed.request, Arguments::Request::Export) << parsed.error;
    EXPECT_EQ(parsed.readTimeoutSeconds, 0.5);
    EXPECT_EQ(parsed.readMemoryMegabytes, 512);
    const Arguments defaults = ParseArguments({"in.x", "out.ms3d"});
    EXPECT_EQ(defaults.readTimeoutSeconds, 120);
    EXPECT_EQ(defaults.readMemoryMegabytes, 0);
    for (const char* bad : {"0", "-1", "1e3", "inf", "nan", "1.2.3", "", "2000000"})
        EXPECT_EQ(ParseArguments({"--read-timeout", bad, "in.x", "out.ms3d"}).request, Arguments::Request::Invalid)
            << bad;
    for (const char* bad : {"0", "-5", "1.5", "x", "", "99999999999"})
        EXPECT_EQ(ParseArguments({"--read-memory", bad, "in.x", "out.ms3d"}).request, Arguments::Request::Invalid)
            << bad;
}

// The time limit, small, on a shared model: the usual refusal, nothing
// written.
TEST(ReadLimits, AReadPastItsTimeIsRefusedAndWritesNothing) {
    TempDir dir;
    const ProgramRun run = RunProgram({"--read-timeout", "0.001", kWuson, dir / "out.ms3d"});
    EXPECT_EQ(run.status, kExitNotWritten);
    EXPECT_EQ(run.err, "ms3dexport: cannot read '" + kWuson + "': the reader ran out of time\n");
    EXPECT_TRUE(dir.Entries().empty());
}

// The memory limit, small, on a shared model: the usual refusal, nothing
// written. Under AddressSanitizer the limit counts from what the child
// holds, and running out ends it through the sanitizer's own report, as a
// crash.
namespace {
bool RefusedPastOneMegabyte() {
    TempDir dir;
    const ProgramRun run = RunProgram({"--read-memory", "1", kWuson, dir / "out.ms3d"});
    const std::string expected = "ms3dexport: cannot read '" + kWuson + "': ";
    std::fprintf(stderr, "%s", run.err.c_str());
    // Under AddressSanitizer its report, which the child prints, comes
    // first as one warning line.
    const std::size_t last = run.err.rfind('\n', run.err.size() > 1 ? run.err.size() - 2 : 0);
    const std::string lastLine = last == std::string::npos ? run.err : run.err.substr(last + 1);
    return run.status == kExitNotWritten && lastLine.rfind(expected, 0) == 0 &&
           (kAddressSanitizer || run.err == expected + "the reader ran out of memory\n") && dir.Entries().empty();
}
} // namespace

// The reading child starts with its parent's heap, and a test process that
// has run others holds enough free heap for the whole read: the run is a
// process of its own, the test program started afresh (a death test in the
// "threadsafe" style).
TEST(ReadLimits, AReadPastItsMemoryIsRefusedAndWritesNothing) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(_exit(RefusedPastOneMegabyte() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

TEST(ReadLimits, AReaderThatNeverEndsIsKilledAtItsDeadline) {
    ImportedScene scene;
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(ReadSceneIsolated("x", scene, &error, NeverEnds, ReadLimits{0.2, 0}));
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(error, "the reader ran out of time");
    EXPECT_GE(took, 0.2);
    EXPECT_LT(took, 5.0);
}

TEST(ReadLimits, AReaderThatKeepsGrowingRunsOutOfMemory) {
    if (kAddressSanitizer)
        GTEST_SKIP() << "AddressSanitizer's allocator ends the child itself when memory runs out";
    ImportedScene scene;
    std::string error;
    const ReadLimits limits{60, AddressSpaceInUse() + (std::uint64_t(64) << 20)};
    EXPECT_FALSE(ReadSceneIsolated("x", scene, &error, GrowsForEver, limits));
    EXPECT_EQ(error, "the reader ran out of memory");
}

// Killing the converter kills its reader too: a helper process plays the
// one who kills, taking in the reader (as a subreaper) once its parent is
// gone, and reports how the reader ended.
TEST(ReadLimits, TheReaderDiesWithItsParent) {
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t helper = fork();
    ASSERT_GE(helper, 0);
    if (helper == 0) {
        prctl(PR_SET_CHILD_SUBREAPER, 1);
        const pid_t converter = fork();
        if (converter == 0) {
            readerReport = report[1];
            ImportedScene scene;
            std::string error;
            ReadSceneIsolated("x", scene, &error, ReportsItselfAndWaits, ReadLimits{60, 0});
            _exit(2);
        }
        pid_t reader = -1;
        pollfd wait{report[0], POLLIN, 0};
        if (poll(&wait, 1, 10000) != 1 || read(report[0], &reader, sizeof reader) != sizeof reader)
            _exit(4);
        kill(converter, SIGKILL);
        waitpid(converter, nullptr, 0);
        int status = 0;
        for (int tries = 0; tries < 500; ++tries) {
            if (waitpid(reader, &status, WNOHANG) == reader)
                _exit(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL ? 0 : 5);
            usleep(10000);
        }
        kill(reader, SIGKILL);
        _exit(6); // still running five seconds after its parent died
    }
    close(report[0]);
    close(report[1]);
    int status = 0;
    ASSERT_EQ(waitpid(helper, &status, 0), helper);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
