// Whole-file output through a temporary file and a rename. Writing in place
// would leave a truncated model behind when the disk fills or the target
// cannot be written, and would destroy the previous export on the way; a
// rename within one directory replaces the target in one step instead.
//
// Only the C library's file calls are used, so that every call sees the path
// in the same (narrow, host-supplied) encoding.
#include "output/file_output.h"

#include <cstdio>

namespace {

// True when something of that name can be opened, i.e. the name is taken.
// A directory counts as taken where the C library opens directories.
bool NameTaken(const std::string& name) {
    std::FILE* file = std::fopen(name.c_str(), "rb");
    if (!file)
        return false;
    std::fclose(file);
    return true;
}

// A name beside the target that nothing has yet, or "" when there is none.
// Checking first and creating after leaves a window for another process to
// take the name; the exporter itself writes one file at a time.
std::string UnusedTemporaryName(const std::string& path) {
    for (int n = 0; n < 100; ++n) {
        std::string candidate = n == 0 ? path + ".part" : path + "." + std::to_string(n) + ".part";
        if (!NameTaken(candidate))
            return candidate;
    }
    return std::string();
}

bool ReplaceWith(const std::string& temporary, const std::string& path) {
    if (std::rename(temporary.c_str(), path.c_str()) == 0)
        return true;
#ifdef _WIN32
    // Windows' rename does not replace an existing file. Removing it first
    // gives up atomicity, but the new file is complete by now. remove() does
    // not delete directories there, so a directory in the way stays.
    if (std::remove(path.c_str()) == 0 && std::rename(temporary.c_str(), path.c_str()) == 0)
        return true;
#endif
    return false;
}

} // namespace

FileReplacement::FileReplacement(const std::string& path) : target(path), temporary(UnusedTemporaryName(path)) {
    if (!temporary.empty())
        file = std::fopen(temporary.c_str(), "wb");
}

FileReplacement::~FileReplacement() { Discard(); }

bool FileReplacement::Write(const void* data, std::size_t size) {
    if (!file || failed)
        return false;
    if (size != 0 && std::fwrite(data, 1, size, file) != size)
        failed = true;
    return !failed;
}

bool FileReplacement::Commit() {
    if (!file)
        return false;
    bool ok = !failed && std::fflush(file) == 0 && std::ferror(file) == 0;
    // The close can still fail (a delayed write error), and it must run anyway.
    ok = std::fclose(file) == 0 && ok;
    file = nullptr;
    if (ok && ReplaceWith(temporary, target)) {
        temporary.clear();
        return true;
    }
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

bool WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    FileReplacement output(path);
    return output.IsOpen() && output.Write(bytes.data(), bytes.size()) && output.Commit();
}
