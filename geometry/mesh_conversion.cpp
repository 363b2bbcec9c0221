// Mesh conversion: one geometric scene node becomes vertices, triangles and
// one group of the model, plus its material entry and, while bones are
// exported, one bone-name slot per vertex for the skin bindings to fill.
//
// Vertices are taken one for one from the host mesh; nothing is welded or
// split. Texture coordinates live on the triangle corners, so a vertex with
// different coordinates on different faces stays one vertex.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/win32.h"
#include "model/axis_conversion.h"
#include "model/export_model.h"
#include "model/export_options.h"
#include "model/name_field.h"
#include "skeleton/modifier_search.h"

namespace {

// Counts in the file are 16 bits wide and 0xFFFF is kept clear, so a model
// holds at most 65534 vertices and 65534 triangles.
const std::int64_t kCountLimit = 0xFFFF;

template <class Record>
void ReserveCountLimit(std::vector<Record>& list) {
    if (list.capacity() < static_cast<std::size_t>(kCountLimit))
        list.reserve(static_cast<std::size_t>(kCountLimit));
}

void ShowMeshBox(INode* node, const char* text, UINT icon) {
    MessageBoxA(nullptr, text, node->GetName(), MB_OK | icon);
}

// True when every corner of every face names one of the mesh's vertices.
bool VertexIndicesValid(const Mesh& mesh) {
    const DWORD numVerts = mesh.numVerts > 0 ? static_cast<DWORD>(mesh.numVerts) : 0;
    for (int f = 0; f < mesh.numFaces; ++f) {
        for (DWORD v : mesh.faces[f].v) {
            if (v >= numVerts)
                return false;
        }
    }
    return true;
}

// True when the transform turns space inside out (negative determinant of its
// axis rows), as for objects mirrored in the host.
bool Mirrors(const Matrix3& m) {
    const Point3 x = m.GetRow(0), y = m.GetRow(1), z = m.GetRow(2);
    return x.x * (y.y * z.z - y.z * z.y) - x.y * (y.x * z.z - y.z * z.x) + x.z * (y.x * z.y - y.y * z.x) < 0.0f;
}

// The position of the material's first listing in model.materials, or the
// size of the list when it is not listed. The index catches up with entries
// appended since the last call, by this stage or by anyone else.
std::size_t FirstListing(ExportModel& model, Mtl* material) {
    const std::vector<Mtl*>& materials = model.materials;
    if (model.materialsIndexed > materials.size()) {
        model.firstListing.clear();
        model.materialsIndexed = 0;
    }
    for (; model.materialsIndexed < materials.size(); ++model.materialsIndexed)
        model.firstListing.emplace(materials[model.materialsIndexed], model.materialsIndexed);
    const auto listed = model.firstListing.find(material);
    return listed == model.firstListing.end() ? materials.size() : listed->second;
}

// The group's material index, a signed byte in the file. A material met
// before keeps the index of its first listing, as long as that position fits
// in a non-negative byte; otherwise the material is listed (again) and gets
// the low byte of its new position. Only the first listing is looked at.
std::uint8_t MaterialIndex(ExportModel& model, Mtl* material) {
    if (!material || !exportOptions.exportMaterials)
        return 0;
    const std::size_t first = FirstListing(model, material);
    if (first < model.materials.size()) {
        const std::uint8_t index = static_cast<std::uint8_t>(first & 0xffu);
        if (static_cast<std::int8_t>(index) >= 0)
            return index;
    }
    const std::uint8_t index = static_cast<std::uint8_t>(model.materials.size() & 0xffu);
    model.materials.push_back(material);
    return index;
}

} // namespace

