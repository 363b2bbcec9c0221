// Whole-file output through a temporary file and a rename. Writing in place
// would leave a truncated model behind when the disk fills or the target
// cannot be written, and would destroy the previous export on the way; a
// rename within one directory replaces the target in one step instead.
//
// The temporary file is created exclusively under a random name, so that two
// exports to one target at once each write a file of their own (the target
// ends as one of the two, never a mix), and a temporary file left behind by
// a killed run never stands in the way: its name is simply not drawn again.
//
// The file itself is written, renamed and removed through the C library (and
// host/ where that lacks a call) with the path as the host gave it; the
// checks of the target go through <filesystem>.
#include "output/file_output.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
#include <system_error>

#include "host/file_system.h"

namespace fs = std::filesystem;

namespace {

// One export at a time, as everything of the exporter's (see the header).
int lastError = 0;

#ifdef _WIN32
const char* const kSeparators = "/\\:";
#else
const char* const kSeparators = "/";
#endif

// The directory part of path with its trailing separator, "" for a bare name.
std::string DirectoryOf(const std::string& path) {
    const std::size_t last = path.find_last_of(kSeparators);
    return last == std::string::npos ? std::string() : path.substr(0, last + 1);
}

// The file that path names once every symbolic link is followed (also a link
// to a file that does not exist yet): what Commit replaces. "" for a loop.
std::string FollowLinks(const std::string& path) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(path, error)))
        return path;
    fs::path current = path;
    // As many links as the system itself follows before it calls it a loop.
    for (int hop = 0; hop < 40; ++hop) {
        const fs::path link = fs::read_symlink(current, error);
        if (error)
            return std::string();
        current = link.is_absolute() ? link : current.parent_path() / link;
        if (!fs::is_symlink(fs::symlink_status(current, error)))
            return current.string();
    }
    return std::string();
}

// Whether the file at target may be replaced, and the permission bits its
// replacement must carry (none for a target that does not exist yet). A
// file whose bits let nobody write it is read-only for everyone, also for an
// administrator, as Windows treats its read-only files.
bool MayReplace(const std::string& target, std::optional<fs::perms>& keep) {
    std::error_code error;
    const fs::file_status status = fs::status(target, error);
    if (status.type() == fs::file_type::not_found)
        return true;
    if (error || !fs::is_regular_file(status))
        return false;
    const fs::perms writable = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    if ((status.permissions() & writable) == fs::perms::none)
        return false;
    // Opening for update asks the system itself whether this user may write
    // the file (owner, access lists, read-only mounts); it changes nothing.
    std::FILE* probe = std::fopen(target.c_str(), "r+b");
    if (!probe)
        return false;
    std::fclose(probe);
    keep = status.permissions() & fs::perms::mask;
    return true;
}

// ".~" and six lower-case letters or digits: eight bytes, short enough beside
// any legal target name, and no longer than the target's own name from eight
// bytes on, so it fits wherever the target's path fits. One case only, as
// Windows names ignore case.
std::string RandomName(std::mt19937& random) {
    static const char kSymbols[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kSymbols) - 2);
    std::string name = ".~";
    for (int i = 0; i < 6; ++i)
        name += kSymbols[pick(random)];
    return name;
}

// Two processes started at once must draw different names: the clock and a
// stack address (randomised per process) join the system's random source,
// which may be deterministic on some C runtimes.
std::mt19937 NameSource() {
    unsigned int device = 0;
    try {
        device = std::random_device()();
    } catch (const std::exception&) {
        // No random source: the clock and the address still differ.
    }
    const auto now =
        static_cast<unsigned long long>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
    const auto address = reinterpret_cast<std::uintptr_t>(&device);
    std::seed_seq seed{device, static_cast<unsigned int>(now), static_cast<unsigned int>(now >> 32),
                       static_cast<unsigned int>(address), static_cast<unsigned int>(address >> 16 >> 16)};
    return std::mt19937(seed);
}

// Creates a temporary file of a new name in directory; its name goes to
// temporary. A taken name (another export's, or one left by a killed run)
// just means drawing another one.
std::FILE* CreateTemporary(const std::string& directory, std::string& temporary) {
    std::mt19937 random = NameSource();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = directory + RandomName(random);
        errno = 0;
        if (std::FILE* file = CreateNewFile(candidate.c_str())) {
            temporary = candidate;
            return file;
        }
        if (errno != EEXIST)
            break;
    }
    return nullptr;
}

} // namespace

int LastFileReplacementError() { return lastError; }

FileReplacement::FileReplacement(const std::string& path) : target(FollowLinks(path)) {
    lastError = 0;
    std::optional<fs::perms> keep;
    if (target.empty() || !MayReplace(target, keep))
        return;
    file = CreateTemporary(DirectoryOf(target), temporary);
    if (!file) {
        lastError = errno;
        return;
    }
    // The callers hand over large pieces; a second buffer in between would
    // only split them into small writes, which the system handles far slower.
    std::setvbuf(file, nullptr, _IONBF, 0);
    if (!keep)
        return;
    // Set before the first byte goes in, so the content is never readable
    // by more users than the file it replaces.
    std::error_code error;
    fs::permissions(temporary, *keep, fs::perm_options::replace, error);
    if (error) {
        lastError = error.value();
        Discard();
    }
}

FileReplacement::~FileReplacement() { Discard(); }

bool FileReplacement::Write(const void* data, std::size_t size) {
    if (!file || failed)
        return false;
    if (size != 0 && std::fwrite(data, 1, size, file) != size) {
        failed = true;
        lastError = errno;
    }
    return !failed;
}

bool FileReplacement::Commit() {
    if (!file)
        return false;
    errno = 0;
    bool ok = !failed && std::fflush(file) == 0 && std::ferror(file) == 0;
    if (!ok && !failed)
        lastError = errno;
    // The close can still fail (a delayed write error), and it must run anyway.
    const bool closed = std::fclose(file) == 0;
    if (!closed && ok)
        lastError = errno;
    ok = closed && ok;
    file = nullptr;
    if (ok && MoveFileOver(temporary.c_str(), target.c_str())) {
        temporary.clear();
        return true;
    }
    if (ok)
        lastError = errno;
    Discard();
    return false;
}

void FileReplacement::Discard() {
    if (file) {
        std::fclose(file);
        file = nullptr;
    }
    if (!temporary.empty()) {
        std::remove(temporary.c_str());
        temporary.clear();
    }
}
