// assimp's scene into the plain records of imported_scene.h, in one pass:
// nodes, meshes and materials here, skins and clips in animation_reading.cpp,
// embedded textures in embedded_textures.cpp. Nothing outside those three
// files includes assimp or reads its scene.
#include "import/reading/assimp_reading.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <assimp/DefaultLogger.hpp>
#include <assimp/Importer.hpp>
#include <assimp/LogStream.hpp>
#include <assimp/config.h>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include "import/reading/animation_reading.h"
#include "import/reading/confined_files.h"
#include "import/reading/embedded_textures.h"
#include "import/reading/pivot_folding.h"

namespace {

// assimp reports the faces it drops and other repairs through its logger;
// those warnings go to the user with ours.
// Each distinct warning is kept once.
class WarningCollector : public Assimp::LogStream {
public:
    explicit WarningCollector(std::vector<std::string>& sink) : sink(sink) {}
    void write(const char* message) override {
        std::string line(message);
        // "Warn,  T0: text\n": keep the text.
        const std::size_t text = line.find(": ");
        if (text != std::string::npos)
            line.erase(0, text + 2);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        if (seen.insert(line).second)
            sink.push_back("assimp: " + line);
    }

private:
    std::vector<std::string>& sink;
    std::set<std::string> seen;
};

// Attaches a WarningCollector to assimp's global logger while it lives.
class AssimpWarnings {
public:
    explicit AssimpWarnings(std::vector<std::string>& sink) {
        Assimp::DefaultLogger::create(nullptr, Assimp::Logger::NORMAL, 0);
        // The logger owns and deletes its streams.
        Assimp::DefaultLogger::get()->attachStream(new WarningCollector(sink), Assimp::Logger::Warn);
    }
    ~AssimpWarnings() { Assimp::DefaultLogger::kill(); }
    AssimpWarnings(const AssimpWarnings&) = delete;
    AssimpWarnings& operator=(const AssimpWarnings&) = delete;
};

SourceMatrix ToSourceMatrix(const aiMatrix4x4& a) {
    SourceMatrix s;
    const float rows[3][4] = {{a.a1, a.a2, a.a3, a.a4}, {a.b1, a.b2, a.b3, a.b4}, {a.c1, a.c2, a.c3, a.c4}};
    std::memcpy(s.m, rows, sizeof rows);
    return s;
}

SourceVec3 ToVec3(const aiColor3D& c) { return {c.r, c.g, c.b}; }
SourceVec3 ToVec3(const aiVector3D& v) { return {v.x, v.y, v.z}; }

std::string FileStem(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

// Each node's parent, as the children lists give it, except where a node's
// own parent pointer names another node of the tree: Half-Life's reader lists
// a whole skeleton as children of one node while each bone's parent pointer,
// and its transform, name the bone it hangs from. The pointer wins unless it
// would hang the node below itself.
struct NodeParents {
    std::unordered_map<const aiNode*, const aiNode*> parent;
    std::unordered_map<const aiNode*, std::vector<const aiNode*>> adopted; // by parent, in the order met
};

NodeParents FindParents(const aiNode* root) {
    NodeParents found;
    std::vector<const aiNode*> order;
    std::vector<std::pair<const aiNode*, const aiNode*>> stack = {{root, nullptr}};
    while (!stack.empty()) {
        const auto [node, parent] = stack.back();
        stack.pop_back();
        if (!node || found.parent.count(node))
            continue;
        found.parent[node] = parent;
        order.push_back(node);
        for (unsigned i = node->mNumChildren; i-- > 0;)
            stack.push_back({node->mChildren[i], node});
    }
    for (const aiNode* node : order) {
        const aiNode* said = node->mParent;
        if (!said || said == found.parent[node] || !found.parent.count(said))
            continue;
        bool below = false;
        for (const aiNode* up = said; up && !below; up = found.parent[up])
            below = up == node;
        if (below)
            continue;
        found.parent[node] = said;
        found.adopted[said].push_back(node);
    }
    return found;
}

// Nodes depth first, parents before children. A node met twice (a hierarchy
// that loops or shares a subtree) is taken once, so the walk always ends.
void CollectNodes(const aiNode* node, std::int32_t parent, const NodeParents& parents,
                  const std::set<std::string>& camerasAndLights, std::unordered_set<const aiNode*>& visited,
                  ImportedScene& scene) {
    if (!node || !visited.insert(node).second)
        return;
    ImportedNode imported;
    imported.name = node->mName.C_Str();
    imported.parent = parent;
    imported.nodeToParent = ToSourceMatrix(node->mTransformation);
    for (unsigned i = 0; i < node->mNumMeshes; ++i) {
        if (node->mMeshes[i] < scene.meshes.size())
            imported.meshes.push_back(node->mMeshes[i]);
    }
    imported.cameraOrLight = camerasAndLights.count(imported.name) > 0;
    const auto index = static_cast<std::int32_t>(scene.nodes.size());
    scene.nodes.push_back(std::move(imported));
    for (unsigned i = 0; i < node->mNumChildren; ++i) {
        const auto child = parents.parent.find(node->mChildren[i]);
        if (child == parents.parent.end() || child->second == node)
            CollectNodes(node->mChildren[i], index, parents, camerasAndLights, visited, scene);
    }
    const auto adopted = parents.adopted.find(node);
    if (adopted != parents.adopted.end())
        for (const aiNode* child : adopted->second)
            CollectNodes(child, index, parents, camerasAndLights, visited, scene);
}

// Triangles only: points and lines are counted into *dropped, and so are
// faces naming a vertex the mesh does not have.
ImportedMesh ReadMesh(const aiMesh& source, unsigned numMaterials, unsigned* droppedPrimitives,
                      unsigned* droppedFaces) {
    ImportedMesh mesh;
    mesh.name = source.mName.C_Str();
    mesh.material = source.mMaterialIndex < numMaterials ? source.mMaterialIndex : 0;
    const unsigned n = source.mNumVertices;
    mesh.positions.reserve(n);
    for (unsigned v = 0; v < n; ++v)
        mesh.positions.push_back(ToVec3(source.mVertices[v]));
    if (source.mNormals) {
        mesh.normals.reserve(n);
        for (unsigned v = 0; v < n; ++v)
            mesh.normals.push_back(ToVec3(source.mNormals[v]));
    }
    if (source.mTextureCoords[0]) {
        mesh.uvs.reserve(n);
        for (unsigned v = 0; v < n; ++v)
            mesh.uvs.push_back({source.mTextureCoords[0][v].x, source.mTextureCoords[0][v].y});
    }
    mesh.triangles.reserve(source.mNumFaces);
    for (unsigned f = 0; f < source.mNumFaces; ++f) {
        const aiFace& face = source.mFaces[f];
        if (face.mNumIndices != 3) {
            ++*droppedPrimitives;
            continue;
        }
        const SourceTriangle triangle{face.mIndices[0], face.mIndices[1], face.mIndices[2]};
        if (triangle[0] >= n || triangle[1] >= n || triangle[2] >= n) {
            ++*droppedFaces;
            continue;
        }
        mesh.triangles.push_back(triangle);
    }
    for (unsigned b = 0; b < source.mNumBones; ++b)
        mesh.bones.push_back(source.mBones[b]->mName.C_Str());
    return mesh;
}

// The diffuse texture's path, else glTF's base colour texture; empty for none.
std::string DiffuseTexture(const aiMaterial& material) {
    aiString path;
    if (material.GetTextureCount(aiTextureType_DIFFUSE) > 0 &&
        material.GetTexture(aiTextureType_DIFFUSE, 0, &path) == AI_SUCCESS)
        return path.C_Str();
    if (material.GetTextureCount(aiTextureType_BASE_COLOR) > 0 &&
        material.GetTexture(aiTextureType_BASE_COLOR, 0, &path) == AI_SUCCESS)
        return path.C_Str();
    return {};
}

ImportedMaterial ReadMaterial(const aiMaterial& source, const aiScene& scene, const std::string& stem,
                              std::vector<std::int32_t>& textureSlots, ImportedScene& imported) {
    ImportedMaterial material;
    aiString name;
    if (source.Get(AI_MATKEY_NAME, name) == AI_SUCCESS)
        material.name = name.C_Str();
    aiColor3D colour;
    if (source.Get(AI_MATKEY_COLOR_AMBIENT, colour) == AI_SUCCESS)
        material.ambient = ToVec3(colour);
    if (source.Get(AI_MATKEY_COLOR_DIFFUSE, colour) == AI_SUCCESS)
        material.diffuse = ToVec3(colour);
    if (source.Get(AI_MATKEY_COLOR_SPECULAR, colour) == AI_SUCCESS)
        material.specular = ToVec3(colour);
    float value = 0;
    if (source.Get(AI_MATKEY_OPACITY, value) == AI_SUCCESS)
        material.opacity = value;
    if (source.Get(AI_MATKEY_SHININESS, value) == AI_SUCCESS)
        material.shininess = value;

    material.texture = DiffuseTexture(source);
    if (material.texture.empty())
        return material;
    const auto embedded = scene.GetEmbeddedTextureAndIndex(material.texture.c_str());
    if (!embedded.first)
        return material;
    // Each embedded texture is written once, however many materials use it.
    const auto slot = static_cast<std::size_t>(embedded.second);
    if (textureSlots[slot] < 0) {
        textureSlots[slot] = static_cast<std::int32_t>(imported.embeddedTextures.size());
        imported.embeddedTextures.push_back(ExtractEmbeddedTexture(*embedded.first, stem, embedded.second));
    }
    material.embeddedTexture = textureSlots[slot];
    material.texture = imported.embeddedTextures[static_cast<std::size_t>(material.embeddedTexture)].fileName;
    return material;
}

bool CanOpen(const std::string& path, std::string* error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        *error = std::strerror(errno);
        return false;
    }
    if (file.peek() == std::ifstream::traits_type::eof()) {
        *error = "the file is empty";
        return false;
    }
    return true;
}

} // namespace

