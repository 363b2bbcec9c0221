// The in-memory MilkShape 3D model of one export: the records and lists that
// the stages fill, one after the other, and the writer reads. The model owns
// every record it holds; host objects are only referred to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/interface.h"
#include "model/export_joint.h"
#include "model/export_records.h"

// Bone collection's indices of what it appended, which only ever grow: the
// joints by the cell of their world position, so that the first joint
// within the merge distance of a bone is found among its neighbours, and
// the first redirect of each node. Each is up to date with the first
// ...Indexed entries of its list.
struct BoneIndex {
    std::unordered_multimap<std::uint64_t, std::size_t> jointsByCell;
    std::vector<std::size_t> jointsWithoutCell; // too far out for a cell, or not finite
    std::size_t jointsIndexed = 0;
    std::unordered_map<INode*, INode*> firstRedirect; // removed node to its first target
    std::size_t redirectsIndexed = 0;
};

class ExportModel {
public:
    std::vector<ExportVertex> vertices;    // file order
    std::vector<ExportTriangle> triangles; // file order
    std::vector<ExportJoint> joints;       // file order once the skeleton is assembled
    std::vector<ExportGroup> groups;       // one per converted mesh
    std::vector<Mtl*> materials;           // host materials in order of first use; not owned
    // The file's material records, made from materials before the file is
    // written (the default record when there is none).
    std::vector<ExportMaterial> materialRecords;
    Interface* hostInterface = nullptr; // not owned
    float frameRate = 24.0f;            // frames per second
    float currentTime = 0.0f;
    std::int32_t totalFrames = 30;
    std::int32_t ticksPerFrame = 0;
    TimeValue animStart = TIME_NegInfinity;      // ticks
    TimeValue animEnd = TIME_NegInfinity;        // ticks
    std::vector<VertexBoneName> vertexBoneNames; // parallel to vertices while bones are exported
    std::vector<BoneRedirect> boneRedirects;
    // While vertex weights are exported: each vertex's further bones, parallel
    // to vertices, as entries of influenceBoneNames (a Skin binding makes one
    // for each bone its modifier names, a Physique binding one for each bone
    // a vertex follows).
    std::vector<VertexInfluences> vertexInfluences;
    std::vector<VertexBoneName> influenceBoneNames;
    // Skin bindings' entries of influenceBoneNames by the modifier's bone
    // index, as the latest binding with each index made them: meshes
    // skinned to one skeleton mostly list its bones in one order, and a
    // bone of the same name reuses its entry.
    std::vector<std::uint32_t> skinEntryOfBone;
    // Physique bindings' entries of influenceBoneNames by bone node (whose
    // name is the entry's).
    std::unordered_map<INode*, std::uint32_t> physiqueEntryOfNode;
    // The scene's comments (the host's summary file property), "" for none.
    std::string comment;
    // With vertex weights, the file's extension after the joints: the
    // comment, then one record per vertex.
    std::optional<std::vector<ExportVertexWeights>> vertexWeights;
    // Mesh conversion's index of materials (which only ever grows): the
    // position of each material's first listing, up to date with the first
    // materialsIndexed entries.
    std::unordered_map<Mtl*, std::size_t> firstListing;
    std::size_t materialsIndexed = 0;
    BoneIndex boneIndex;

    // Reads the host's time settings and the scene's comments.
    explicit ExportModel(Interface* ip);
    ExportModel(const ExportModel&) = delete;
    ExportModel& operator=(const ExportModel&) = delete;
};