// The object is the node's world-state object at time 0. It is converted at
// the start of the animation range but placed by the node transform at time
// 0, without the node's object offset. The converted object stays the
// host's: the host interface keeps ownership of any object it makes for a
// conversion, so nothing here frees it.
//
// A mesh is taken whole or not at all: the limits and the vertex indices are
// checked before anything is appended, and a mesh failing either is skipped
// with a warning while the walk goes on. The index check comes after the
// limit checks, so a mesh over a limit gets the limit message whatever its
// indices, and only meshes that fit are scanned.
void ExportModel::AddMesh(Object* object, INode* node) {
    Object* converted = object->ConvertToType(animStart, triObjectClassID);
    if (!converted) {
        ShowMeshBox(node, "Could not get triangle mesh!, skipping object", MB_ICONWARNING);
        return;
    }
    // A conversion to triObjectClassID gives a triangle object.
    const Mesh& mesh = static_cast<TriObject*>(converted)->GetMesh();

    const std::size_t firstVertex = vertices.size();
    const std::size_t firstTriangle = triangles.size();
    const std::size_t firstBoneName = vertexBoneNames.size();
    const int numVerts = mesh.numVerts;
    const int numFaces = mesh.numFaces;

    if (static_cast<std::uint16_t>(firstVertex) + std::int64_t{numVerts} >= kCountLimit) {
        ShowMeshBox(node, "Vertexcount limit reached!, skipping object", MB_ICONWARNING);
        return;
    }
    if (static_cast<std::uint16_t>(firstTriangle) + std::int64_t{numFaces} >= kCountLimit) {
        ShowMeshBox(node, "Facecount limit reached!, skipping object", MB_ICONWARNING);
        return;
    }
    // A face pointing past the vertex array would give triangles that name
    // another mesh's vertices (or none), and vertex normals would read past
    // the model's vertices.
    if (!VertexIndicesValid(mesh)) {
        ShowMeshBox(node, "Found invalid vertex index!, skipping object", MB_ICONWARNING);
        return;
    }

    ExportGroup group;
    group.materialIndex = MaterialIndex(*this, node->GetMtl());

    // The model never holds more than the count limit, so reserving it once
    // means the lists are never copied as they grow; capacity that is never
    // written costs address space only.
    ReserveCountLimit(vertices);
    ReserveCountLimit(triangles);
    if (exportOptions.exportBones)
        ReserveCountLimit(vertexBoneNames);

    // Object space to the host's world (Z up) by the node, then to the
    // file's Y-up frame: two products one after the other, not one combined
    // matrix, which fixes how every position is rounded.
    const Matrix3 nodeToWorld = node->GetNodeTM(0);
    for (int k = 0; k < numVerts; ++k) {
        const Point3 position = (mesh.verts[k] * nodeToWorld) * axisConversion;
        // Records are filled where they stay: a copy of a record assembled
        // field by field elsewhere stalls on reading back the fresh fields.
        ExportVertex& vertex = vertices.emplace_back();
        vertex.position[0] = position.x;
        vertex.position[1] = position.y;
        vertex.position[2] = position.z;
        if (exportOptions.exportBones)
            vertexBoneNames.push_back(VertexBoneName());
    }

    // A mirroring transform reverses every face's winding; reading the
    // corners in reverse order (texture corners with them) keeps the faces
    // and their normals pointing outward.
    const int corners[3] = {0, 1, 2};
    const int reversed[3] = {0, 2, 1};
    const int* order = Mirrors(nodeToWorld) ? reversed : corners;

    const std::uint8_t groupIndex = static_cast<std::uint8_t>(groups.size() & 0xffu);
    // Texture faces are only there while there are texture vertices; a mesh
    // lacking either gets s = t = 0 on every corner.
    const bool hasTextureVertices = mesh.numTVerts > 0 && mesh.tvFace;
    for (int f = 0; f < numFaces; ++f) {
        const Face& face = mesh.faces[f];
        ExportTriangle& triangle = triangles.emplace_back();
        if (hasTextureVertices) {
            const TVFace& tvFace = mesh.tvFace[f];
            for (int k = 0; k < 3; ++k) {
                const DWORD i = tvFace.t[order[k]];
                if (i >= static_cast<DWORD>(mesh.numTVerts)) {
                    // This corner and the later ones keep s = t = 0.
                    ShowMeshBox(node, "Found invalid tCoord index!", MB_ICONERROR);
                    break;
                }
                // MilkShape's t runs down the image, the host's v up.
                triangle.s[k] = mesh.tVerts[i].x;
                triangle.t[k] = 1.0f - mesh.tVerts[i].y;
            }
        }
        // Only smoothing groups 1 to 8 fit into the file's byte.
        triangle.smoothingGroup = static_cast<std::uint8_t>(face.smGroup & 0xffu);
        for (int k = 0; k < 3; ++k)
            triangle.vertexIndices[k] = static_cast<std::uint16_t>(face.v[order[k]] + firstVertex);
        triangle.groupIndex = groupIndex;
    }

    CopyName(group.name, node->GetName());
    group.triangleIndices.reserve(static_cast<std::size_t>(numFaces > 0 ? numFaces : 0));
    for (int j = 0; j < numFaces; ++j)
        group.triangleIndices.push_back(static_cast<std::uint16_t>(firstTriangle + j));
    group.numTriangles = static_cast<std::uint16_t>(group.triangleIndices.size());
    groups.push_back(std::move(group));

    if (!exportOptions.exportBones)
        return;
    // Both searches always run; a node with both modifiers is bound through
    // Skin alone.
    Modifier* physique = FindPhysiqueModifier(node);
    Modifier* skin = FindSkinModifier(node);
    if (skin)
        BindSkin(node, skin, static_cast<int>(firstBoneName));
    else if (physique)
        BindPhysique(node, physique, static_cast<int>(firstBoneName));
}
