// Mesh conversion: one geometric scene node becomes vertices, triangles and
// one group of the model, plus its material entry and, while bones are
// exported, one bone-name slot per vertex for the skin bindings to fill.
//
// Vertices are taken one for one from the host mesh; nothing is welded or
// split. Texture coordinates live on the triangle corners, so a vertex with
// different coordinates on different faces stays one vertex.
#include "geometry/mesh_conversion.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/win32.h"
#include "model/file_rules.h"
#include "model/name_field.h"
#include "skeleton/modifier_search.h"
#include "skeleton/physique_binding.h"
#include "skeleton/skin_binding.h"

namespace {

template <class Record>
void ReserveCountLimit(std::vector<Record>& list, std::size_t limit) {
    if (list.capacity() < limit)
        list.reserve(limit);
}

void ShowMeshBox(INode* node, const char* text, UINT icon) {
    MessageBoxA(nullptr, text, node->GetName(), MB_OK | icon);
}

// True when every corner of every face names one of the mesh's vertices.
bool VertexIndicesValid(const Mesh& mesh) {
    const DWORD numVerts = mesh.numVerts > 0 ? static_cast<DWORD>(mesh.numVerts) : 0;
    // Valid meshes are the rule: every corner is looked at, without a branch
    // per corner.
    bool pastTheEnd = false;
    for (int f = 0; f < mesh.numFaces; ++f) {
        const DWORD(&v)[3] = mesh.faces[f].v;
        pastTheEnd |= (v[0] >= numVerts) | (v[1] >= numVerts) | (v[2] >= numVerts);
    }
    return !pastTheEnd;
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
std::uint8_t MaterialIndex(ExportModel& model, Mtl* material, const ExportOptions& options) {
    if (!material || !options.exportMaterials)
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

// Checks a mesh against the model's limits and its own vertex indices; false
// after a warning box when it must be skipped. The limit checks come first,
// so a mesh over a limit gets the limit message whatever its indices, and
// only meshes that fit are scanned.
bool FitsModel(const ExportModel& model, const Mesh& mesh, INode* node) {
    // The counts so far as the 16-bit numbers the file stores.
    const std::int64_t vertices = static_cast<std::uint16_t>(model.vertices.size());
    const std::int64_t triangles = static_cast<std::uint16_t>(model.triangles.size());
    if (vertices + mesh.numVerts > static_cast<std::int64_t>(kMaxVertices)) {
        ShowMeshBox(node, "Vertexcount limit reached!, skipping object", MB_ICONWARNING);
        return false;
    }
    if (triangles + mesh.numFaces > static_cast<std::int64_t>(kMaxTriangles)) {
        ShowMeshBox(node, "Facecount limit reached!, skipping object", MB_ICONWARNING);
        return false;
    }
    // A face pointing past the vertex array would give triangles that name
    // another mesh's vertices (or none), and vertex normals would read past
    // the model's vertices.
    if (!VertexIndicesValid(mesh)) {
        ShowMeshBox(node, "Found invalid vertex index!, skipping object", MB_ICONWARNING);
        return false;
    }
    return true;
}

// p * m, row vector times matrix, the translation added last: the host
// library's product, term for term in its order (so the same bits), worked
// out in line: called, its two products per vertex, each result read back
// from memory, took some 7% of a large export.
Point3 Transformed(const Point3& p, const Matrix3& m) {
    const Point3 x = m.GetRow(0), y = m.GetRow(1), z = m.GetRow(2), t = m.GetRow(3);
    return Point3(p.x * x.x + p.y * y.x + p.z * z.x + t.x, p.x * x.y + p.y * y.y + p.z * z.y + t.y,
                  p.x * x.z + p.y * y.z + p.z * z.z + t.z);
}

// Object space to the host's world (Z up) by the node, then to the file's
// Y-up frame: two products one after the other, not one combined matrix,
// which fixes how every position is rounded. With bones, each vertex gets an
// empty bone-name slot, and with vertex weights an empty influences slot.
void AppendVertices(ExportModel& model, const Mesh& mesh, const Matrix3& nodeToWorld, const ExportOptions& options,
                    const Matrix3& axisConversion) {
    const bool withBoneNames = options.exportBones;
    const bool withInfluences = options.exportBones && options.exportVertexWeights;
    for (int k = 0; k < mesh.numVerts; ++k) {
        const Point3 position = Transformed(Transformed(mesh.verts[k], nodeToWorld), axisConversion);
        // Records are filled where they stay: a copy of a record assembled
        // field by field elsewhere stalls on reading back the fresh fields.
        ExportVertex& vertex = model.vertices.emplace_back();
        vertex.position[0] = position.x;
        vertex.position[1] = position.y;
        vertex.position[2] = position.z;
        if (withBoneNames)
            model.vertexBoneNames.push_back(VertexBoneName());
        if (withInfluences)
            model.vertexInfluences.emplace_back();
    }
}

// One triangle per face, its corners in the given order (reversed for a
// mirroring node), naming vertices from firstVertex on and the group about
// to be appended.
void AppendTriangles(ExportModel& model, const Mesh& mesh, INode* node, std::size_t firstVertex,
                     const int (&order)[3]) {
    const std::uint8_t groupIndex = static_cast<std::uint8_t>(model.groups.size() & 0xffu);
    // Texture faces are only there while there are texture vertices; a mesh
    // lacking either gets s = t = 0 on every corner.
    const bool hasTextureVertices = mesh.numTVerts > 0 && mesh.tvFace;
    for (int f = 0; f < mesh.numFaces; ++f) {
        const Face& face = mesh.faces[f];
        ExportTriangle& triangle = model.triangles.emplace_back();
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
}

// The node's group: its name, its triangles from firstTriangle on, and the
// material index found before anything was appended.
void AppendGroup(ExportModel& model, INode* node, std::size_t firstTriangle, int numFaces, std::uint8_t materialIndex) {
    ExportGroup group;
    group.materialIndex = materialIndex;
    CopyName(group.name, node->GetName());
    group.triangleIndices.resize(static_cast<std::size_t>(numFaces > 0 ? numFaces : 0));
    for (std::size_t j = 0; j < group.triangleIndices.size(); ++j)
        group.triangleIndices[j] = static_cast<std::uint16_t>(firstTriangle + j);
    group.numTriangles = static_cast<std::uint16_t>(group.triangleIndices.size());
    model.groups.push_back(std::move(group));
}

// Both searches always run; a node with both modifiers is bound through
// Skin alone.
void BindMesh(ExportModel& model, INode* node, std::size_t firstBoneName) {
    Modifier* physique = FindPhysiqueModifier(node);
    Modifier* skin = FindSkinModifier(node);
    if (skin)
        BindSkin(model, node, skin, static_cast<int>(firstBoneName));
    else if (physique)
        BindPhysique(model, node, physique, static_cast<int>(firstBoneName));
}

} // namespace

// The object is the node's world-state object at time 0. It is converted at
// the start of the animation range but placed by the node transform at time
// 0, without the node's object offset. The converted object stays the
// host's: the host interface keeps ownership of any object it makes for a
// conversion, so nothing here frees it.
//
// A mesh is taken whole or not at all: the limits and the vertex indices are
// checked before anything is appended.
void AddMesh(ExportModel& model, Object* object, INode* node, const ExportOptions& options,
             const Matrix3& axisConversion) {
    Object* converted = object->ConvertToType(model.animStart, triObjectClassID);
    if (!converted) {
        ShowMeshBox(node, "Could not get triangle mesh!, skipping object", MB_ICONWARNING);
        return;
    }
    // A conversion to triObjectClassID gives a triangle object.
    const Mesh& mesh = static_cast<TriObject*>(converted)->GetMesh();
    if (!FitsModel(model, mesh, node))
        return;

    const std::size_t firstVertex = model.vertices.size();
    const std::size_t firstTriangle = model.triangles.size();
    const std::size_t firstBoneName = model.vertexBoneNames.size();
    const std::uint8_t materialIndex = MaterialIndex(model, node->GetMtl(), options);

    // The model never holds more than the limits, so reserving them once
    // means the lists are never copied as they grow; capacity that is never
    // written costs address space only.
    ReserveCountLimit(model.vertices, kMaxVertices);
    ReserveCountLimit(model.triangles, kMaxTriangles);
    if (options.exportBones)
        ReserveCountLimit(model.vertexBoneNames, kMaxVertices);
    if (options.exportBones && options.exportVertexWeights)
        ReserveCountLimit(model.vertexInfluences, kMaxVertices);

    const Matrix3 nodeToWorld = node->GetNodeTM(0);
    AppendVertices(model, mesh, nodeToWorld, options, axisConversion);
    // A mirroring transform reverses every face's winding; reading the
    // corners in reverse order (texture corners with them) keeps the faces
    // and their normals pointing outward.
    static const int corners[3] = {0, 1, 2};
    static const int reversed[3] = {0, 2, 1};
    AppendTriangles(model, mesh, node, firstVertex, Mirrors(nodeToWorld) ? reversed : corners);
    AppendGroup(model, node, firstTriangle, mesh.numFaces, materialIndex);

    if (options.exportBones)
        BindMesh(model, node, firstBoneName);
}
