#include "tools/scene_info.h"

#include <cstdio>
#include <sstream>
#include <vector>

#include "import/texture_placement.h"

namespace {

using Row = std::vector<std::string>;

// A titled table: "Title: n", then the header and rows, columns padded to
// their widest cell; columns listed in rightAligned are numbers.
void Table(std::ostream& out, const std::string& title, const Row& header, const std::vector<Row>& rows,
           const std::vector<bool>& rightAligned) {
    out << title << ": " << rows.size() << '\n';
    if (rows.empty())
        return;
    std::vector<std::size_t> widths(header.size(), 0);
    auto measure = [&](const Row& row) {
        for (std::size_t c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], row[c].size());
    };
    measure(header);
    for (const Row& row : rows)
        measure(row);
    auto print = [&](const Row& row) {
        std::string line = " ";
        for (std::size_t c = 0; c < row.size(); ++c) {
            const std::string pad(widths[c] - row[c].size(), ' ');
            line += "  " + (rightAligned[c] ? pad + row[c] : row[c] + pad);
        }
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        out << line << '\n';
    };
    print(header);
    for (const Row& row : rows)
        print(row);
}

std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", seconds);
    return text;
}

} // namespace

std::string SceneInfoText(const ImportedScene& source, const HostSceneSummary& summary) {
    std::ostringstream out;
    std::vector<Row> rows;
    for (const HostMeshNode& mesh : summary.meshes)
        rows.push_back({mesh.name, std::to_string(mesh.vertices), std::to_string(mesh.triangles),
                        source.materials.at(mesh.material).name.empty() ? "-" : source.materials.at(mesh.material).name});
    Table(out, "Meshes", {"name", "vertices", "triangles", "material"}, rows, {false, true, true, false});

    rows.clear();
    for (std::uint32_t m : summary.materials) {
        const ImportedMaterial& material = source.materials.at(m);
        rows.push_back({material.name.empty() ? "-" : material.name, material.texture.empty() ? "-" : TextureFileName(material.texture)});
    }
    Table(out, "Materials", {"name", "texture"}, rows, {false, false});

    rows.clear();
    for (const std::string& bone : summary.bones)
        rows.push_back({bone});
    Table(out, "Bones", {"name"}, rows, {false});

    rows.clear();
    for (const ImportedClip& clip : source.clips)
        rows.push_back({clip.name, Seconds(clip.durationSeconds)});
    Table(out, "Clips", {"name", "duration"}, rows, {false, true});
    return out.str();
}
