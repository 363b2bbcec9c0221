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

// What stands at path, as the reason it stays: "" when nothing does, or a
// regular file that holds the bytes already; *changed for a regular file
// that differs.
std::string Occupied(const std::string& path, const TextureBytes& texture, bool* changed) {
    *changed = false;
    struct stat info;
    if (lstat(path.c_str(), &info) != 0)
        return errno == ENOENT ? "" : "cannot write '" + path + "': " + std::strerror(errno);
    if (!S_ISREG(info.st_mode))
        return "'" + path + "' exists and is not a regular file; kept it";
    if (HoldsBytes(path, texture))
        return "";
    *changed = true;
    return "'" + path + "' exists and differs; kept it";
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

// Gives temporary the name path in place of the regular file there. A link
// or anything else that took the name meanwhile is kept.
bool NameReplacing(const std::string& temporary, const std::string& path) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0)
        return NameWithoutReplacing(temporary, path);
    if (!S_ISREG(info.st_mode)) {
        errno = EEXIST;
        return false;
    }
    // The rename replaces the name itself, so even a link swapped in at the
    // last moment is replaced, not written through.
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

} // namespace

FilePlacement PlaceFile(const TextureBytes& texture, const std::string& path, const Replacing& replacing) {
    FilePlacement placement;
    bool changed = false;
    struct stat info;
    if (lstat(path.c_str(), &info) == 0 || errno != ENOENT) {
        placement.problem = Occupied(path, texture, &changed);
        if (!changed || !replacing.changed)
            return placement;
        if (static_cast<std::int64_t>(info.st_mtime) >= replacing.before) {
            placement.problem = "'" + path +
                                "' differs and was written by this run (another input's texture of "
                                "that name); kept it";
            return placement;
        }
        placement.problem.clear();
    }
    std::string temporary;
    const int fd = CreateTemporary(FolderOf(path), temporary);
    if (fd < 0) {
        placement.problem = "cannot write '" + path + "': " + std::strerror(errno);
        return placement;
    }
    std::string readError;
    const bool written = CopyBytes(texture, fd, &readError);
    const int writeError = errno;
    if (close(fd) != 0 || !written) {
        const int error = written ? errno : writeError;
        unlink(temporary.c_str());
        placement.problem = readError.empty() ? "cannot write '" + path + "': " + std::strerror(error) : readError;
        return placement;
    }
    if (changed ? NameReplacing(temporary, path) : NameWithoutReplacing(temporary, path)) {
        placement.replaced = changed;
        return placement;
    }
    const int renameError = errno;
    unlink(temporary.c_str());
    // Another file took the name meanwhile.
    if (renameError == EEXIST) {
        placement.problem = Occupied(path, texture, &changed);
        return placement;
    }
    placement.problem = "cannot write '" + path + "': " + std::strerror(renameError);
    return placement;
}

std::string PlaceNewFile(const std::vector<std::uint8_t>& bytes, const std::string& path) {
    TextureBytes texture;
    texture.bytes = bytes;
    return PlaceFile(texture, path, Replacing{}).problem;
}
