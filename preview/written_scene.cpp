/*
 * Reads an MS3D file's bytes back into an ImportedScene. ReadWrittenScene decodes them and then
 * fills the scene in an order the steps depend on: root node and materials, joints as nodes,
 * groups as skinned meshes, and last the joints' keys as one clip. AddJoints yields two arrays
 * indexed by joint, its node and its rest transform, through which AddMeshes binds vertices;
 * AddClip needs the first to aim its channels.
 */
#include "preview/written_scene.h"

#include <cmath>
#include <cstring>
#include <map>

#include "import/posing/source_transform.h"
#include "import/reading/ms3d_file.h"

namespace {

const std::uint8_t kNoJoint = 255;
const std::uint8_t kNoMaterial = 255;

// Turning by the product turns by b first, then by a, so the order of the arguments matters
// wherever this is used.
Quatd Multiply(const Quatd& a, const Quatd& b) {
    return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

// About X, then Y, then Z; angles copied out of a packed record.
Quatd EulerXYZ(const void* packed) {
    float angles[3];
    std::memcpy(angles, packed, sizeof angles);
    const auto about = [](double angle, int axis) {
        Quatd q{std::cos(angle / 2), 0, 0, 0};
        (axis == 0 ? q.x : axis == 1 ? q.y : q.z) = std::sin(angle / 2);
        return q;
    };
    return Multiply(about(angles[2], 2), Multiply(about(angles[1], 1), about(angles[0], 0)));
}

// The joint's rest transform relative to its parent: the rotation, with the position in the fourth
// column, so a point is turned first and then moved.
Affine RestOf(const ExportJointHeader& joint) {
    Affine local = RotationMatrix(EulerXYZ(joint.rotation));
    float position[3];
    std::memcpy(position, joint.position, sizeof position);
    for (int r = 0; r < 3; ++r)
        local.m[r][3] = position[r];
    return local;
}

void ToRows(const Affine& a, float (&m)[3][4]) { AffineToRows(a, &m[0][0]); }

// Node index per joint; parents before children. A joint whose parent names
// no joint, itself, or a joint of a loop hangs under the root.
std::vector<std::int32_t> AddJoints(const Ms3dContents& file, ImportedScene& scene, std::vector<Affine>* restWorld) {
    const std::size_t n = file.joints.size();
    std::map<std::string, std::size_t> byName;
    for (std::size_t j = 0; j < n; ++j)
        byName.emplace(FieldString(file.joints[j].header.name), j); // the first of a name
    // -1 stays for a joint that names no other joint of the file as its parent; such a joint goes
    // under node 0, the root.
    std::vector<std::int32_t> parent(n, -1);
    for (std::size_t j = 0; j < n; ++j) {
        const auto found = byName.find(FieldString(file.joints[j].header.parentName));
        if (found != byName.end() && found->second != j)
            parent[j] = static_cast<std::int32_t>(found->second);
    }
    std::vector<std::int32_t> node(n, -1);
    restWorld->assign(n, Affine{});
    // State 1 is what ends the walk up a loop of parents; without it the walk would never stop.
    std::vector<int> state(n, 0); // 0 not placed, 1 on the way, 2 placed
    for (std::size_t start = 0; start < n; ++start) {
        // Up the chain to the first placed ancestor, then down again.
        std::vector<std::size_t> chain;
        // If joints 0 and 1 name each other, the walk from 0 collects 0, 1 and stops on meeting 0
        // again. Placed in reverse, 1 finds its parent still unplaced and goes under the root, and
        // 0 then goes under 1, so a loop is cut at one joint only.
        for (std::int32_t j = static_cast<std::int32_t>(start); j >= 0 && state[static_cast<std::size_t>(j)] == 0;
             j = parent[static_cast<std::size_t>(j)]) {
            state[static_cast<std::size_t>(j)] = 1;
            chain.push_back(static_cast<std::size_t>(j));
        }
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            const std::size_t j = *it;
            const std::int32_t p = parent[j];
            const bool placedParent = p >= 0 && state[static_cast<std::size_t>(p)] == 2;
            ImportedNode joint;
            joint.name = FieldString(file.joints[j].header.name);
            joint.parent = placedParent ? node[static_cast<std::size_t>(p)] : 0;
            const Affine local = RestOf(file.joints[j].header);
            ToRows(local, joint.nodeToParent.m);
            (*restWorld)[j] = placedParent ? (*restWorld)[static_cast<std::size_t>(p)] * local : local;
            node[j] = static_cast<std::int32_t>(scene.nodes.size());
            scene.nodes.push_back(joint);
            state[j] = 2;
        }
    }
    return node;
}

ImportedMaterial MaterialOf(const ExportMaterial& m) {
    ImportedMaterial material;
    material.name = FieldString(m.name);
    for (std::size_t c = 0; c < 3; ++c) {
        material.ambient[c] = m.ambient[c];
        material.diffuse[c] = m.diffuse[c];
        material.specular[c] = m.specular[c];
    }
    material.opacity = m.transparency;
    material.shininess = m.shininess;
    material.texture = FieldString(m.texture);
    return material;
}

// The joints weighing on a vertex and their weights in parts of 255.
std::vector<std::pair<std::size_t, int>> VertexJoints(const Ms3dContents& file, std::size_t v) {
    const std::size_t joints = file.joints.size();
    std::vector<std::pair<std::size_t, int>> found;
    const std::uint8_t own = file.vertices[v].boneId;
    // A vertex without a weight record follows its own joint in full, or nothing when that joint
    // is absent or out of range.
    if (v >= file.vertexWeights.size()) {
        if (own != kNoJoint && own < joints)
            found.emplace_back(own, 255);
        return found;
    }
    const ExportVertexWeights& w = file.vertexWeights[v];
    // The vertex's own joint comes first, paired with the first weight; the record's three joints
    // take the second, the third and the remainder.
    const int ids[4] = {own == kNoJoint ? -1 : own, w.boneIds[0], w.boneIds[1], w.boneIds[2]};
    // Three weights are stored and the fourth is what is missing from 255: 100, 100, 0 leaves 55
    // for the last joint. If they add up to more than 255 the remainder is negative, and the parts
    // > 0 test below drops it.
    const int given = w.weights[0] + w.weights[1] + w.weights[2];
    // No weights at all: the vertex's own joint takes it whole.
    const int parts[4] = {given == 0 ? 255 : w.weights[0], w.weights[1], w.weights[2], given == 0 ? 0 : 255 - given};
    // The share of a joint that does not exist is dropped and the others are not scaled up, so the
    // parts may add up to less than 255.
    for (int k = 0; k < 4; ++k) {
        if (ids[k] >= 0 && static_cast<std::size_t>(ids[k]) < joints && parts[k] > 0)
            found.emplace_back(static_cast<std::size_t>(ids[k]), parts[k]);
    }
    return found;
}

bool AddMeshes(const Ms3dContents& file, const std::vector<std::int32_t>& jointNode,
               const std::vector<Affine>& restWorld, ImportedScene& scene, std::string* error) {
    // One default material serves all groups without a valid one. It is appended on first need,
    // behind the file's own, so their indices do not shift.
    std::int32_t fallbackMaterial = -1;
    for (std::size_t g = 0; g < file.groups.size(); ++g) {
        const ExportGroup& group = file.groups[g];
        ImportedMesh mesh;
        mesh.name = FieldString(group.name);
        // Checked against the file's materials, not the scene's, which may already hold the
        // default one. The index carries over unchanged because ReadWrittenScene added the
        // materials in file order.
        if (group.materialIndex != kNoMaterial && group.materialIndex < file.materials.size()) {
            mesh.material = group.materialIndex;
        } else {
            if (fallbackMaterial < 0) {
                fallbackMaterial = static_cast<std::int32_t>(scene.materials.size());
                scene.materials.push_back(ImportedMaterial{});
            }
            mesh.material = static_cast<std::uint32_t>(fallbackMaterial);
        }
        // Keyed by joint, so the mesh's bones come out in joint order, and only joints that weigh
        // on this group appear.
        std::map<std::size_t, ImportedSkinBone> bones;
        for (std::uint16_t t : group.triangleIndices) {
            // Indices come from the file, so they are checked before use. On failure the scene
            // keeps whatever was added up to then.
            if (t >= file.triangles.size()) {
                *error = "group " + std::to_string(g) + " names triangle " + std::to_string(t) + " of " +
                         std::to_string(file.triangles.size());
                return false;
            }
            const ExportTriangle& triangle = file.triangles[t];
            SourceTriangle corners;
            for (std::size_t k = 0; k < 3; ++k) {
                const std::size_t v = triangle.vertexIndices[k];
                if (v >= file.vertices.size()) {
                    *error = "triangle " + std::to_string(t) + " names vertex " + std::to_string(v) + " of " +
                             std::to_string(file.vertices.size());
                    return false;
                }
                // Every corner becomes a vertex of its own, as normals and texture coordinates
                // belong to the triangle's corner and not to the shared vertex. Two triangles
                // sharing an edge give 6 vertices, not 4.
                const std::uint32_t corner = static_cast<std::uint32_t>(mesh.positions.size());
                corners[k] = corner;
                // Field by field: the records are packed.
                const ExportVertex& vertex = file.vertices[v];
                mesh.positions.push_back({vertex.position[0], vertex.position[1], vertex.position[2]});
                mesh.normals.push_back(
                    {triangle.vertexNormals[k][0], triangle.vertexNormals[k][1], triangle.vertexNormals[k][2]});
                // The vertical coordinate is turned over: t = 0.25 becomes 0.75.
                mesh.uvs.push_back({triangle.s[k], 1.0f - triangle.t[k]});
                for (const auto& joint : VertexJoints(file, v))
                    bones[joint.first].weights.push_back({corner, static_cast<float>(joint.second) / 255.0f});
            }
            mesh.triangles.push_back(corners);
        }
        for (auto& bone : bones) {
            ImportedSkinBone& skin = bone.second;
            skin.name = scene.nodes[static_cast<std::size_t>(jointNode[bone.first])].name;
            skin.node = jointNode[bone.first];
            // Vertices are stored in the rest pose, so the inverse of the joint's rest transform
            // takes them into its own frame; in the rest pose the two cancel and the mesh stays as
            // stored.
            AffineToRows(Inverse(restWorld[bone.first]), skin.meshToBone.data());
            mesh.bones.push_back(skin.name);
            mesh.skin.push_back(std::move(skin));
        }
        // Meshes hang on the root, node 0; the joints move them through the skin alone.
        scene.nodes[0].meshes.push_back(static_cast<std::uint32_t>(scene.meshes.size()));
        scene.meshes.push_back(std::move(mesh));
    }
    return true;
}

void AddClip(const Ms3dContents& file, const std::vector<std::int32_t>& jointNode, ImportedScene& scene) {
    if (file.joints.empty())
        return;
    ImportedClip clip;
    // A rate that is zero, negative, infinite or not a number is replaced by 25, which also keeps
    // the division below sound. At 30 frames a second, 60 frames last 2 seconds.
    clip.ticksPerSecond = file.frameRate > 0 && std::isfinite(file.frameRate) ? file.frameRate : 25.0;
    const double seconds = file.totalFrames / clip.ticksPerSecond;
    clip.durationSeconds = seconds > 0 ? seconds : 0;
    for (std::size_t j = 0; j < file.joints.size(); ++j) {
        const Ms3dJoint& joint = file.joints[j];
        if (joint.rotationKeys.empty() && joint.positionKeys.empty())
            continue;
        ImportedChannel channel;
        channel.node = jointNode[j];
        const Quatd rest = EulerXYZ(joint.header.rotation);
        for (const JointKey& key : joint.rotationKeys) {
            // A key's rotation is relative to the rest pose: it acts first, then the rest
            // rotation. A key of zero angles therefore gives the rest rotation itself.
            const Quatd q = Normalized(Multiply(rest, EulerXYZ(key.value)));
            channel.rotations.push_back(
                {key.time,
                 {static_cast<float>(q.w), static_cast<float>(q.x), static_cast<float>(q.y), static_cast<float>(q.z)}});
        }
        for (const JointKey& key : joint.positionKeys) {
            ImportedVectorKey position{key.time, {}};
            float rest[3], moved[3];
            std::memcpy(rest, joint.header.position, sizeof rest);
            std::memcpy(moved, key.value, sizeof moved);
            // Positions are offsets from the rest too, added along the parent's axes: rest (0, 10,
            // 0) with key (0, 2, 0) gives (0, 12, 0).
            for (std::size_t c = 0; c < 3; ++c)
                position.value[c] = rest[c] + moved[c];
            channel.positions.push_back(position);
        }
        clip.channels.push_back(std::move(channel));
    }
    scene.clips.push_back(std::move(clip));
}

} // namespace

bool IsMs3dFile(const std::vector<std::uint8_t>& bytes) {
    // The size is tested first, so that the comparison never reads past the end of a short buffer.
    return bytes.size() >= 10 && std::memcmp(bytes.data(), "MS3D000000", 10) == 0;
}

// Expects an empty scene: node 0 is taken to be the root, and the file's material indices are used
// as the scene's. On false the scene may be partly filled and error says why.
bool ReadWrittenScene(const std::vector<std::uint8_t>& bytes, ImportedScene& scene, std::string* error) {
    error->clear();
    const Ms3dContents file = DecodeMs3d(bytes, error);
    if (!error->empty())
        return false;
    scene.nodes.push_back(ImportedNode{});
    scene.nodes[0].name = "root";
    for (const ExportMaterial& material : file.materials)
        scene.materials.push_back(MaterialOf(material));
    std::vector<Affine> restWorld;
    // Must follow the root, which parentless joints refer to as node 0, and precede the meshes,
    // which look up their bones' nodes.
    const std::vector<std::int32_t> jointNode = AddJoints(file, scene, &restWorld);
    if (!AddMeshes(file, jointNode, restWorld, scene, error))
        return false;
    AddClip(file, jointNode, scene);
    return true;
}
