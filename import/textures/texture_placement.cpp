#include "import/textures/texture_placement.h"

#include "import/textures/new_file_placement.h"
#include "import/reading/path_parts.h"

std::vector<std::string> PlaceTextures(const std::vector<GatheredTexture>& textures,
                                       const std::set<std::string>& named, const std::string& outputPath) {
    std::vector<std::string> warnings;
    const std::string outputFolder = FolderOf(outputPath);
    for (const GatheredTexture& texture : textures) {
        if (!named.count(texture.fileName))
            continue;
        if (!texture.problem.empty()) {
            warnings.push_back(texture.problem);
            continue;
        }
        const std::string why = PlaceNewFile(texture.bytes, outputFolder + "/" + texture.fileName);
        if (!why.empty())
            warnings.push_back("texture '" + texture.fileName + "': " + why);
    }
    return warnings;
}