bool ReadSceneFile(const std::string& path, ImportedScene& scene, std::string* error) {
    if (!CanOpen(path, error))
        return false;

    AssimpWarnings warnings(scene.warnings);
    Assimp::Importer importer;
    // Every file assimp opens goes through it: nothing outside the input's
    // folder is read. The importer owns and deletes it.
    ConfinedFiles* files = new ConfinedFiles(path, scene.warnings);
    importer.SetIOHandler(files);
    // FBX pivots stay helper nodes (assimp's default), which
    // FoldPivotHelpers folds into their nodes once the channels are read.
    // No validation step: it costs a pass over every array, and the reading
    // below checks every index it follows.
    const aiScene* source = importer.ReadFile(path, aiProcess_Triangulate);
    if (!source || !source->mRootNode) {
        *error = importer.GetErrorString();
        if (error->empty())
            // assimp gives no reason when a file it reads holds nothing it
            // keeps (only a camera, say), as when it is no scene file at all.
            *error = "the file holds no mesh and no bone assimp can read; nothing to convert";
        // What assimp lacked may be a file refused: say which.
        scene.warnings = files->Refusals();
        return false;
    }

    const std::string stem = FileStem(path);
    std::vector<std::int32_t> textureSlots(source->mNumTextures, -1);
    for (unsigned m = 0; m < source->mNumMaterials; ++m)
        scene.materials.push_back(ReadMaterial(*source->mMaterials[m], *source, stem, textureSlots, scene));
    if (scene.materials.empty())
        scene.materials.push_back(ImportedMaterial{});

    unsigned droppedPrimitives = 0;
    unsigned droppedFaces = 0;
    for (unsigned m = 0; m < source->mNumMeshes; ++m) {
        scene.meshes.push_back(ReadMesh(*source->mMeshes[m], static_cast<unsigned>(scene.materials.size()),
                                        &droppedPrimitives, &droppedFaces));
    }
    if (droppedPrimitives > 0)
        scene.warnings.push_back(std::to_string(droppedPrimitives) + " points and lines left out");
    if (droppedFaces > 0)
        scene.warnings.push_back(std::to_string(droppedFaces) + " faces with vertex indices out of range left out");

    std::set<std::string> camerasAndLights;
    for (unsigned i = 0; i < source->mNumCameras; ++i)
        camerasAndLights.insert(source->mCameras[i]->mName.C_Str());
    for (unsigned i = 0; i < source->mNumLights; ++i)
        camerasAndLights.insert(source->mLights[i]->mName.C_Str());
    std::unordered_set<const aiNode*> visited;
    CollectNodes(source->mRootNode, -1, FindParents(source->mRootNode), camerasAndLights, visited, scene);

    for (unsigned a = 0; a < source->mNumAnimations; ++a) {
        const aiAnimation& animation = *source->mAnimations[a];
        const double ticksPerSecond = TicksPerSecond(animation);
        // A clip without keys can come with a negative length (assimp's
        // reading of a still .ms3d does): it lasts no time.
        const double seconds = animation.mDuration / ticksPerSecond;
        scene.clips.push_back(ImportedClip{
            animation.mName.C_Str(), std::isfinite(seconds) && seconds > 0 ? seconds : 0, {}, ticksPerSecond});
    }
    ReadSkinsAndChannels(*source, scene);
    FoldPivotHelpers(scene);
    return true;
}
