#include "import/textures/new_file_placement.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "import/reading/path_parts.h"
#include "import/reading/system_files.h"

namespace {

// Whether path holds a regular file of these bytes.
bool SameBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::vector<std::uint8_t> existing;
    std::string reason;
    return ReadRegularFile(path, existing, &reason) && existing == bytes;
}

// What stands at path, as the reason it stays: "" when nothing does.
std::string Occupied(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0)
        return errno == ENOENT ? "" : "cannot write '" + path + "': " + std::strerror(errno);
    if (!S_ISREG(info.st_mode))
        return "'" + path + "' exists and is not a regular file; kept it";
    return SameBytes(path, bytes) ? "" : "'" + path + "' exists and differs; kept it";
}

// A new file of a free name ".~" and six letters or digits in folder,
// created exclusively (never through a link); -1 with errno set when none
// can be made.
int CreateTemporary(const std::string& folder, std::string& name) {
    static const char kSymbols[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kSymbols) - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = folder + "/.~";
        for (int i = 0; i < 6; ++i)
            name += kSymbols[pick(random)];
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Gives temporary the name path unless something has it by now.
bool NameWithoutReplacing(const std::string& temporary, const std::string& path) {
    if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without that rename: a second link, which never
    // replaces either, then the temporary name goes.
    if (link(temporary.c_str(), path.c_str()) != 0)
        return false;
    unlink(temporary.c_str());
    return true;
}

} // namespace

std::string PlaceNewFile(const std::vector<std::uint8_t>& bytes, const std::string& path) {
    struct stat info;
    if (lstat(path.c_str(), &info) == 0 || errno != ENOENT)
        return Occupied(path, bytes);
    std::string temporary;
    const int fd = CreateTemporary(FolderOf(path), temporary);
    if (fd < 0)
        return "cannot write '" + path + "': " + std::strerror(errno);
    const bool written = WriteAll(fd, bytes.data(), bytes.size());
    const int writeError = errno;
    if (close(fd) != 0 || !written) {
        const int error = written ? errno : writeError;
        unlink(temporary.c_str());
        return "cannot write '" + path + "': " + std::strerror(error);
    }
    if (NameWithoutReplacing(temporary, path))
        return "";
    const int renameError = errno;
    unlink(temporary.c_str());
    // Another file took the name meanwhile.
    if (renameError == EEXIST)
        return Occupied(path, bytes);
    return "cannot write '" + path + "': " + std::strerror(renameError);
}
