/*
 * Cuts path strings at their last separator without touching the disk: "a/b.fbx" gives folder "a",
 * and "c\d.png" gives name "d.png".
 */
#include "import/reading/path_parts.h"

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string TextureFileName(const std::string& path) {
    const std::size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}
