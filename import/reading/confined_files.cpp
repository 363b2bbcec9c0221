// Each path is judged twice: before it is opened, by where it resolves, so
// that nothing outside is ever opened (opening a device can have effects of
// its own); and once open, by what was opened, so that a link swapped in
// between the two looks cannot carry the read outside.
#include "import/reading/confined_files.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <assimp/IOStream.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "import/reading/path_parts.h"

namespace {

// realpath's answer, or empty.
std::string RealPath(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
    return resolved ? std::string(resolved.get()) : std::string();
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// A read-only stream over an open file.
class FileStream : public Assimp::IOStream {
public:
    explicit FileStream(std::FILE* file) : file(file) {}
    ~FileStream() override { std::fclose(file); }
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    size_t Read(void* buffer, size_t size, size_t count) override {
        return size == 0 ? 0 : std::fread(buffer, size, count, file);
    }
    size_t Write(const void*, size_t, size_t) override { return 0; }
    aiReturn Seek(size_t offset, aiOrigin origin) override {
        const int whence = origin == aiOrigin_SET ? SEEK_SET : origin == aiOrigin_CUR ? SEEK_CUR : SEEK_END;
        if (offset > static_cast<size_t>(LONG_MAX) && origin == aiOrigin_SET)
            return aiReturn_FAILURE;
        // assimp passes backward offsets from the current place as their
        // unsigned wrap-around.
        return std::fseek(file, static_cast<long>(offset), whence) == 0 ? aiReturn_SUCCESS : aiReturn_FAILURE;
    }
    size_t Tell() const override {
        const long at = std::ftell(file);
        return at < 0 ? 0 : static_cast<size_t>(at);
    }
    size_t FileSize() const override {
        struct stat info;
        return fstat(fileno(file), &info) == 0 ? static_cast<size_t>(info.st_size) : 0;
    }
    void Flush() override {}

private:
    std::FILE* file;
};

} // namespace

ConfinedFiles::ConfinedFiles(const std::string& inputPath, std::vector<std::string>& warnings)
    : input(inputPath), inputReal(RealPath(inputPath)), folderReal(RealPath(FolderOf(inputPath))), warnings(warnings) {}

bool ConfinedFiles::IsInside(const std::string& resolved) const {
    if (folderReal.empty() || resolved.empty())
        return false;
    if (folderReal == "/")
        return true;
    return resolved.size() > folderReal.size() && resolved.compare(0, folderReal.size(), folderReal) == 0 &&
           resolved[folderReal.size()] == '/';
}

void ConfinedFiles::Refuse(const std::string& path, const std::string& why, const std::string& resolved) const {
    // One file may be asked for under several spellings ("a//b", "a/./b").
    const std::string& key = resolved.empty() ? path : resolved;
    if (std::find(refusedPaths.begin(), refusedPaths.end(), key) != refusedPaths.end())
        return;
    refusedPaths.push_back(key);
    refusals.push_back("'" + path + "' not read: " + why);
    warnings.push_back(refusals.back());
}

ConfinedFiles::Verdict ConfinedFiles::Judge(const std::string& path) const {
    // A path that leads nowhere is missing, wherever it would lie: assimp
    // probes for companion files under names made up from the input's. A
    // folder is no file to read either (assimp tries a folder where a file
    // it lacks might be).
    const std::string real = RealPath(path);
    struct stat info;
    if (real.empty() || stat(real.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
        return Verdict::Missing;
    if (real != inputReal && !IsInside(real)) {
        Refuse(path, "it lies outside the input's folder", real);
        return Verdict::Refused;
    }
    if (!S_ISREG(info.st_mode)) {
        Refuse(path, "not a regular file", real);
        return Verdict::Refused;
    }
    return Verdict::Allowed;
}

bool ConfinedFiles::Exists(const char* path) const { return path && Judge(path) == Verdict::Allowed; }

Assimp::IOStream* ConfinedFiles::Open(const char* path, const char* mode) {
    if (!path)
        return nullptr;
    if (mode && std::strpbrk(mode, "wa+")) {
        Refuse(path, "files are only read", RealPath(path));
        return nullptr;
    }
    if (Judge(path) != Verdict::Allowed)
        return nullptr;
    // Without waiting: a pipe swapped in would block the open.
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return nullptr;
    // What was opened must be what the path resolves to now, inside.
    struct stat openedInfo, resolvedInfo;
    const std::string real = RealPath(path);
    const bool same = fstat(fd, &openedInfo) == 0 && S_ISREG(openedInfo.st_mode) && !real.empty() &&
                      (real == inputReal || IsInside(real)) && stat(real.c_str(), &resolvedInfo) == 0 &&
                      SameFile(openedInfo, resolvedInfo);
    std::FILE* file = same ? fdopen(fd, "rb") : nullptr;
    if (!file) {
        close(fd);
        if (!same)
            Refuse(path, "it changed while it was being opened", real);
        return nullptr;
    }
    // Reads wait as for any file from here on.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    opened.push_back(path);
    return new FileStream(file);
}

void ConfinedFiles::Close(Assimp::IOStream* stream) { delete stream; }
