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

// Every byte written and the file closed without error.
bool WriteAndClose(std::FILE* file, const std::vector<std::uint8_t>& bytes) {
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = std::fflush(file) == 0 && ok;
    ok = std::ferror(file) == 0 && ok;
    // The close can still fail (a delayed write error), and it must run anyway.
    ok = std::fclose(file) == 0 && ok;
    return ok;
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

bool WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    const std::string temporary = UnusedTemporaryName(path);
    if (temporary.empty())
        return false;
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file)
        return false;
    if (!WriteAndClose(file, bytes) || !ReplaceWith(temporary, path)) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
