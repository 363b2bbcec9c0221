/*
 * Decides for each gathered texture whether it may be written beside the output, and turns what
 * went wrong or was replaced into warnings. A texture is passed over when the model does not name
 * it, when it has a problem, when its place belongs to a file to keep, or when it already is the
 * file there; the rest go to PlaceFile. One texture's failure does not stop those after it.
 */
#include "import/textures/texture_placement.h"

#include <cstdlib>
#include <memory>

#include <sys/stat.h>

#include "import/reading/path_parts.h"
#include "import/textures/new_file_placement.h"

namespace {

std::string Folded(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// path's folder resolved, with path's name: the file a write there makes.
std::string Target(const std::string& path) {
    // Only the folder is resolved, since realpath fails on a file that does not exist yet. If
    // "out" links to "/srv/models", "out/a.png" becomes "/srv/models/a.png".
    std::unique_ptr<char, decltype(&std::free)> folder(realpath(FolderOf(path).c_str(), nullptr), &std::free);
    const std::size_t slash = path.find_last_of('/');
    return (folder ? std::string(folder.get()) : FolderOf(path)) + "/" +
           (slash == std::string::npos ? path : path.substr(slash + 1));
}

// Whether path is one of files: the same file, or (with folded), letter
// case aside, the same name once links are followed.
bool AmongFiles(const std::string& path, const std::vector<std::string>& files, bool folded = true) {
    struct stat at;
    const bool exists = stat(path.c_str(), &at) == 0;
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
    const std::string target = Folded(resolved ? std::string(resolved.get()) : Target(path));
    for (const std::string& file : files) {
        struct stat other;
        // Device and inode together identify a file, so hard links and other spellings of a path
        // match too; at is filled only when exists is true.
        if (exists && stat(file.c_str(), &other) == 0 && other.st_dev == at.st_dev && other.st_ino == at.st_ino)
            return true;
        std::unique_ptr<char, decltype(&std::free)> real(realpath(file.c_str(), nullptr), &std::free);
        // This also catches a path not yet there: a new "Skin.PNG" matches a listed "skin.png" in
        // the same folder.
        if (folded && real && Folded(real.get()) == target)
            return true;
    }
    return false;
}

} // namespace

std::vector<std::string> PlaceTextures(const std::vector<GatheredTexture>& textures, const std::set<std::string>& named,
                                       const std::string& outputPath, const Replacing& replacing,
                                       const std::vector<std::string>& keep) {
    std::vector<std::string> warnings;
    const std::string outputFolder = FolderOf(outputPath);
    for (const GatheredTexture& texture : textures) {
        // The name must match exactly, case included. This test comes first, so an unnamed texture
        // gives no warning even when it has a problem.
        if (!named.count(texture.fileName))
            continue;
        if (!texture.problem.empty()) {
            warnings.push_back(texture.problem);
            continue;
        }
        const std::string path = outputFolder + "/" + texture.fileName;
        // Tested before PlaceFile, so a file in keep stays even when replacing allows changed
        // files to be replaced.
        if (AmongFiles(path, keep)) {
            warnings.push_back("texture '" + texture.fileName + "': '" + path +
                               "' is an input of this command; kept it");
            continue;
        }
        // Beside the output already: the texture's own file.
        if (!texture.bytes.path.empty() && AmongFiles(path, {texture.bytes.path}, false))
            continue;
        // A file that already held the same bytes comes back with no problem and not replaced, and
        // so adds no warning.
        const FilePlacement placement = PlaceFile(texture.bytes, path, replacing);
        if (!placement.problem.empty())
            warnings.push_back("texture '" + texture.fileName + "': " + placement.problem);
        else if (placement.replaced)
            warnings.push_back("texture '" + texture.fileName + "': replaced '" + path +
                               "', which differed from the source's (--keep-textures keeps earlier copies)");
    }
    return warnings;
}
