/*
 * Moves whole files through bare descriptors, looping because one read or write may handle only
 * part of the bytes and a signal may interrupt it.
 */
#include "import/reading/system_files.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool ReadRegularFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string* reason) {
    // Opened without waiting (a pipe swapped in would block) and checked once
    // open, so that nothing swapped in meanwhile is read.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        *reason = std::strerror(errno);
        return false;
    }
    struct stat info;
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (!ok)
        *reason = "not a regular file";
    // Earlier contents go once the file is open, even if it turns out not to be regular; after a
    // failed read, bytes keeps the part already read.
    bytes.clear();
    std::uint8_t buffer[65536];
    while (ok) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *reason = std::strerror(errno);
            ok = false;
        }
        if (n <= 0)
            break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    close(fd);
    return ok;
}

bool WriteAll(int fd, const std::uint8_t* bytes, std::size_t size) {
    std::size_t at = 0;
    while (at < size) {
        const ssize_t n = write(fd, bytes + at, size - at);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 counts as failure, since retrying could loop forever.
        if (n <= 0)
            return false;
        at += static_cast<std::size_t>(n);
    }
    return true;
}
