#include "import/hosting/host_scene.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <unordered_set>

#include "import/hosting/frame_change.h"
#include "import/hosting/host_materials.h"
#include "import/hosting/host_mesh.h"
#include "import/hosting/node_names.h"
#include "import/hosting/skeleton_transfer.h"
#include "model/file_rules.h"

namespace {

std::string Quoted(const std::string& name) { return "'" + name + "'"; }

class SceneBuilder {
    // A source mesh as the host holds it: its counts, and the mesh itself
    // unless only counts are kept.
    struct HostMeshOf {
        int vertices = 0; // after welding
        int triangles = 0;
        std::unique_ptr<Mesh> mesh;
    };

public:
    SceneBuilder(const ImportedScene& source, MemScene& scene, const SkeletonPlan* skeleton, HostMeshes kept)
        : source(source), scene(scene), skeleton(skeleton), countsOnly(kept == HostMeshes::CountedOnly),
          materials(source, scene), hostMeshes(source.meshes.size()), meshChecked(source.meshes.size(), false) {
        if (skeleton) {
            boneNodes.assign(skeleton->bones.size(), nullptr);
            for (const PlannedMesh& planned : skeleton->meshes)
                plannedMeshes.emplace(std::make_pair(planned.node, planned.mesh), &planned);
        }
    }

    HostSceneSummary Build() {
        std::vector<SourceMatrix> nodeToWorld(source.nodes.size());
        std::vector<MemNode*> hostNode(source.nodes.size(), nullptr);
        for (std::size_t i = 0; i < source.nodes.size(); ++i) {
            const ImportedNode& node = source.nodes[i];
            const bool hasParent = node.parent >= 0 && static_cast<std::size_t>(node.parent) < i;
            const std::size_t parent = hasParent ? static_cast<std::size_t>(node.parent) : 0;
            nodeToWorld[i] = hasParent ? Compose(nodeToWorld[parent], node.nodeToParent) : node.nodeToParent;
            MemNode* hostParent = hasParent ? hostNode[parent] : nullptr;
            MemNode* bone = AddBones(i, hostParent);
            if (bone) {
                // The node's meshes hang under its bone.
                AddMeshes(i, node, nodeToWorld[i], bone);
                hostNode[i] = bone;
                continue;
            }
            if (node.cameraOrLight) {
                // Its children hang from its nearest kept ancestor.
                hostNode[i] = hostParent;
                continue;
            }
            hostNode[i] = AddNode(i, node, nodeToWorld[i], hostParent);
        }
        if (skeleton) {
            for (const PendingSkin& skin : pendingSkins)
                AddSkin(scene, *skin.node, *skin.mesh, skin.sourceVertex, boneNodes);
            for (MemNode* bone : boneNodes)
                summary.bones.push_back(bone->GetName());
        } else {
            for (const std::string& bone : bones)
                summary.bones.push_back(bone);
        }
        if (summary.materials.size() > kMaxFileMaterials)
            summary.warnings.push_back(std::to_string(summary.materials.size()) +
                                       " distinct materials; the file holds " + std::to_string(kMaxFileMaterials) +
                                       " properly, later ones read wrong");
        return std::move(summary);
    }

private:
    // The plan's bones for source node index (a translation carrier, then the
    // bone that keeps the node's name); the last of them, or null when the
    // node is no bone.
    MemNode* AddBones(std::size_t index, MemNode* parent) {
        if (!skeleton || skeleton->boneOfNode[index] < 0)
            return nullptr;
        MemNode* last = nullptr;
        const std::size_t own = static_cast<std::size_t>(skeleton->boneOfNode[index]);
        std::size_t first = own; // carriers come right before their bone
        while (first > 0 && skeleton->bones[first - 1].carrier &&
               skeleton->bones[first - 1].node == static_cast<std::int32_t>(index))
            --first;
        for (std::size_t b = first; b <= own; ++b) {
            const PlannedBone& bone = skeleton->bones[b];
            MemNode* hostParent = bone.parent >= 0 ? boneNodes[static_cast<std::size_t>(bone.parent)] : parent;
            boneNodes[b] = &AddBoneNode(scene, bone, names.Take(bone.name, "Bone"), hostParent);
            last = boneNodes[b];
        }
        return last;
    }

    // The planned pose of the node's mesh m (skinned, or bound whole to a
    // bone), or null when the skeleton leaves it alone.
    const PlannedMesh* Planned(std::size_t index, std::uint32_t m) const {
        const auto found = plannedMeshes.find(std::make_pair(static_cast<std::int32_t>(index), m));
        return found == plannedMeshes.end() ? nullptr : found->second;
    }

