// Reading a scene file in a child process, so that a file that crashes
// assimp (some malformed files make assimp 5.2.5 dereference past its
// arrays) ends the child and not the program.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "import/imported_scene.h"

// Bounds on the reading child: some malformed files keep assimp busy for
// ever, or growing until the machine runs out of memory.
struct ReadLimits {
    double seconds = 120; // wall-clock time the child may take
    // The child's address space in bytes, its program and libraries
    // included; 0 for the larger of 4 GiB and 64 times the input's size.
    // Under AddressSanitizer, which reserves terabytes of address space for
    // itself, the limit is on top of what the child holds when it starts,
    // and running out ends it as a crash.
    std::uint64_t addressSpaceBytes = 0;
};

// ReadSceneFile (import/reading/assimp_reading.h) run in a forked child, which sends
// the scene back over a pipe. Returns false with a reason in *error when the
// file cannot be read, also when the child dies or stops before it has sent
// the whole scene; the reason then names the signal or exit status, and
// scene holds only the warnings the reader gave with its refusal. A child
// past its time is killed ("the reader ran out of time"); one whose memory
// runs out says so ("the reader ran out of memory"). The child dies with the
// calling process.
bool ReadSceneIsolated(const std::string& path, ImportedScene& scene, std::string* error,
                       const ReadLimits& limits = ReadLimits{});

// The same with another reader in the child, for tests of the isolation.
using SceneReader = bool (*)(const std::string& path, ImportedScene& scene, std::string* error);
bool ReadSceneIsolated(const std::string& path, ImportedScene& scene, std::string* error, SceneReader reader,
                       const ReadLimits& limits = ReadLimits{});

// ReadSceneIsolated in two steps, so that the caller can work while the
// child reads: the child starts with the object (and its time with it),
// Finish collects its scene. The object owns the child and its pipe; one
// that goes unfinished kills the child and waits for it to end.
class IsolatedSceneRead {
public:
    explicit IsolatedSceneRead(const std::string& path, SceneReader reader = nullptr,
                               const ReadLimits& limits = ReadLimits{});
    ~IsolatedSceneRead();
    IsolatedSceneRead(const IsolatedSceneRead&) = delete;
    IsolatedSceneRead& operator=(const IsolatedSceneRead&) = delete;

    // As ReadSceneIsolated; call it once.
    bool Finish(ImportedScene& scene, std::string* error);

    // After Finish: "" when the child printed nothing of its own, else one
    // warning saying how many lines it printed and quoting the first. The
    // child's standard output and error go to a pipe of their own, never to
    // the program's (assimp prints its failed asserts there, the C library
    // its heap checks), so nothing of it interleaves with the program's lines.
    const std::string& StrayOutput() const { return strayOutput; }

private:
    int child = -1;      // the reading process, -1 when none was started or it has been waited for
    int pipeEnd = -1;    // the reading end of its pipe, -1 when closed
    int printEnd = -1;   // the reading end of the pipe of its standard output and error, -1 when closed
    std::string printed; // what came through it, its start only
    std::string strayOutput;
    std::string startError;
    std::chrono::steady_clock::time_point deadline; // when the child is killed unfinished
};
