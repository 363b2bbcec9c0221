#include "import/textures/texture_lookup.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "import/reading/path_parts.h"
#include "import/reading/system_files.h"
#include "import/textures/texture_bytes.h"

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

std::string Folded(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// The entry of folder whose name is name letter case aside: the first in
// byte order, so that the choice never depends on the folder's own order.
// "" for none.
std::string EntryLike(const std::string& folder, const std::string& name) {
    struct Closer {
        void operator()(DIR* folder) const { closedir(folder); }
    };
    std::unique_ptr<DIR, Closer> entries(opendir(folder.c_str()));
    if (!entries)
        return "";
    const std::string wanted = Folded(name);
    std::string best;
    while (const dirent* entry = readdir(entries.get())) {
        const std::string found = entry->d_name;
        if (Folded(found) == wanted && (best.empty() || found < best))
            best = found;
    }
    return best;
}

// candidate, a path below folder, with each part that names nothing
// replaced by an entry of its folder that matches it letter case aside;
// the candidate itself when it exists, is not below folder, climbs with
// "..", or no such entry exists.
std::string CaseFolded(const std::string& candidate, const std::string& folder) {
    struct stat info;
    const std::string base = folder + "/";
    if (lstat(candidate.c_str(), &info) == 0 || candidate.compare(0, base.size(), base) != 0)
        return candidate;
    std::string path = folder;
    std::size_t at = base.size();
    while (at <= candidate.size()) {
        const std::size_t slash = std::min(candidate.find('/', at), candidate.size());
        const std::string part = candidate.substr(at, slash - at);
        at = slash + 1;
        // ".." may lead out of the tree: no folder there is listed.
        if (part == "..")
            return candidate;
        if (part.empty() || part == ".") {
            path += "/" + part;
            continue;
        }
        const std::string exact = path + "/" + part;
        if (lstat(exact.c_str(), &info) == 0) {
            path = exact;
            continue;
        }
        const std::string like = EntryLike(path, part);
        if (like.empty())
            return candidate;
        path += "/" + like;
    }
    return path;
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
    for (const std::string& given : TextureCandidates(path, inputPath)) {
        const std::string candidate = CaseFolded(given, FolderOf(inputPath));
        const std::string resolved = Resolved(candidate);
        if (resolved.empty())
            continue;
        if (!Inside(resolved, tree)) {
            found.result = FoundTexture::Result::Outside;
            continue;
        }
        if (!IsRegularFile(resolved))
            continue;
        const int fd = open(resolved.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        struct stat info;
        if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            found.result = FoundTexture::Result::Unreadable;
            found.reason = fd < 0 ? std::strerror(errno) : "not a regular file";
        } else {
            found.path = resolved;
            found.size = static_cast<std::uint64_t>(info.st_size);
            found.result = found.size > kMaxTextureBytes ? FoundTexture::Result::TooLarge : FoundTexture::Result::Read;
        }
        if (fd >= 0)
            close(fd);
        return found;
    }
    return found;
}

bool NoFileName(const std::string& path) {
    const std::string name = TextureFileName(path);
    if (name.find_first_not_of(" \t") == std::string::npos)
        return true;
    if (name[0] == '$' || name[0] == '<' || name[0] == '*')
        return true;
    if (path.find_first_of(",=|<>?*\"") != std::string::npos)
        return true;
    // A name without an extension: no reader could tell its format.
    const std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 || dot + 1 == name.size();
}
