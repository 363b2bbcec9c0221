// Memory running out in the converter's own work (not the reading child's,
// which has its own limit) ends the conversion with one line and exit 1:
// no abort, nothing written, no temporary file left behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/program_run.h"
#include "support/address_sanitizer.h"
#include "support/test_support.h"
#include "tools/export_command.h"

namespace {

std::uint64_t AddressSpaceInUse() {
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

// A grid of size x size squares, two triangles each, with texture
// coordinates: far past the file's limits, so the converter simplifies it.
void WriteGrid(const std::string& path, int size) {
    std::ofstream obj(path);
    for (int y = 0; y <= size; ++y) {
        for (int x = 0; x <= size; ++x)
            obj << "v " << x << ' ' << y << ' ' << ((x * 7 + y * 13) % 5) << "\nvt " << x << ' ' << y << '\n';
    }
    const int row = size + 1;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const int a = y * row + x + 1, b = a + 1, c = a + row, d = c + 1;
            obj << "f " << a << '/' << a << ' ' << b << '/' << b << ' ' << d << '/' << d << "\nf " << a << '/' << a
                << ' ' << d << '/' << d << ' ' << c << '/' << c << '\n';
        }
    }
}

} // namespace

TEST(OutOfMemory, TheConvertersOwnWorkEndsWithOneLineAndNothingWritten) {
    if (kAddressSanitizer)
        GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space: no limit can be set";
    TempDir in, out;
    WriteGrid(in / "grid.obj", 400); // 320,000 triangles
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Some room above what the process holds: enough to start, far too
        // little for the scene the reader sends back. The reading child
        // raises its own limit (the hard one stays open) and reads it all.
        const rlimit memory{AddressSpaceInUse() + (std::uint64_t(24) << 20), RLIM_INFINITY};
        setrlimit(RLIMIT_AS, &memory);
        const ProgramRun run = RunProgram({in / "grid.obj", out / "grid.ms3d"});
        const bool oneLine = run.err == "ms3dexport: cannot convert '" + in / "grid.obj" + "': out of memory\n";
        _exit(run.status == kExitNotWritten && oneLine && run.out.empty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(out.Entries().empty());

    // With the memory it needs, the same file converts.
    const ProgramRun run = RunProgram({"-q", in / "grid.obj", out / "grid.ms3d"});
    EXPECT_EQ(run.status, kExitWritten) << run.err;
}
