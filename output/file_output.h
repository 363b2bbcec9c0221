// Whole-file output: a file is either written completely or not at all.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// A new file that replaces the file at its target path in one step once it
// is complete. The bytes go to a temporary file of a new, short name in the
// target's directory, which Commit renames over the target only after every
// write and the close have succeeded. Whatever fails, no temporary file is
// left behind and an existing file at the target is unchanged. Shows no
// message: the caller reports.
//
// A symbolic link at the path is followed: the file it leads to is replaced
// and the link stays. An existing target that is not a regular file, that is
// marked read-only (no write permission for anyone) or that this user may not
// open for writing is refused: IsOpen is false. A replaced file keeps its
// permission bits; a new one gets the system's default for new files.
// The system's error number (errno) of the last FileReplacement that
// failed, for callers that say why; 0 when the last one succeeded, or was
// refused for what stands at its target (not a regular file, read-only)
// rather than by the system.
int LastFileReplacementError();

class FileReplacement {
public:
    // Checks the target and creates the temporary file; IsOpen tells
    // whether both worked.
    explicit FileReplacement(const std::string& path);
    // Removes the temporary file unless Commit replaced the target with it.
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    bool IsOpen() const { return file != nullptr; }

    // Appends size bytes, unbuffered: callers hand over large pieces. False
    // once any write has failed; later writes are then ignored.
    bool Write(const void* data, std::size_t size);

    // Flushes and closes the temporary file and renames it over the target.
    // False when any write, the close or the rename failed.
    bool Commit();

private:
    void Discard();

    std::string target;    // the file Commit replaces: the path, or the file a link there leads to
    std::string temporary; // empty when there is no temporary file
    std::FILE* file = nullptr;
    bool failed = false;
};
