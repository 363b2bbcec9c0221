/*
 * Rebuilds an imported scene in the host and returns a summary of what was placed. One pass over
 * the source nodes composes each node's world transform from its parent's and adds mesh nodes or a
 * dummy for it. Source meshes are converted on first use and cached, so nodes sharing a mesh also
 * share its conversion and its warning. The summary's meshes, materials and warnings fill up
 * during that pass; bones are gathered on the side and copied in at the end.
 */
#include "import/host_scene.h"

#include <algorithm>
#include <memory>

#include "import/frame_change.h"
#include "import/host_materials.h"
#include "import/host_mesh.h"
#include "import/node_names.h"

namespace {

// The file's material indices are signed bytes.
const std::size_t kMaxFileMaterials = 128;

std::string Quoted(const std::string& name) { return "'" + name + "'"; }

class SceneBuilder {
public:
    SceneBuilder(const ImportedScene& source, MemScene& scene)
        : source(source), scene(scene), materials(source, scene), hostMeshes(source.meshes.size()),
          meshChecked(source.meshes.size(), false) {}

    HostSceneSummary Build() {
        std::vector<SourceMatrix> nodeToWorld(source.nodes.size());
        std::vector<MemNode*> hostNode(source.nodes.size(), nullptr);
        for (std::size_t i = 0; i < source.nodes.size(); ++i) {
            const ImportedNode& node = source.nodes[i];
            // A parent counts only when it comes earlier in the list, because its world transform
            // and host node must already be filled in. Node 3 naming parent 5, or a negative
            // parent, is treated as a root.
            const bool hasParent = node.parent >= 0 && static_cast<std::size_t>(node.parent) < i;
            const std::size_t parent = hasParent ? static_cast<std::size_t>(node.parent) : 0;
            nodeToWorld[i] = hasParent ? Compose(nodeToWorld[parent], node.nodeToParent) : node.nodeToParent;
            MemNode* hostParent = hasParent ? hostNode[parent] : nullptr;
            // The world transform is already stored at this point, so children of a skipped node
            // still compose through it and keep their place.
            if (node.cameraOrLight) {
                // Its children hang from its nearest kept ancestor.
                hostNode[i] = hostParent;
                continue;
            }
            hostNode[i] = AddNode(node, nodeToWorld[i], hostParent);
        }
        for (const std::string& bone : bones)
            summary.bones.push_back(bone);
        if (summary.materials.size() > kMaxFileMaterials)
            summary.warnings.push_back(std::to_string(summary.materials.size()) +
                                       " distinct materials; the file holds 128 properly, later ones read wrong");
        // The summary is moved out, so a builder is good for one Build.
        return std::move(summary);
    }

private:
    // Places one source node and returns the host node its children hang from. The first usable
    // mesh goes under parent and later ones under that first, all with the same world transform:
    // meshes 2, 5, 7 with 5 empty give 2 under parent and 7 under 2. When no mesh is placed, a
    // dummy keeps the node in the hierarchy, at the identity if its transform is not finite.
    MemNode* AddNode(const ImportedNode& node, const SourceMatrix& nodeToWorld, MemNode* parent) {
        const bool finite = IsFinite(nodeToWorld);
        const Matrix3 hostNodeTM = finite ? SourceToHostNodeTM(nodeToWorld) : Matrix3(TRUE);
        MemNode* own = nullptr;
        for (std::uint32_t m : node.meshes) {
            const Mesh* mesh = m < source.meshes.size() ? Convertible(m) : nullptr;
            if (!mesh)
                continue;
            // Bones are noted before the transform is checked, so they are listed even if this
            // placement is then left out.
            NoteBones(source.meshes[m]);
            if (!finite) {
                summary.warnings.push_back("node " + Quoted(node.name) + " has a transform that is not finite; mesh " +
                                           Quoted(source.meshes[m].name) + " left out");
                continue;
            }
            MemNode& host = scene.AddNode(names.Take(node.name, "Node"), own ? own : parent);
            const std::uint32_t material = source.meshes[m].material;
            host.SetObject(scene.MakeMeshObject(*mesh)).SetMaterial(materials.For(material)).SetNodeTM(hostNodeTM);
            summary.meshes.push_back(HostMeshNode{host.GetName(), mesh->numVerts, mesh->numFaces, material});
            NoteMaterial(material);
            if (!own)
                own = &host;
        }
        if (own)
            return own;
        MemNode& dummy = scene.AddNode(names.Take(node.name, "Node"), parent);
        dummy.SetObject(scene.MakeDummy()).SetNodeTM(hostNodeTM);
        return &dummy;
    }

    // The host mesh of source mesh m, made once however many nodes use it;
    // null when the mesh is left out.
    const Mesh* Convertible(std::uint32_t m) {
        // The flag is separate from the pointer because null is also the lasting answer for a mesh
        // left out; without it, the non-finite warning would repeat for each use. A mesh without
        // triangles gives null with no warning. m must be a valid mesh index, which AddNode checks
        // first.
        if (!meshChecked[m]) {
            meshChecked[m] = true;
            const ImportedMesh& mesh = source.meshes[m];
            const std::string nonFinite = NonFiniteParts(mesh);
            if (!nonFinite.empty())
                summary.warnings.push_back("mesh " + Quoted(mesh.name) + " left out: its " + nonFinite +
                                           " are not finite");
            else if (!mesh.triangles.empty())
                hostMeshes[m] = std::make_unique<Mesh>(MakeHostMesh(mesh));
        }
        return hostMeshes[m].get();
    }

    // Lists source indices but compares host materials: if source materials 0 and 3 are identical
    // and 0 was noted first, 3 adds nothing. The size of the list is therefore the number of
    // distinct host materials in use.
    void NoteMaterial(std::uint32_t material) {
        const MemStdMat* host = materials.For(material);
        for (std::uint32_t seen : summary.materials) {
            if (materials.For(seen) == host)
                return;
        }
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
    HostMaterials materials;
    NodeNames names;
    std::vector<std::unique_ptr<Mesh>> hostMeshes;
    std::vector<bool> meshChecked;
    std::vector<std::string> bones;
    HostSceneSummary summary;
};

} // namespace

HostSceneSummary BuildHostScene(const ImportedScene& source, MemScene& scene) {
    return SceneBuilder(source, scene).Build();
}
