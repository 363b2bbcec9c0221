// The file decoded (import/reading/ms3d_file.h) as far as it is whole; the
// materials are all that is looked at.
#include "import/textures/written_textures.h"

#include <vector>

#include "import/reading/ms3d_file.h"
#include "import/reading/system_files.h"

bool TexturesNamedBy(const std::string& path, std::set<std::string>* names) {
    std::vector<std::uint8_t> bytes;
    std::string reason;
    if (!ReadRegularFile(path, bytes, &reason))
        return false;
    const Ms3dContents contents = DecodeMs3d(bytes, &reason);
    if (contents.whole < Ms3dSection::Materials)
        return false;
    for (const ExportMaterial& material : contents.materials) {
        const std::string name = FieldString(material.texture);
        if (!name.empty())
            names->insert(name);
    }
    return true;
}
