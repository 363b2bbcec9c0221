// The child reports by what it writes, not by how it ends: a whole message,
// closed by an end mark, is success or a refusal with assimp's reason; a
// message cut short is a crash. This also holds under AddressSanitizer,
// whose own SEGV handler turns a crash into an ordinary exit with status 1.
//
// Bounds: the child's address space is limited (setrlimit), and running
// out of it sends a one-byte message from the allocator's new handler; the
// parent waits for the message until a deadline, then kills the child. The
// child asks the kernel to kill it when its parent dies.
#include "import/reading/isolated_reading.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <exception>
#include <fstream>
#include <new>

#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "import/reading/assimp_reading.h"
#include "import/reading/scene_transfer.h"
#include "import/reading/system_files.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
const bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
const bool kAddressSanitizer = true;
#else
const bool kAddressSanitizer = false;
#endif
#else
const bool kAddressSanitizer = false;
#endif

using Clock = std::chrono::steady_clock;

// First byte of the child's message.
const std::uint8_t kRead = 'S';
const std::uint8_t kRefused = 'E';
const std::uint8_t kOutOfMemory = 'M'; // the whole message

const std::uint64_t kDefaultAddressSpace = std::uint64_t(4) << 30;

// The child's end of the pipe, for the new handler, which takes no
// arguments. Set in the child only.
int childMessageFd = -1;

// Called by operator new when an allocation fails: the memory is gone, so
// say so with what needs none and end.
void OutOfMemory() {
    WriteAll(childMessageFd, &kOutOfMemory, 1);
    _exit(0);
}

// The address space the process holds now, in bytes (0 when unknown).
std::uint64_t AddressSpaceInUse() {
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

// The child's address-space limit for path.
std::uint64_t AddressSpaceLimit(const std::string& path, const ReadLimits& limits) {
    if (limits.addressSpaceBytes > 0)
        return limits.addressSpaceBytes;
    struct stat info;
    const std::uint64_t size = stat(path.c_str(), &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
    return std::max(kDefaultAddressSpace, size > (UINT64_MAX >> 6) ? UINT64_MAX : size << 6);
}

// The child's own bounds: it dies with its parent, and its allocations fail
// past addressSpace.
void BoundChild(pid_t parent, std::uint64_t addressSpace, int fd) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) // the parent died before the request
        _exit(1);
    if (kAddressSanitizer)
        addressSpace += AddressSpaceInUse();
    const rlimit memory{addressSpace, addressSpace};
    setrlimit(RLIMIT_AS, &memory);
    childMessageFd = fd;
    std::set_new_handler(OutOfMemory);
}

[[noreturn]] void RunChild(const std::string& path, int fd, SceneReader reader) {
    // A crash ends the child quietly: no core file, and the default action
    // rather than a handler the parent process may have installed.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    std::signal(SIGSEGV, SIG_DFL);
    std::signal(SIGBUS, SIG_DFL);

    std::vector<std::uint8_t> message;
    try {
        ImportedScene scene;
        std::string error;
        if (reader(path, scene, &error)) {
            message = SerializeScene(scene);
            message.insert(message.begin(), kRead);
        } else if (error == std::bad_alloc().what()) {
            // assimp catches every exception of a read and keeps its text:
            // this one was thrown past the new handler.
            OutOfMemory();
        } else {
            // The reason first, then what the reader still had to say.
            ImportedScene refusal;
            refusal.warnings.push_back(error);
            refusal.warnings.insert(refusal.warnings.end(), scene.warnings.begin(), scene.warnings.end());
            message = SerializeScene(refusal);
            message.insert(message.begin(), kRefused);
        }
    } catch (const std::bad_alloc&) {
        OutOfMemory();
    } catch (const std::exception& e) {
        ImportedScene refusal;
        refusal.warnings.push_back(e.what());
        message = SerializeScene(refusal);
        message.insert(message.begin(), kRefused);
    }
    const bool sent = WriteAll(fd, message.data(), message.size());
    close(fd);
    // _exit: no exit handlers, no flushing of buffers copied from the parent.
    _exit(sent ? 0 : 1);
}

