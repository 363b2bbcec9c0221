/*
 * Collects the bytes of the textures that the chosen materials name and writes them into the
 * output's folder. PlaceTextures drives the rest: it reduces each texture path to a bare file
 * name, takes the bytes from the scene's embedded textures or from the first readable candidate
 * path on disk, and hands them to Place. Place never overwrites a regular file. Textures that are
 * not found or not written become warning strings, and the loop goes on with the next material.
 */
#include "import/texture_placement.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

#include <sys/stat.h>

namespace {

// Folders and other special files do not count, so a candidate path that names a folder is passed
// over.
bool IsRegularFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool ReadBytes(const std::string& path, std::vector<std::uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    // assign replaces the whole content, so bytes left by an earlier candidate whose reading
    // failed do not mix with these.
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Writes bytes at path unless a file is there. Returns "" when the texture
// is in place (written now, or there already with the same bytes), else why
// not.
std::string Place(const std::vector<std::uint8_t>& bytes, const std::string& path) {
    if (IsRegularFile(path)) {
        std::vector<std::uint8_t> existing;
        // Equal bytes count as placed, so a repeated export, or an output folder that already
        // holds the source texture, gives no warning.
        if (ReadBytes(path, existing) && existing == bytes)
            return "";
        return "'" + path + "' exists and differs; kept it";
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a write that fails only then still shows in the test below. A
    // failed open ends there too, as writing to a failed stream does nothing.
    out.close();
    if (!out)
        return "cannot write '" + path + "': " + std::strerror(errno);
    return "";
}

} // namespace

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    // For a file directly under the root the part before the slash is empty, hence the special
    // case: "/a.ms3d" gives "/", "out/a.ms3d" gives "out".
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string TextureFileName(const std::string& path) {
    // Both separators count on every platform: "tex\wood.png" gives "wood.png". A path ending in a
    // separator gives an empty name, which PlaceTextures skips.
    const std::size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::vector<std::string> TextureCandidates(const std::string& path, const std::string& inputPath) {
    std::string slashes = path;
    std::replace(slashes.begin(), slashes.end(), '\\', '/');
    const std::string folder = FolderOf(inputPath);
    // For "tex\wood.png" and the input "models/a.fbx" the list is "tex\wood.png", "tex/wood.png",
    // "models/tex/wood.png", "models/wood.png". A path that starts with a slash gets no entry
    // joined to the folder.
    std::vector<std::string> candidates = {path};
    if (slashes != path)
        candidates.push_back(slashes);
    if (!slashes.empty() && slashes[0] != '/')
        candidates.push_back(folder + "/" + slashes);
    candidates.push_back(folder + "/" + TextureFileName(path));
    return candidates;
}

std::vector<std::string> PlaceTextures(const ImportedScene& source, const std::vector<std::uint32_t>& materials,
                                       const std::string& inputPath, const std::string& outputPath) {
    std::vector<std::string> warnings;
    std::set<std::string> done;
    const std::string outputFolder = FolderOf(outputPath);
    for (std::uint32_t index : materials) {
        const ImportedMaterial& material = source.materials.at(index);
        const std::string name = TextureFileName(material.texture);
        // The name is recorded before the search, so a missing texture shared by several materials
        // is reported once. When two paths end in the same name, the first material in the list
        // decides which bytes are placed.
        if (name.empty() || !done.insert(name).second)
            continue;

        std::vector<std::uint8_t> bytes;
        if (material.embeddedTexture >= 0) {
            bytes = source.embeddedTextures.at(static_cast<std::size_t>(material.embeddedTexture)).bytes;
        } else {
            bool found = false;
            for (const std::string& candidate : TextureCandidates(material.texture, inputPath)) {
                // A file that exists but cannot be read does not end the search; the next
                // candidate is tried.
                if (IsRegularFile(candidate) && ReadBytes(candidate, bytes)) {
                    found = true;
                    break;
                }
            }
            if (!found) {
                warnings.push_back("texture '" + material.texture + "' not found; the file names it all the same");
                continue;
            }
        }
        const std::string why = Place(bytes, outputFolder + "/" + name);
        if (!why.empty())
            warnings.push_back("texture '" + name + "': " + why);
    }
    return warnings;
}
