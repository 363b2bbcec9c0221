#include "support/large_model.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

struct Vertex {
    double p[3];
    double n[3];
    double uv[2];
};

struct Weight {
    std::size_t vertex;
    double weight;
};

struct Bone {
    std::string name;
    std::vector<Weight> weights;
    double meshToBone[3]; // a translation: mesh space to the bone's at bind time
};

struct MeshPart {
    std::string frame;
    std::string parent;    // a frame name, or "" for the top
    double translation[3]; // the frame's, in its parent's
    double scale;
    std::string texture; // "" for none
    std::vector<Vertex> vertices;
    std::vector<std::size_t> triangles; // three per triangle
    std::vector<Bone> bones;
    // "" for a material named after the frame; else the material's name, and
    // its red (every mesh of that name gets an identical one).
    std::string paint = {};
    double red = 0.8;
};

const double kPi = 3.14159265358979323846;

// A grid of (rings + 1) x (sides + 1) vertices whose last row and column
// repeat the first ones' positions (seams of the texture's wrap); at(u, v)
// gives position and normal for angles' fractions u, v in [0, 1).
template <class At>
void Grid(MeshPart& part, int rings, int sides, At at, bool skipDegenerate = false) {
    const std::size_t first = part.vertices.size();
    for (int i = 0; i <= rings; ++i) {
        for (int j = 0; j <= sides; ++j) {
            Vertex v = at(static_cast<double>(i % rings) / rings, static_cast<double>(j % sides) / sides, i, j);
            v.uv[0] = static_cast<double>(i) / rings;
            v.uv[1] = static_cast<double>(j) / sides;
            part.vertices.push_back(v);
        }
    }
    auto index = [&](int i, int j) { return first + static_cast<std::size_t>(i * (sides + 1) + j); };
    for (int i = 0; i < rings; ++i) {
        for (int j = 0; j < sides; ++j) {
            const std::size_t a = index(i, j), b = index(i + 1, j), c = index(i + 1, j + 1), d = index(i, j + 1);
            if (!(skipDegenerate && j == 0))
                part.triangles.insert(part.triangles.end(), {a, b, c});
            if (!(skipDegenerate && j == sides - 1))
                part.triangles.insert(part.triangles.end(), {a, c, d});
        }
    }
}

// The torus in 16 x 6 patches of 25 x 25 quads, each with vertices of its
// own: at the patches' borders the texture coordinates jump to another
// chart of the atlas (UV seams) and the normals bend towards each patch's
// middle (hard edges), while the positions meet.
MeshPart Torus() {
    MeshPart part{"Torus", "", {0, 0, 0}, 1, "torus.png", {}, {}, {}};
    const int patchRings = 16, patchSides = 6, quads = 25;
    auto place = [](double a, double b, double* p, double* n) {
        const double na[3] = {std::cos(b) * std::cos(a), std::sin(b), std::cos(b) * std::sin(a)};
        for (int c = 0; c < 3; ++c)
            n[c] = na[c];
        p[0] = (3 + std::cos(b)) * std::cos(a);
        p[1] = std::sin(b);
        p[2] = (3 + std::cos(b)) * std::sin(a);
    };
    for (int pi = 0; pi < patchRings; ++pi) {
        for (int pj = 0; pj < patchSides; ++pj) {
            const std::size_t first = part.vertices.size();
            double centre[3], ignored[3];
            place(2 * kPi * (pi + 0.5) / patchRings, 2 * kPi * (pj + 0.5) / patchSides, ignored, centre);
            for (int i = 0; i <= quads; ++i) {
                for (int j = 0; j <= quads; ++j) {
                    const int ring = (pi * quads + i) % (patchRings * quads);
                    const int side = (pj * quads + j) % (patchSides * quads);
                    Vertex v;
                    place(2 * kPi * ring / (patchRings * quads), 2 * kPi * side / (patchSides * quads), v.p, v.n);
                    double length = 0;
                    for (int c = 0; c < 3; ++c) {
                        v.n[c] += 0.5 * centre[c];
                        length += v.n[c] * v.n[c];
                    }
                    for (int c = 0; c < 3; ++c)
                        v.n[c] /= std::sqrt(length);
                    // The atlas holds 8 x 12 charts.
                    const int chart = pi * patchSides + pj;
                    v.uv[0] = (chart % 8 + 0.05 + 0.9 * i / quads) / 8;
                    v.uv[1] = (chart / 8 + 0.05 + 0.9 * j / quads) / 12;
                    part.vertices.push_back(v);
                }
            }
            auto index = [&](int i, int j) { return first + static_cast<std::size_t>(i * (quads + 1) + j); };
            for (int i = 0; i < quads; ++i) {
                for (int j = 0; j < quads; ++j) {
                    const std::size_t a = index(i, j), b = index(i + 1, j), c = index(i + 1, j + 1);
                    const std::size_t d = index(i, j + 1);
                    part.triangles.insert(part.triangles.end(), {a, b, c, a, c, d});
                }
            }
        }
    }
    return part;
}

