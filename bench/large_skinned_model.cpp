// The large skinned model: each mesh a wavy sheet of rows by columns of
// quads, the sheets stacked apart along y; the bones a grid of 10 by 10
// over the sheets' span, each row a chain from its first bone, the first
// bones a chain up the rows; every vertex weighted to the bone of its cell
// and three neighbours.
#include "large_skinned_model.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace {

// The sheet count also sets the height the bones span, kMeshSpacing * 20 = 40, and splits the
// triangle budget, so changing it moves the bones and the vertices' bone rows too.
const std::size_t kMeshes = 20;
const int kBoneGrid = 10; // bones in a row, and rows
const int kBones = kBoneGrid * kBoneGrid;
const std::size_t kKeys = 301; // 10 s at 30 frames a second, both ends
const float kWidth = 10, kDepth = 4, kMeshSpacing = 2;

// The type of value decides how many bytes are appended, so a caller must pass exactly the type
// its accessor declares; a double where a float is meant would shift everything after it.
template <class T>
void Put(std::string& bytes, T value) {
    char raw[sizeof value];
    std::memcpy(raw, &value, sizeof value);
    bytes.append(raw, sizeof value);
}

// Bone b's place in the world: column b % 10 along x, row b / 10 up the
// stacked sheets.
void BonePlace(int b, float (&at)[3]) {
    // Bones sit at cell centres, 1 apart in x and 4 in y: bone 37 has column 7 and row 3, so it
    // lands at (7.5, 14, 2).
    const float height = kMeshSpacing * float(kMeshes);
    at[0] = (float(b % kBoneGrid) + 0.5f) * kWidth / kBoneGrid;
    at[1] = (float(b / kBoneGrid) + 0.5f) * height / kBoneGrid;
    at[2] = kDepth / 2;
}

// A parent's number is lower than its child's: 37 hangs from 36, 30 from 20, and bone 0 gives -1.
int BoneParent(int b) { return b % kBoneGrid != 0 ? b - 1 : b >= kBoneGrid ? b - kBoneGrid : -1; }

// Each Add writes one view and one accessor, so a single count numbers both. Reading count just
// before Add gives the index the new accessor will have. The text in extra goes inside the
// accessor's braces and must bring its own leading comma.
struct Views {
    std::ostringstream views, accessors;
    std::size_t count = 0;

    // One view of the buffer's bytes from offset on, and its accessor.
    void Add(std::size_t offset, std::size_t length, int componentType, std::size_t elements, const char* type,
             const std::string& extra = "") {
        views << (count ? "," : "") << "{\"buffer\":0,\"byteOffset\":" << offset << ",\"byteLength\":" << length << "}";
        accessors << (count ? "," : "") << "{\"bufferView\":" << count << ",\"componentType\":" << componentType
                  << ",\"count\":" << elements << ",\"type\":\"" << type << "\"" << extra << "}";
        ++count;
    }
};

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream in a failed state, so this one check covers it as well as a
    // failed write.
    if (!file)
        throw std::runtime_error("cannot write " + path);
}

} // namespace

