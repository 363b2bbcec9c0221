/*
 * Lays out a scene's contents as text tables, and its clips' frames as one line each.
 * SceneInfoText fills one reused vector with rows of strings for each section and hands it to
 * Table, which measures the columns before it prints them; the meshes' total goes between the
 * first two tables. Names from the scene pass through VisibleText before they are measured, so the
 * widths fit what is printed and a line break in a name cannot split a row.
 */
#include "tools/scene_info.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <vector>

#include "tools/visible_text.h"

namespace {

using Row = std::vector<std::string>;

// A titled table: "Title: count", then the header and rows, columns padded to
// their widest cell; columns listed in rightAligned are numbers.
void Table(std::ostream& out, const std::string& title, const Row& header, const std::vector<Row>& rows,
           const std::vector<bool>& rightAligned, std::size_t count) {
    // count comes separately because it need not be the number of rows: the skinned vertices'
    // table gives vertices here. With no rows, this title line is the whole section.
    out << title << ": " << count << '\n';
    if (rows.empty())
        return;
    // Widths, and rightAligned too, are indexed by column, so no row may have more cells than the
    // header.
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
            // In a column 8 wide, the number 120 gets five spaces before it and a name of three
            // letters five after it.
            const std::string pad(widths[c] - row[c].size(), ' ');
            line += "  " + (rightAligned[c] ? pad + row[c] : row[c] + pad);
        }
        // Padding in a left-aligned last column would otherwise leave spaces at the line's end.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        out << line << '\n';
    };
    print(header);
    for (const Row& row : rows)
        print(row);
}

// Three decimals always, so 1.5 gives "1.500 s". snprintf cuts a longer text to the buffer's size.
std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", seconds);
    return text;
}

// The dash keeps a cell filled, so that a missing name does not look like a missing column.
std::string OrDash(const std::string& name) { return name.empty() ? "-" : VisibleText(name); }

std::string TotalLine(const SceneContents& contents, bool simplifies) {
    const std::string total = "Total: " + std::to_string(contents.total.vertices) + " vertices, " +
                              std::to_string(contents.total.triangles) + " triangles, ";
    if (!contents.pastBudget)
        return total + "within " + BudgetName(contents.meshBudget) + "\n";
    return total + "past " + BudgetName(contents.meshBudget) +
           (simplifies ? ": a conversion simplifies the meshes to fit\n"
                       : ": a conversion leaves out the objects past it\n");
}

} // namespace

std::string SceneInfoText(const SceneContents& contents, bool simplifies) {
    std::ostringstream out;
    std::vector<Row> rows;
    for (const SceneContents::Mesh& mesh : contents.meshes)
        rows.push_back({VisibleText(mesh.name), std::to_string(mesh.vertices), std::to_string(mesh.triangles),
                        OrDash(mesh.material)});
    Table(out, "Meshes", {"name", "vertices", "triangles", "material"}, rows, {false, true, true, false}, rows.size());
    out << TotalLine(contents, simplifies);

    rows.clear();
    for (const SceneContents::Material& material : contents.materials)
        rows.push_back({OrDash(material.name), material.textured ? VisibleText(material.textureFile) : "-"});
    Table(out, "Materials", {"name", "texture"}, rows, {false, false}, rows.size());

    rows.clear();
    for (const std::string& bone : contents.bones)
        rows.push_back({VisibleText(bone)});
    Table(out, "Bones", {"name"}, rows, {false}, rows.size());

    rows.clear();
    for (const SceneContents::Clip& clip : contents.clips)
        rows.push_back({VisibleText(clip.name), Seconds(clip.durationSeconds)});
    Table(out, "Clips", {"name", "duration"}, rows, {false, true}, rows.size());

    // How many bones weigh on the skinned vertices: the file keeps four.
    rows.clear();
    std::size_t skinned = 0;
    // Index k stands for k bones, except that 0 holds the vertices with more than four; the loop
    // takes 0 last so that its row ends the table.
    const char* const bones[5] = {"more than 4", "1", "2", "3", "4"};
    for (std::size_t k : {1, 2, 3, 4, 0}) {
        // The sum becomes the table's count: 10 vertices with one bone and 5 with two print two
        // rows under a count of 15.
        skinned += contents.influences[k];
        if (contents.influences[k] > 0)
            rows.push_back({bones[k], std::to_string(contents.influences[k])});
    }
    Table(out, "Skinned vertices", {"bones", "vertices"}, rows, {true, true}, skinned);
    return out.str();
}

void PrintClipFrames(const std::vector<ClipFrames>& clips, std::ostream& out) {
    for (const ClipFrames& clip : clips)
        out << "clip " << VisibleText(clip.label) << ": frames " << clip.firstFrame << "-" << clip.lastFrame << "\n";
}
