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

#include <fcntl.h>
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

// What the child prints itself, kept up to this size (the rest is read and
// dropped, so that the child never waits on a full pipe).
const std::size_t kPrintedKept = 65536;

// Reads what fd holds now onto bytes, and onto text up to keep bytes in
// all; false at its end (or a failure).
bool ReadSome(int fd, std::vector<std::uint8_t>* bytes, std::string* text, std::size_t keep) {
    std::uint8_t buffer[65536];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return true;
    if (n <= 0)
        return false;
    if (bytes)
        bytes->insert(bytes->end(), buffer, buffer + n);
    if (text && text->size() < keep)
        text->append(reinterpret_cast<const char*>(buffer), std::min<std::size_t>(n, keep - text->size()));
    return true;
}

// Everything the child writes until it closes the message pipe, and what
// it prints meanwhile; false when the deadline comes first.
bool ReadUntil(int fd, int& printFd, Clock::time_point deadline, std::vector<std::uint8_t>& bytes,
               std::string& printed) {
    for (;;) {
        const auto rest = deadline - Clock::now();
        if (rest <= Clock::duration::zero())
            return false;
        // Rounded up: poll waits whole milliseconds, and the deadline is not
        // there before it has passed.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(rest).count();
        pollfd waits[2] = {{fd, POLLIN, 0}, {printFd, POLLIN, 0}};
        const int ready = poll(waits, printFd >= 0 ? 2 : 1, static_cast<int>(std::min<long long>(left, 60000)));
        if (ready < 0 && errno != EINTR)
            return true; // as a closed pipe: the message decides
        if (ready <= 0)
            continue;
        if (printFd >= 0 && waits[1].revents != 0 && !ReadSome(printFd, nullptr, &printed, kPrintedKept)) {
            close(printFd);
            printFd = -1;
        }
        if (waits[0].revents != 0 && !ReadSome(fd, &bytes, nullptr, 0))
            return true;
    }
}

// One warning for what the child printed: how many lines, and the first.
std::string StrayWarning(const std::string& printed) {
    std::size_t lines = 0;
    std::string first;
    std::size_t at = 0;
    while (at < printed.size()) {
        const std::size_t end = std::min(printed.find('\n', at), printed.size());
        std::string line = printed.substr(at, end - at);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (!line.empty()) {
            ++lines;
            if (first.empty())
                first = line;
        }
        at = end + 1;
    }
    if (lines == 0)
        return "";
    return "the reading library printed " + std::to_string(lines) + (lines == 1 ? " line" : " lines") +
           " of its own (it may have met a fault in the file), the first: '" + first + "'";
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
    int fds[2], prints[2];
    if (pipe(fds) != 0) {
        startError = std::string("cannot start the reader: ") + std::strerror(errno);
        return;
    }
    if (pipe(prints) != 0) {
        startError = std::string("cannot start the reader: ") + std::strerror(errno);
        close(fds[0]);
        close(fds[1]);
        return;
    }
    const pid_t parent = getpid();
    const pid_t started = fork();
    if (started < 0) {
        startError = std::string("cannot start the reader: ") + std::strerror(errno);
        for (int fd : {fds[0], fds[1], prints[0], prints[1]})
            close(fd);
        return;
    }
    if (started == 0) {
        close(fds[0]);
        close(prints[0]);
        dup2(prints[1], STDOUT_FILENO);
        dup2(prints[1], STDERR_FILENO);
        close(prints[1]);
        BoundChild(parent, addressSpace, fds[1]);
        RunChild(path, fds[1], reader ? reader : ReadSceneFile);
    }
    close(fds[1]);
    close(prints[1]);
    child = started;
    pipeEnd = fds[0];
    printEnd = prints[0];
}

IsolatedSceneRead::~IsolatedSceneRead() {
    // An abandoned read: the child may be reading for ever.
    if (pipeEnd >= 0)
        close(pipeEnd);
    if (printEnd >= 0)
        close(printEnd);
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
    const bool inTime = ReadUntil(pipeEnd, printEnd, deadline, message, printed);
    close(pipeEnd);
    pipeEnd = -1;
    if (!inTime)
        kill(child, SIGKILL);
    const int status = WaitFor(child);
    child = -1;
    // The child has ended: the rest of what it printed is there to read
    // (without waiting, should another process hold the pipe too).
    if (printEnd >= 0)
        fcntl(printEnd, F_SETFL, fcntl(printEnd, F_GETFL) | O_NONBLOCK);
    for (int pieces = 0; printEnd >= 0 && pieces < 4096; ++pieces) {
        errno = 0;
        if (!ReadSome(printEnd, nullptr, &printed, kPrintedKept) || errno == EAGAIN)
            break;
    }
    if (printEnd >= 0) {
        close(printEnd);
        printEnd = -1;
    }
    strayOutput = StrayWarning(printed);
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