MeshPart Ball() {
    MeshPart part{"Ball", "", {7, 1, 0}, 0.5, "ball.png", {}, {}, {}};
    // Columns run from pole to pole: the first and last of each are the
    // poles, where only one triangle of each quad is kept.
    Grid(
        part, 100, 100,
        [](double u, double, int, int j) {
            const double a = 2 * kPi * u, b = kPi * j / 100.0;
            const double n[3] = {std::sin(b) * std::cos(a), std::cos(b), std::sin(b) * std::sin(a)};
            return Vertex{{2 * n[0], 2 * n[1], 2 * n[2]}, {n[0], n[1], n[2]}, {0, 0}};
        },
        true);
    return part;
}

MeshPart Crate() {
    MeshPart part{"Crate", "", {-7, 0, 0}, 1, "", {}, {}, {}};
    for (int axis = 0; axis < 3; ++axis) {
        for (int sign = -1; sign <= 1; sign += 2) {
            const std::size_t first = part.vertices.size();
            for (int k = 0; k < 4; ++k) {
                Vertex v{{0, 0, 0}, {0, 0, 0}, {static_cast<double>(k == 1 || k == 2), static_cast<double>(k >= 2)}};
                v.p[axis] = sign;
                v.n[axis] = sign;
                v.p[(axis + 1) % 3] = (k == 1 || k == 2) ? 1 : -1;
                v.p[(axis + 2) % 3] = (k >= 2 ? 1 : -1) * sign;
                part.vertices.push_back(v);
            }
            part.triangles.insert(part.triangles.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
        }
    }
    return part;
}

// A cylinder along y from 0 to 4, its weights passing from the shoulder
// to the elbow between y 1.5 and 2.5.
MeshPart Arm() {
    MeshPart part{"Arm", "", {0, 0, 6}, 1, "arm.png", {}, {}, {}};
    Grid(part, 80, 60, [](double u, double v, int, int) {
        const double a = 2 * kPi * v;
        return Vertex{{0.5 * std::cos(a), 4 * u, 0.5 * std::sin(a)}, {std::cos(a), 0, std::sin(a)}, {0, 0}};
    });
    // The rings' last row is the first one's place: move it to the top.
    for (Vertex& v : part.vertices) {
        if (v.uv[0] == 1.0)
            v.p[1] = 4;
    }
    Bone shoulder{"Shoulder", {}, {0, 0, 0}}, elbow{"Elbow", {}, {0, -2, 0}};
    for (std::size_t i = 0; i < part.vertices.size(); ++i) {
        const double t = std::min(1.0, std::max(0.0, part.vertices[i].p[1] - 1.5));
        const double w = t * t * (3 - 2 * t);
        if (w < 1)
            shoulder.weights.push_back({i, 1 - w});
        if (w > 0)
            elbow.weights.push_back({i, w});
    }
    part.bones = {shoulder, elbow};
    return part;
}

// A row-vector matrix of scale and translation t, as the format lists it.
void Numbers(std::ostream& out, double scale, const double* t) {
    const double m[16] = {scale, 0, 0, 0, 0, scale, 0, 0, 0, 0, scale, 0, t[0], t[1], t[2], 1};
    for (int i = 0; i < 16; ++i)
        out << m[i] << (i < 15 ? "," : ";;\n");
}

void Matrix(std::ostream& out, double scale, const double* t) {
    out << "FrameTransformMatrix {\n";
    Numbers(out, scale, t);
    out << "}\n";
}

template <class Item>
void List(std::ostream& out, const std::vector<Item>& items, void (*write)(std::ostream&, const Item&)) {
    out << items.size() << ";\n";
    for (std::size_t i = 0; i < items.size(); ++i) {
        write(out, items[i]);
        out << (i + 1 < items.size() ? ",\n" : ";\n");
    }
}

void WriteMesh(std::ostream& out, const MeshPart& part) {
    std::vector<std::size_t> faces;
    for (std::size_t t = 0; t < part.triangles.size(); t += 3)
        faces.push_back(t);
    auto writeFaces = [&]() {
        out << faces.size() << ";\n";
        for (std::size_t f = 0; f < faces.size(); ++f)
            out << "3;" << part.triangles[faces[f]] << "," << part.triangles[faces[f] + 1] << ","
                << part.triangles[faces[f] + 2] << (f + 1 < faces.size() ? ";,\n" : ";;\n");
    };
    out << "Mesh " << part.frame << "Mesh {\n";
    List<Vertex>(out, part.vertices,
                 [](std::ostream& o, const Vertex& v) { o << v.p[0] << ";" << v.p[1] << ";" << v.p[2] << ";"; });
    writeFaces();
    out << "MeshNormals {\n";
    List<Vertex>(out, part.vertices,
                 [](std::ostream& o, const Vertex& v) { o << v.n[0] << ";" << v.n[1] << ";" << v.n[2] << ";"; });
    writeFaces();
    out << "}\nMeshTextureCoords {\n";
    List<Vertex>(out, part.vertices, [](std::ostream& o, const Vertex& v) { o << v.uv[0] << ";" << v.uv[1] << ";"; });
    out << "}\nMeshMaterialList {\n1;\n" << faces.size() << ";\n";
    for (std::size_t f = 0; f < faces.size(); ++f)
        out << "0" << (f + 1 < faces.size() ? ",\n" : ";\n");
    out << "Material " << (part.paint.empty() ? part.frame + "Material" : part.paint) << " {\n"
        << part.red << ";0.8;0.8;1.0;;\n20.0;\n0.2;0.2;0.2;;\n0.0;0.0;0.0;;\n";
    if (!part.texture.empty())
        out << "TextureFilename {\n\"" << part.texture << "\";\n}\n";
    out << "}\n}\n";
    for (const Bone& bone : part.bones) {
        out << "SkinWeights {\n\"" << bone.name << "\";\n" << bone.weights.size() << ";\n";
        for (std::size_t i = 0; i < bone.weights.size(); ++i)
            out << bone.weights[i].vertex << (i + 1 < bone.weights.size() ? ",\n" : ";\n");
        for (std::size_t i = 0; i < bone.weights.size(); ++i)
            out << bone.weights[i].weight << (i + 1 < bone.weights.size() ? ",\n" : ";\n");
        Numbers(out, 1, bone.meshToBone);
        out << "}\n";
    }
    out << "}\n";
}

} // namespace

