#include "import/textures/texture_lookup.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include <sys/stat.h>

#include "import/reading/path_parts.h"
#include "import/reading/system_files.h"

namespace {

// The path with every link followed and every "." and ".." resolved; ""
// when it names nothing.
std::string Resolved(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
    return resolved ? std::string(resolved.get()) : std::string();
}

bool Inside(const std::string& resolved, const std::string& folder) {
    if (folder == "/")
        return true;
    return resolved.size() > folder.size() && resolved.compare(0, folder.size(), folder) == 0 &&
           resolved[folder.size()] == '/';
}

bool IsRegularFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

std::vector<std::string> TextureCandidates(const std::string& path, const std::string& inputPath) {
    std::string slashes = path;
    std::replace(slashes.begin(), slashes.end(), '\\', '/');
    const std::string folder = FolderOf(inputPath);
    std::vector<std::string> candidates;
    if (!slashes.empty())
        candidates.push_back(slashes[0] == '/' ? slashes : folder + "/" + slashes);
    const std::string beside = folder + "/" + TextureFileName(path);
    if (candidates.empty() || candidates.back() != beside)
        candidates.push_back(beside);
    return candidates;
}

FoundTexture FindTexture(const std::string& path, const std::string& inputPath) {
    FoundTexture found;
    const std::string tree = Resolved(FolderOf(inputPath));
    if (tree.empty())
        return found;
    for (const std::string& candidate : TextureCandidates(path, inputPath)) {
        const std::string resolved = Resolved(candidate);
        if (resolved.empty())
            continue;
        if (!Inside(resolved, tree)) {
            found.result = FoundTexture::Result::Outside;
            continue;
        }
        if (!IsRegularFile(resolved))
            continue;
        found.result = ReadRegularFile(resolved, found.bytes, &found.reason) ? FoundTexture::Result::Read
                                                                             : FoundTexture::Result::Unreadable;
        return found;
    }
    return found;
}
