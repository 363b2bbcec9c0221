#include "import/textures/texture_bytes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "import/reading/system_files.h"

namespace {

const std::size_t kPiece = 65536;

// An open regular file, closed when it goes; fd -1 when path is no regular
// file (its last part a link, a pipe, a device) or cannot be opened.
class OpenFile {
public:
    explicit OpenFile(const std::string& path) {
        fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        struct stat info;
        if (fd >= 0 && (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
            close(fd);
            fd = -1;
            errno = EINVAL;
        }
        if (fd >= 0)
            size = static_cast<std::uint64_t>(info.st_size);
    }
    ~OpenFile() {
        if (fd >= 0)
            close(fd);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    // Up to size bytes into buffer, again after an interruption; the count
    // read, 0 at the end, -1 on failure.
    ssize_t Read(std::uint8_t* buffer, std::size_t wanted) {
        for (;;) {
            const ssize_t n = read(fd, buffer, wanted);
            if (n >= 0 || errno != EINTR)
                return n;
        }
    }
    // Fills buffer unless the file ends first; the count read, -1 on failure.
    ssize_t Fill(std::uint8_t* buffer, std::size_t wanted) {
        std::size_t got = 0;
        while (got < wanted) {
            const ssize_t n = Read(buffer + got, wanted - got);
            if (n < 0)
                return -1;
            if (n == 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        return static_cast<ssize_t>(got);
    }

    int fd = -1;
    std::uint64_t size = 0;
};

// A texture's bytes, piece by piece: from memory, or from its file.
class Pieces {
public:
    explicit Pieces(const TextureBytes& texture)
        : texture(texture), file(texture.path.empty() ? nullptr : new OpenFile(texture.path)) {}
    bool Open() const { return !file || file->fd >= 0; }
    std::uint64_t Size() const { return file ? file->size : texture.bytes.size(); }
    // The next piece into buffer: its size, 0 at the end, -1 on failure.
    ssize_t Next(std::uint8_t* buffer) {
        if (file)
            return file->Fill(buffer, kPiece);
        const std::size_t n = std::min(kPiece, texture.bytes.size() - at);
        std::memcpy(buffer, texture.bytes.data() + at, n);
        at += n;
        return static_cast<ssize_t>(n);
    }

private:
    const TextureBytes& texture;
    std::unique_ptr<OpenFile> file;
    std::size_t at = 0;
};

bool Same(Pieces& a, Pieces& b) {
    if (!a.Open() || !b.Open() || a.Size() != b.Size())
        return false;
    std::vector<std::uint8_t> first(kPiece), second(kPiece);
    for (;;) {
        const ssize_t n = a.Next(first.data());
        const ssize_t m = b.Next(second.data());
        if (n < 0 || m < 0 || n != m)
            return false;
        if (n == 0)
            return true;
        if (std::memcmp(first.data(), second.data(), static_cast<std::size_t>(n)) != 0)
            return false;
    }
}

} // namespace

bool HoldsBytes(const std::string& path, const TextureBytes& texture) {
    TextureBytes existing;
    existing.path = path;
    Pieces a(existing), b(texture);
    return Same(a, b);
}

bool SameBytes(const TextureBytes& a, const TextureBytes& b) {
    if (!a.path.empty() && a.path == b.path)
        return true;
    if (a.path.empty() && b.path.empty())
        return a.bytes == b.bytes;
    if ((a.path.empty() ? a.bytes.size() : a.size) != (b.path.empty() ? b.bytes.size() : b.size))
        return false;
    Pieces first(a), second(b);
    return Same(first, second);
}

bool CopyBytes(const TextureBytes& texture, int fd, std::string* readError) {
    readError->clear();
    Pieces pieces(texture);
    if (!pieces.Open()) {
        *readError = std::string("cannot read '") + texture.path + "': " + std::strerror(errno);
        return false;
    }
    std::vector<std::uint8_t> buffer(kPiece);
    std::uint64_t copied = 0;
    for (;;) {
        const ssize_t n = pieces.Next(buffer.data());
        if (n < 0) {
            *readError = std::string("cannot read '") + texture.path + "': " + std::strerror(errno);
            return false;
        }
        if (n == 0)
            return true;
        copied += static_cast<std::uint64_t>(n);
        // A file that grows while it is copied is held to the limit too.
        if (copied > kMaxTextureBytes) {
            *readError = "'" + texture.path + "' grew past 256 MiB while it was copied";
            return false;
        }
        if (!WriteAll(fd, buffer.data(), static_cast<std::size_t>(n)))
            return false;
    }
}