LargeModelFile WriteLargeModel(const std::string& directory, const std::string& name) {
    const std::vector<MeshPart> parts = {Torus(), Ball(), Crate(), Arm()};
    std::ostringstream out;
    // Every number with a decimal point: assimp's reader takes "1,0" for 1.0.
    out.setf(std::ios::fixed);
    out.precision(7);
    out << "xof 0303txt 0032\n";
    LargeModelFile file{directory + "/" + name, 0, parts.size()};
    for (const MeshPart& part : parts) {
        out << "Frame " << part.frame << " {\n";
        Matrix(out, part.scale, part.translation);
        WriteMesh(out, part);
        out << "}\n";
        file.triangles += part.triangles.size() / 3;
        if (!part.texture.empty())
            std::ofstream(directory + "/" + part.texture) << "texels of " << part.texture << "\n";
    }
    // The arm's bones: the shoulder where the arm's frame is, the elbow 2 up.
    const double shoulder[3] = {0, 0, 6}, elbow[3] = {0, 2, 0};
    out << "Frame Shoulder {\n";
    Matrix(out, 1, shoulder);
    out << "Frame Elbow {\n";
    Matrix(out, 1, elbow);
    out << "}\n}\n";
    std::ofstream(file.path) << out.str();
    return file;
}

LargeModelFile WriteManyObjectsModel(const std::string& directory, std::size_t objects, std::size_t materials,
                                     const std::string& name) {
    std::ostringstream out;
    out.setf(std::ios::fixed);
    out.precision(7);
    out << "xof 0303txt 0032\n";
    LargeModelFile file{directory + "/" + name, 0, objects};
    for (std::size_t o = 0; o < objects; ++o) {
        MeshPart part = Crate();
        part.frame = "Object" + std::to_string(o);
        part.translation[0] = 3.0 * static_cast<double>(o % 20);
        part.translation[1] = 0;
        part.translation[2] = 3.0 * static_cast<double>(o / 20);
        part.scale = 0.5 + 0.01 * static_cast<double>(o % 7);
        part.paint = "Paint" + std::to_string(o % materials);
        part.red = 0.05 * static_cast<double>(o % materials);
        out << "Frame " << part.frame << " {\n";
        Matrix(out, part.scale, part.translation);
        WriteMesh(out, part);
        out << "}\n";
        file.triangles += part.triangles.size() / 3;
    }
    std::ofstream(file.path) << out.str();
    return file;
}
