// The source of a conversion as assimp reads it, posed at a time of a clip:
// the oracle the converter's animated files are checked against. It shares
// no code with the converter.
//
// Channels are evaluated as assimp's viewer plays them (positions and scales
// linear, rotations by aiQuaternion::Interpolate, ticks per second 0 taken
// as 25), held at the first and last keys outside them. Skinned vertices are
// posed by linear blend skinning with the bones' world transforms times
// their offset matrices; weights that are NaN, negative or name no node are
// left out and the rest normalised; a vertex left without weights stays
// where its node puts it. Normals go with the blended transforms' inverse
// transposes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <assimp/types.h> // aiMatrix4x4 and aiVector3D with their operations

struct aiScene;
namespace Assimp {
class Importer;
}

struct SourceVertex {
    aiVector3D position;
    aiVector3D normal;       // unit; zero when the mesh has no normals
    std::string bone;        // the strongest bone's name, "" for none
    bool fullyBound = false; // one bone with all the weight
};

class SourceAnimation {
public:
    // Reads as assimp's viewer does: triangulated, FBX pivots kept as
    // helper nodes, whose channels turn them. With foldPivots, assimp folds
    // the pivots into their nodes instead: the truth for a node with only a
    // pre-rotation, which assimp 5.2's viewer turns twice.
    explicit SourceAnimation(const std::string& path, bool foldPivots = false);
    ~SourceAnimation();

    bool Loaded() const { return scene != nullptr; }
    unsigned Clips() const;
    std::string ClipName(unsigned clip) const;
    double ClipSeconds(unsigned clip) const;
    // Every key time of the clip's channels, in seconds, ascending, unique.
    std::vector<double> KeySeconds(unsigned clip) const;

    // The named node's world transform at seconds into the clip (clip -1:
    // every node as it stands without animation). False when no node has
    // that name.
    bool NodeWorld(const std::string& name, int clip, double seconds, aiMatrix4x4* world) const;
    // The largest extent of the model's box at rest: the tolerances' scale.
    double ModelSize() const;

    // Every vertex of every mesh on every node, posed at seconds into the
    // clip, node by node in depth-first order.
    std::vector<SourceVertex> Vertices(int clip, double seconds) const;

    // The bind pose: a node's world transform where the first skin naming it
    // (meshes met depth first) binds it, the skin's bind space (BindSpace)
    // times the bone's offset inverted; a node no skin names under its
    // parent's bind by its own transform. False when no node has that name.
    bool NodeBindWorld(const std::string& name, aiMatrix4x4* world) const;
    // Every vertex as Vertices gives them, at the bind pose: skinned ones
    // placed by their skin's bind space.
    std::vector<SourceVertex> BindVertices() const;

private:
    // Where a mesh's skin binds: its node's world without animation, but
    // where the scene without animation already stands in the bind pose
    // (every bone's world times its offset one transform, as in DirectX
    // files, which skin as if the mesh's node were not there), that
    // transform: what the source's viewer shows at rest.
    aiMatrix4x4 BindSpace(const struct aiNode* meshNode, const struct aiMesh& mesh) const;
    std::vector<SourceVertex> Posed(int clip, double seconds, bool atBind) const;
    aiMatrix4x4 Local(const struct aiNode* node, int clip, double seconds) const;
    aiMatrix4x4 World(const struct aiNode* node, int clip, double seconds) const;

    std::unique_ptr<Assimp::Importer> importer;
    const aiScene* scene = nullptr;
};

// The transform with its axes made unit length (the file's joints carry no
// scale).
aiMatrix4x4 WithoutScale(const aiMatrix4x4& m);