std::string WriteLargeSkinnedModel(const std::string& directory, std::size_t triangles) {
    // Every quad gives two triangles in each of the 20 sheets, so 250000 triangles mean 6250 quads
    // a sheet. Divisions round down, and the floor of 1 keeps a tiny request from yielding an
    // empty grid.
    const std::size_t quads = std::max<std::size_t>(1, triangles / (2 * kMeshes));
    // The 2.5 is kWidth / kDepth, which keeps quads about square: 6250 quads give sqrt(2500) = 50
    // rows and 125 columns.
    const std::size_t rows = std::max<std::size_t>(1, std::size_t(std::lround(std::sqrt(double(quads) / 2.5))));
    const std::size_t columns = std::max<std::size_t>(1, quads / rows);
    const std::size_t vertices = (rows + 1) * (columns + 1);

    std::string bytes;
    Views views;
    std::ostringstream meshes, nodes;
    // Nine significant digits are enough to read a float back unchanged.
    nodes << std::setprecision(9);
    for (std::size_t m = 0; m < kMeshes; ++m) {
        const float base = kMeshSpacing * float(m);
        float low[3] = {1e30f, 1e30f, 1e30f}, high[3] = {-1e30f, -1e30f, -1e30f};
        // Positions go straight into the buffer while normals, joints and weights wait in vectors,
        // so that each attribute ends up as one contiguous run with its own view.
        std::size_t offset = bytes.size();
        std::vector<float> normals;
        std::vector<std::uint16_t> joints;
        std::vector<float> weights;
        for (std::size_t r = 0; r <= rows; ++r)
            for (std::size_t c = 0; c <= columns; ++c) {
                const float x = kWidth * float(c) / float(columns), z = kDepth * float(r) / float(rows);
                const float phase = 1.3f * x + float(m), bend = 0.9f * z;
                const float y = base + 0.3f * std::sin(phase) * std::cos(bend);
                const float at[3] = {x, y, z};
                for (int k = 0; k < 3; ++k) {
                    low[k] = std::min(low[k], at[k]);
                    high[k] = std::max(high[k], at[k]);
                    Put(bytes, at[k]);
                }
                // These are the slopes of y along x and z (0.3 * 1.3 and 0.3 * 0.9). The normal is
                // (-dx, 1, -dz) over its length, which is at least 1, so the division can't fail.
                const float dx = 0.39f * std::cos(phase) * std::cos(bend),
                            dz = -0.27f * std::sin(phase) * std::sin(bend);
                const float length = std::sqrt(dx * dx + 1 + dz * dz);
                normals.insert(normals.end(), {-dx / length, 1 / length, -dz / length});
                // The bone of the vertex's cell, the next along the row, the
                // one above and the one beside that.
                const float column = std::min(x / kWidth * kBoneGrid, kBoneGrid - 1e-3f);
                // The caps keep the far edge in the last cell: x = 10 would give column 10, but
                // 9.999 truncates to 9.
                const float row = std::min(y / (kMeshSpacing * float(kMeshes)) * kBoneGrid, kBoneGrid - 1e-3f);
                // The lowest sheet dips below y = 0, so row can be slightly negative there; the
                // max holds br at 0.
                const int bc = int(column), br = std::max(0, int(row));
                // On the last column or row the neighbour is the one before, so the four bones
                // stay distinct and within the grid.
                const int nc = bc + 1 < kBoneGrid ? bc + 1 : bc - 1, nr = br + 1 < kBoneGrid ? br + 1 : br - 1;
                const float fc = column - float(bc), fr = row - float(br);
                // All four weights stay positive, so every vertex really has four influences. With
                // fc = fr = 0.5 they are 1, 1.5, 1 and 0.375, and dividing by their sum 3.875
                // makes them add up to 1.
                const float w[4] = {2.0f - fc - fr, 1.0f + fc, 0.5f + fr, 0.25f + 0.5f * fc * fr};
                const float sum = w[0] + w[1] + w[2] + w[3];
                // These are bone numbers, which index the skin's joints list, not node numbers.
                // Their order must match w.
                joints.insert(joints.end(), {std::uint16_t(br * kBoneGrid + bc), std::uint16_t(br * kBoneGrid + nc),
                                             std::uint16_t(nr * kBoneGrid + bc), std::uint16_t(nr * kBoneGrid + nc)});
                for (float part : w)
                    weights.push_back(part / sum);
            }
        std::ostringstream bounds;
        bounds << std::setprecision(9) << ",\"min\":[" << low[0] << ',' << low[1] << ',' << low[2] << "],\"max\":["
               << high[0] << ',' << high[1] << ',' << high[2] << ']';
        views.Add(offset, bytes.size() - offset, 5126, vertices, "VEC3", bounds.str());
        offset = bytes.size();
        for (float v : normals)
            Put(bytes, v);
        views.Add(offset, bytes.size() - offset, 5126, vertices, "VEC3");
        offset = bytes.size();
        for (std::uint16_t j : joints)
            Put(bytes, j);
        views.Add(offset, bytes.size() - offset, 5123, vertices, "VEC4");
        offset = bytes.size();
        for (float w : weights)
            Put(bytes, w);
        views.Add(offset, bytes.size() - offset, 5126, vertices, "VEC4");
        offset = bytes.size();
        for (std::size_t r = 0; r < rows; ++r)
            for (std::size_t c = 0; c < columns; ++c) {
                // With 125 columns, row 1, column 0 has v = 126 and up = 252, giving 126, 252, 127
                // and 127, 252, 253. This winding faces +y, as the normals do.
                const auto v = std::uint32_t(r * (columns + 1) + c), up = v + std::uint32_t(columns + 1);
                for (std::uint32_t corner : {v, up, v + 1, v + 1, up, up + 1})
                    Put(bytes, corner);
            }
        views.Add(offset, bytes.size() - offset, 5125, 6 * rows * columns, "SCALAR");
        // Holds only while the sheets are added before anything else and each makes exactly five
        // Add calls, in this order: mesh 3 owns accessors 15 to 19.
        const std::size_t first = 5 * m;
        meshes << (m ? "," : "") << "{\"name\":\"sheet" << m
               << "\",\"primitives\":[{\"attributes\":{\"POSITION\":" << first << ",\"NORMAL\":" << first + 1
               << ",\"JOINTS_0\":" << first + 2 << ",\"WEIGHTS_0\":" << first + 3 << "},\"indices\":" << first + 4
               << "}]}";
    }

    // The inverse bind matrices (column by column), the key times, each
    // bone's rotations about z.
    std::size_t offset = bytes.size();
    // Bones have no rest rotation or scale, so the inverse bind is just a move by minus the bone's
    // world place, stored in the last column.
    for (int b = 0; b < kBones; ++b) {
        float at[3];
        BonePlace(b, at);
        for (float v :
             {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, -at[0], -at[1], -at[2], 1.0f})
            Put(bytes, v);
    }
    const std::size_t inverseBinds = views.count;
    views.Add(offset, bytes.size() - offset, 5126, kBones, "MAT4");
    offset = bytes.size();
    for (std::size_t k = 0; k < kKeys; ++k)
        Put(bytes, float(k) / 30.0f);
    const std::size_t times = views.count;
    views.Add(offset, bytes.size() - offset, 5126, kKeys, "SCALAR",
              ",\"min\":[0],\"max\":[" + std::to_string(float(kKeys - 1) / 30.0f) + "]");
    std::ostringstream samplers, channels;
    for (int b = 0; b < kBones; ++b) {
        offset = bytes.size();
        for (std::size_t k = 0; k < kKeys; ++k) {
            // One full sine period over the clip, so the last key meets the first; each bone runs
            // 0.1 radian ahead of the one before.
            const float angle = 0.3f * std::sin(6.2831853f * float(k) / float(kKeys - 1) + 0.1f * float(b));
            for (float v : {0.0f, 0.0f, std::sin(angle / 2), std::cos(angle / 2)})
                Put(bytes, v);
        }
        // The output index is read before the Add below creates that accessor; swapping them would
        // point each sampler one too far.
        samplers << (b ? "," : "") << "{\"input\":" << times << ",\"output\":" << views.count << "}";
        channels << (b ? "," : "") << "{\"sampler\":" << b << ",\"target\":{\"node\":" << b + 1
                 << ",\"path\":\"rotation\"}}";
        views.Add(offset, bytes.size() - offset, 5126, kKeys, "VEC4");
    }

    // Node 0 the root, 1 to 100 the bones, then the sheets' nodes.
    std::vector<std::vector<int>> children(kBones);
    for (int b = 0; b < kBones; ++b)
        if (BoneParent(b) >= 0)
            children[std::size_t(BoneParent(b))].push_back(b);
    // Only bone 0 is listed here, as the other bones are reached through its children; the sheets
    // are nodes 101 to 120.
    nodes << "{\"name\":\"root\",\"children\":[1";
    for (std::size_t m = 0; m < kMeshes; ++m)
        nodes << ',' << kBones + 1 + int(m);
    nodes << "]}";
    // Nodes are numbered by the order written, so bone b must come out as node b + 1. Subtracting
    // world places gives the local translation because no parent is turned at rest: bone 37 gets
    // (1, 0, 0), bone 30 (0, 4, 0).
    for (int b = 0; b < kBones; ++b) {
        float at[3], parent[3] = {0, 0, 0};
        BonePlace(b, at);
        if (BoneParent(b) >= 0)
            BonePlace(BoneParent(b), parent);
        nodes << ",{\"name\":\"bone" << b << "\",\"translation\":[" << at[0] - parent[0] << ',' << at[1] - parent[1]
              << ',' << at[2] - parent[2] << ']';
        // The first child opens the list and the line after the loop closes it, so a childless
        // bone gets no children key.
        for (std::size_t i = 0; i < children[std::size_t(b)].size(); ++i)
            nodes << (i ? "," : ",\"children\":[") << children[std::size_t(b)][i] + 1;
        nodes << (children[std::size_t(b)].empty() ? "}" : "]}");
    }
    // No translation is given, since the vertices already include their sheet's height.
    for (std::size_t m = 0; m < kMeshes; ++m)
        nodes << ",{\"name\":\"sheet" << m << "\",\"mesh\":" << m << ",\"skin\":0}";

    const std::string name = "large-skinned-" + std::to_string(triangles);
    WriteFile(directory + "/" + name + ".bin", bytes);
    std::ostringstream json;
    json << "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],\"nodes\":[" << nodes.str()
         << "],\"meshes\":[" << meshes.str() << "],\"skins\":[{\"inverseBindMatrices\":" << inverseBinds
         << ",\"skeleton\":1,\"joints\":[";
    // This order must match the inverse bind matrices and the vertices' joint numbers.
    for (int b = 0; b < kBones; ++b)
        json << (b ? "," : "") << b + 1;
    json << "]}],\"animations\":[{\"name\":\"wave\",\"samplers\":[" << samplers.str() << "],\"channels\":["
         << channels.str() << "]}],\"buffers\":[{\"byteLength\":" << bytes.size() << ",\"uri\":\"" << name
         << ".bin\"}],\"bufferViews\":[" << views.views.str() << "],\"accessors\":[" << views.accessors.str() << "]}\n";
    const std::string path = directory + "/" + name + ".gltf";
    WriteFile(path, json.str());
    return path;
}
