// Reading a scene file in a child process, so that a file that crashes
// assimp (some malformed files make assimp 5.2.5 dereference past its
// arrays) ends the child and not the program.
#pragma once

#include <string>

#include "import/imported_scene.h"

// ReadSceneFile (import/assimp_reading.h) run in a forked child, which sends
// the scene back over a pipe. Returns false with a reason in *error when the
// file cannot be read, also when the child dies or stops before it has sent
// the whole scene; the reason then names the signal or exit status.
bool ReadSceneIsolated(const std::string& path, ImportedScene& scene, std::string* error);

// The same with another reader in the child, for tests of the isolation.
using SceneReader = bool (*)(const std::string& path, ImportedScene& scene, std::string* error);
bool ReadSceneIsolated(const std::string& path, ImportedScene& scene, std::string* error, SceneReader reader);

// ReadSceneIsolated in two steps, so that the caller can work while the
// child reads: the child starts with the object, Finish collects its scene.
// The object owns the child and its pipe; one that goes unfinished closes
// the pipe and waits for the child to end.
class IsolatedSceneRead {
public:
    explicit IsolatedSceneRead(const std::string& path, SceneReader reader = nullptr);
    ~IsolatedSceneRead();
    IsolatedSceneRead(const IsolatedSceneRead&) = delete;
    IsolatedSceneRead& operator=(const IsolatedSceneRead&) = delete;

    // As ReadSceneIsolated; call it once.
    bool Finish(ImportedScene& scene, std::string* error);

private:
    int child = -1;   // the reading process, -1 when none was started or it has been waited for
    int pipeEnd = -1; // the reading end of its pipe, -1 when closed
    std::string startError;
};