// Everything the child writes until it closes the pipe; false when the
// deadline comes first.
bool ReadUntil(int fd, Clock::time_point deadline, std::vector<std::uint8_t>& bytes) {
    std::uint8_t buffer[65536];
    for (;;) {
        const auto rest = deadline - Clock::now();
        if (rest <= Clock::duration::zero())
            return false;
        // Rounded up: poll waits whole milliseconds, and the deadline is not
        // there before it has passed.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(rest).count();
        pollfd wait{fd, POLLIN, 0};
        const int ready = poll(&wait, 1, static_cast<int>(std::min<long long>(left, 60000)));
        if (ready < 0 && errno != EINTR)
            return true; // as a closed pipe: the message decides
        if (ready <= 0)
            continue;
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return true;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
}

std::string HowItEnded(int status) {
    if (WIFSIGNALED(status))
        return std::string("assimp crashed (") + strsignal(WTERMSIG(status)) + ")";
    if (WIFEXITED(status))
        return "assimp crashed (the reading process stopped with status " + std::to_string(WEXITSTATUS(status)) + ")";
    return "assimp crashed";
}

int WaitFor(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// The scene from the child's message, or the reason there is none.
bool Receive(std::vector<std::uint8_t> message, int status, ImportedScene& scene, std::string* error) {
    const std::uint8_t kind = message.empty() ? 0 : message.front();
    if (kind == kOutOfMemory && message.size() == 1) {
        *error = "the reader ran out of memory";
        return false;
    }
    if (!message.empty())
        message.erase(message.begin());
    ImportedScene received;
    if ((kind != kRead && kind != kRefused) || !DeserializeScene(message, received)) {
        *error = HowItEnded(status);
        return false;
    }
    if (kind == kRefused) {
        *error = received.warnings.empty() ? "assimp refused the file" : received.warnings.front();
        if (!received.warnings.empty())
            scene.warnings.assign(received.warnings.begin() + 1, received.warnings.end());
        return false;
    }
    scene = std::move(received);
    return true;
}

} // namespace

IsolatedSceneRead::IsolatedSceneRead(const std::string& path, SceneReader reader, const ReadLimits& limits) {
    const std::uint64_t addressSpace = AddressSpaceLimit(path, limits);
    // At most about four months: far beyond any read, and within the clock.
    const double seconds = limits.seconds > 0 ? std::min(limits.seconds, 1e7) : 0;
    deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    int fds[2];
    if (pipe(fds) != 0) {
        startError = std::string("cannot start the reader: ") + std::strerror(errno);
        return;
    }
    const pid_t parent = getpid();
    const pid_t started = fork();
    if (started < 0) {
        startError = std::string("cannot start the reader: ") + std::strerror(errno);
        close(fds[0]);
        close(fds[1]);
        return;
    }
    if (started == 0) {
        close(fds[0]);
        BoundChild(parent, addressSpace, fds[1]);
        RunChild(path, fds[1], reader ? reader : ReadSceneFile);
    }
    close(fds[1]);
    child = started;
    pipeEnd = fds[0];
}

IsolatedSceneRead::~IsolatedSceneRead() {
    // An abandoned read: the child may be reading for ever.
    if (pipeEnd >= 0)
        close(pipeEnd);
    if (child > 0) {
        kill(child, SIGKILL);
        WaitFor(child);
    }
}

bool IsolatedSceneRead::Finish(ImportedScene& scene, std::string* error) {
    assert(child > 0 || !startError.empty()); // Finish is called once
    if (child <= 0) {
        *error = startError;
        return false;
    }
    std::vector<std::uint8_t> message;
    const bool inTime = ReadUntil(pipeEnd, deadline, message);
    close(pipeEnd);
    pipeEnd = -1;
    if (!inTime)
        kill(child, SIGKILL);
    const int status = WaitFor(child);
    child = -1;
    if (!inTime) {
        *error = "the reader ran out of time";
        return false;
    }
    return Receive(std::move(message), status, scene, error);
}

bool ReadSceneIsolated(const std::string& path, ImportedScene& scene, std::string* error, const ReadLimits& limits) {
    return ReadSceneIsolated(path, scene, error, ReadSceneFile, limits);
}

bool ReadSceneIsolated(const std::string& path, ImportedScene& scene, std::string* error, SceneReader reader,
                       const ReadLimits& limits) {
    IsolatedSceneRead read(path, reader, limits);
    return read.Finish(scene, error);
}