    MemNode* AddNode(std::size_t index, const ImportedNode& node, const SourceMatrix& nodeToWorld, MemNode* parent) {
        const Matrix3 hostNodeTM = IsFinite(nodeToWorld) ? SourceToHostNodeTM(nodeToWorld) : Matrix3(TRUE);
        if (MemNode* own = AddMeshes(index, node, nodeToWorld, parent))
            return own;
        MemNode& dummy = scene.AddNode(names.Take(node.name, "Node"), parent);
        dummy.SetObject(scene.MakeDummy()).SetNodeTM(hostNodeTM);
        return &dummy;
    }

    // The node's convertible meshes, the first under parent and the others
    // under the first; the first, or null when there is none.
    MemNode* AddMeshes(std::size_t index, const ImportedNode& node, const SourceMatrix& nodeToWorld, MemNode* parent) {
        const bool finite = IsFinite(nodeToWorld);
        const Matrix3 hostNodeTM = finite ? SourceToHostNodeTM(nodeToWorld) : Matrix3(TRUE);
        MemNode* own = nullptr;
        for (std::uint32_t m : node.meshes) {
            const HostMeshOf* mesh = m < source.meshes.size() ? Convertible(m) : nullptr;
            if (!mesh)
                continue;
            const PlannedMesh* planned = Planned(index, m);
            if (planned) {
                own = AddPosedMesh(node, *planned, own ? own : parent, own);
                continue;
            }
            NoteBones(source.meshes[m]);
            if (!finite) {
                summary.warnings.push_back("node " + Quoted(node.name) + " has a transform that is not finite; mesh " +
                                           Quoted(source.meshes[m].name) + " left out");
                continue;
            }
            // The exporter places the vertices in floats.
            if (!PlaceableInFloats(AffineFromRows(&nodeToWorld.m[0][0]), source.meshes[m].positions)) {
                summary.warnings.push_back("mesh " + Quoted(source.meshes[m].name) +
                                           " left out: its positions, placed by node " + Quoted(node.name) +
                                           ", are out of range");
                continue;
            }
            MemNode& host = scene.AddNode(names.Take(node.name, "Node"), own ? own : parent);
            const std::uint32_t material = source.meshes[m].material;
            host.SetObject(scene.MakeMeshObject(countsOnly ? Mesh() : *mesh->mesh))
                .SetMaterial(materials.For(material))
                .SetNodeTM(hostNodeTM);
            summary.meshes.push_back(HostMeshNode{host.GetName(), mesh->vertices, mesh->triangles, material});
            NoteMaterial(material);
            if (!own)
                own = &host;
        }
        return own;
    }

    // A mesh the skeleton moves: its node where the plan poses it at rest,
    // its vertices where the plan poses them (skinned), in that node's
    // space, and a Skin modifier over its bones. Returns the node's first
    // mesh node.
    MemNode* AddPosedMesh(const ImportedNode& node, const PlannedMesh& planned, MemNode* parent, MemNode* first) {
        // A node squashed flat cannot hold its vertices: they then sit in
        // the world, and the node at its origin.
        const bool placeable = std::fabs(Determinant(planned.nodeToWorld)) > 1e-12;
        const Affine nodeToWorld = placeable ? planned.nodeToWorld : Affine{};
        const Affine worldToNode = Inverse(nodeToWorld);
        ImportedMesh posed = source.meshes[planned.mesh];
        for (std::size_t v = 0; v < posed.positions.size(); ++v) {
            const Vec3d local = Apply(worldToNode, planned.worldPositions[v]);
            for (int c = 0; c < 3; ++c)
                posed.positions[v][static_cast<std::size_t>(c)] =
                    static_cast<float>(local[static_cast<std::size_t>(c)]);
        }
        SourceMatrix placement;
        AffineToRows(nodeToWorld, &placement.m[0][0]);
        // Skinned places that are not numbers (a bind matrix or a weight that
        // is not), or that the exporter cannot place in floats, would reach
        // the file.
        if (!IsFinite(placement) || !NonFiniteParts(posed).empty() ||
            !PlaceableInFloats(nodeToWorld, posed.positions)) {
            const bool finite = IsFinite(placement) && NonFiniteParts(posed).empty();
            summary.warnings.push_back("mesh " + Quoted(posed.name) + " left out: its skinned positions are " +
                                       (finite ? "out of range" : "not finite"));
            return first;
        }
        std::vector<std::uint32_t> sourceVertex;
        const Mesh mesh = countsOnly ? Mesh() : MakeHostMesh(posed, &sourceVertex);
        if (countsOnly)
            sourceVertex = FirstSourceVertices(posed);
        CountInfluences(posed, sourceVertex);
        MemNode& host = scene.AddNode(names.Take(node.name, "Node"), parent);
        const std::uint32_t material = posed.material;
        host.SetObject(scene.MakeMeshObject(mesh))
            .SetMaterial(materials.For(material))
            .SetNodeTM(SourceToHostNodeTM(placement));
        const int vertices = static_cast<int>(sourceVertex.size());
        // A skin's bones may come later in the scene than its mesh.
        if (!countsOnly)
            pendingSkins.push_back(PendingSkin{&host, &planned, std::move(sourceVertex)});
        summary.meshes.push_back(
            HostMeshNode{host.GetName(), vertices, static_cast<int>(posed.triangles.size()), material});
        NoteMaterial(material);
        return first ? first : &host;
    }

