// Reads the file's sections up to its materials: the header, the vertices,
// the triangles and the groups are stepped over by their counts.
#include "import/textures/written_textures.h"

#include <cstdint>
#include <cstring>
#include <cstddef>
#include <vector>

#include "import/reading/system_files.h"
#include "model/export_records.h"

namespace {

class Cursor {
public:
    explicit Cursor(const std::vector<std::uint8_t>& bytes) : bytes(bytes) {}
    bool ok = true;

    std::uint16_t U16() {
        if (!Has(2))
            return 0;
        const std::uint16_t value = static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
        at += 2;
        return value;
    }
    void Skip(std::size_t size) {
        if (Has(size))
            at += size;
    }
    const std::uint8_t* Take(std::size_t size) {
        if (!Has(size))
            return nullptr;
        at += size;
        return bytes.data() + at - size;
    }

private:
    bool Has(std::size_t size) {
        ok = ok && size <= bytes.size() - at;
        return ok;
    }
    const std::vector<std::uint8_t>& bytes;
    std::size_t at = 0;
};

const std::size_t kHeaderSize = 14; // "MS3D000000" and the version

} // namespace

bool TexturesNamedBy(const std::string& path, std::set<std::string>* names) {
    std::vector<std::uint8_t> bytes;
    std::string reason;
    if (!ReadRegularFile(path, bytes, &reason))
        return false;
    Cursor in(bytes);
    in.Skip(kHeaderSize);
    in.Skip(std::size_t(in.U16()) * sizeof(ExportVertex));
    in.Skip(std::size_t(in.U16()) * sizeof(ExportTriangle));
    const std::uint16_t groups = in.U16();
    for (std::uint16_t g = 0; g < groups && in.ok; ++g) {
        in.Skip(sizeof(ExportGroupHeader) - sizeof(std::uint16_t));
        in.Skip(std::size_t(in.U16()) * sizeof(std::uint16_t) + 1); // triangle indices, material index
    }
    const std::uint16_t materials = in.U16();
    for (std::uint16_t m = 0; m < materials && in.ok; ++m) {
        const std::uint8_t* record = in.Take(sizeof(ExportMaterial));
        if (!record)
            break;
        const char* texture = reinterpret_cast<const char*>(record + offsetof(ExportMaterial, texture));
        const std::string name(texture, strnlen(texture, sizeof ExportMaterial::texture));
        if (!name.empty())
            names->insert(name);
    }
    return in.ok;
}
