// The child reports by what it writes, not by how it ends: a whole message,
// closed by an end mark, is success or a refusal with assimp's reason; a
// message cut short is a crash. This also holds under AddressSanitizer,
// whose own SEGV handler turns a crash into an ordinary exit with status 1.
#include "import/isolated_reading.h"

#include <cassert>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <exception>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "import/assimp_reading.h"
#include "import/scene_transfer.h"

namespace {

// First byte of the child's message.
const std::uint8_t kRead = 'S';
const std::uint8_t kRefused = 'E';

bool WriteAll(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + at, bytes.size() - at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        at += static_cast<std::size_t>(n);
    }
    return true;
}

std::vector<std::uint8_t> ReadAll(int fd) {
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return bytes;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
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
        } else {
            ImportedScene refusal;
            refusal.warnings.push_back(error);
            message = SerializeScene(refusal);
            message.insert(message.begin(), kRefused);
        }
    } catch (const std::exception& e) {
        ImportedScene refusal;
        refusal.warnings.push_back(e.what());
        message = SerializeScene(refusal);
        message.insert(message.begin(), kRefused);
    }
    const bool sent = WriteAll(fd, message);
    close(fd);
    // _exit: no exit handlers, no flushing of buffers copied from the parent.
    _exit(sent ? 0 : 1);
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

} // namespace

IsolatedSceneRead::IsolatedSceneRead(const std::string& path, SceneReader reader) {
    int fds[2];
    if (pipe(fds) != 0) {
        startError = std::string("cannot start the reader: ") + std::strerror(errno);
        return;
    }
    const pid_t started = fork();
    if (started < 0) {
        startError = std::string("cannot start the reader: ") + std::strerror(errno);
        close(fds[0]);
        close(fds[1]);
        return;
    }
    if (started == 0) {
        close(fds[0]);
        RunChild(path, fds[1], reader ? reader : ReadSceneFile);
    }
    close(fds[1]);
    child = started;
    pipeEnd = fds[0];
}

IsolatedSceneRead::~IsolatedSceneRead() {
    // A child still writing ends on the closed pipe.
    if (pipeEnd >= 0)
        close(pipeEnd);
    if (child > 0)
        WaitFor(child);
}

bool IsolatedSceneRead::Finish(ImportedScene& scene, std::string* error) {
    assert(child > 0 || !startError.empty()); // Finish is called once
    if (child <= 0) {
        *error = startError;
        return false;
    }
    std::vector<std::uint8_t> message = ReadAll(pipeEnd);
    close(pipeEnd);
    pipeEnd = -1;
    const int status = WaitFor(child);
    child = -1;

    const std::uint8_t kind = message.empty() ? 0 : message.front();
    if (!message.empty())
        message.erase(message.begin());
    ImportedScene received;
    if ((kind != kRead && kind != kRefused) || !DeserializeScene(message, received)) {
        *error = HowItEnded(status);
        return false;
    }
    if (kind == kRefused) {
        *error = received.warnings.empty() ? "assimp refused the file" : received.warnings.front();
        return false;
    }
    scene = std::move(received);
    return true;
}

bool ReadSceneIsolated(const std::string& path, ImportedScene& scene, std::string* error) {
    return ReadSceneIsolated(path, scene, error, ReadSceneFile);
}

bool ReadSceneIsolated(const std::string& path, ImportedScene& scene, std::string* error, SceneReader reader) {
    IsolatedSceneRead read(path, reader);
    return read.Finish(scene, error);
}