    // How many of the source's bones weigh on each host vertex of a skinned
    // mesh: as many as on its source vertex.
    void CountInfluences(const ImportedMesh& mesh, const std::vector<std::uint32_t>& sourceVertex) {
        std::vector<std::size_t> bones(mesh.positions.size(), 0);
        for (const ImportedSkinBone& bone : mesh.skin)
            for (const ImportedVertexWeight& w : bone.weights)
                if (w.vertex < bones.size() && w.weight > 0.0f)
                    ++bones[w.vertex];
        for (std::uint32_t v : sourceVertex)
            if (v < bones.size() && bones[v] > 0)
                ++summary.influences[bones[v] <= 4 ? bones[v] : 0];
    }

    // Per host vertex of the mesh as MakeHostMesh welds it, the first
    // source vertex welded into it.
    static std::vector<std::uint32_t> FirstSourceVertices(const ImportedMesh& mesh) {
        std::size_t count = 0;
        const std::vector<std::uint32_t> welded = WeldedVertices(mesh, &count);
        std::vector<std::uint32_t> first;
        first.reserve(count);
        for (std::size_t v = 0; v < welded.size(); ++v)
            if (welded[v] == first.size())
                first.push_back(static_cast<std::uint32_t>(v));
        return first;
    }

    // Source mesh m as the host holds it, made once however many nodes use
    // it; null when the mesh is left out.
    const HostMeshOf* Convertible(std::uint32_t m) {
        if (!meshChecked[m]) {
            meshChecked[m] = true;
            const ImportedMesh& mesh = source.meshes[m];
            const std::string nonFinite = NonFiniteParts(mesh);
            if (!nonFinite.empty()) {
                summary.warnings.push_back("mesh " + Quoted(mesh.name) + " left out: its " + nonFinite +
                                           " are not finite");
            } else if (!mesh.triangles.empty()) {
                auto& made = hostMeshes[m] = std::make_unique<HostMeshOf>();
                made->triangles = static_cast<int>(mesh.triangles.size());
                if (countsOnly) {
                    std::size_t vertices = 0;
                    WeldedVertices(mesh, &vertices);
                    made->vertices = static_cast<int>(vertices);
                } else {
                    made->mesh = std::make_unique<Mesh>(MakeHostMesh(mesh));
                    made->vertices = made->mesh->numVerts;
                    made->triangles = made->mesh->numFaces;
                }
            }
        }
        return hostMeshes[m].get();
    }

    void NoteMaterial(std::uint32_t material) {
        if (notedMaterials.insert(materials.For(material)).second)
            summary.materials.push_back(material);
    }

    void NoteBones(const ImportedMesh& mesh) {
        for (const std::string& bone : mesh.bones) {
            if (std::find(bones.begin(), bones.end(), bone) == bones.end())
                bones.push_back(bone);
        }
    }

    const ImportedScene& source;
    MemScene& scene;
    const SkeletonPlan* skeleton;    // null: no skeleton
    bool countsOnly;                 // the mesh nodes get no geometry and no skins
    std::vector<MemNode*> boneNodes; // per plan bone
    // The skeleton's first planned mesh of each (node, mesh); none without a skeleton.
    std::map<std::pair<std::int32_t, std::uint32_t>, const PlannedMesh*> plannedMeshes;
    struct PendingSkin {
        MemNode* node;
        const PlannedMesh* mesh;
        std::vector<std::uint32_t> sourceVertex; // per host vertex
    };
    std::vector<PendingSkin> pendingSkins;
    HostMaterials materials;
    std::unordered_set<const MemStdMat*> notedMaterials; // the host materials of summary.materials
    NodeNames names;
    std::vector<std::unique_ptr<HostMeshOf>> hostMeshes;
    std::vector<bool> meshChecked;
    std::vector<std::string> bones;
    HostSceneSummary summary;
};

} // namespace

HostSceneSummary BuildHostScene(const ImportedScene& source, MemScene& scene, const SkeletonPlan* skeleton,
                                int framesPerSecond, HostMeshes kept) {
    if (skeleton)
        SetTimeline(scene, *skeleton, framesPerSecond);
    return SceneBuilder(source, scene, skeleton, kept).Build();
}
