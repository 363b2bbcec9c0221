/*
 * Reads a written file back through Assimp and holds the result against two things: the file's own
 * group count and the model it was exported from. ReadWithAssimp copies the scene into an
 * AssimpView, AssimpAccepts sets that view beside a count taken from the raw bytes, and
 * AssimpReadsModel starts from AssimpAccepts before it compares groups, then materials, then
 * joints. The first difference ends a check and becomes its failure message. No state is kept
 * between calls, so each public reader opens the file anew.
 */
#include "support/assimp_oracle.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/scene.h>

#include "model/export_model.h"

namespace {

// The root's path is its bare name, without a leading slash; each deeper node appends "/" and its
// own name. HasEdge relies on this form.
void CollectNodes(const aiNode* node, const std::string& prefix, std::vector<std::string>& paths) {
    const std::string path = prefix.empty() ? node->mName.C_Str() : prefix + "/" + node->mName.C_Str();
    paths.push_back(path);
    for (unsigned i = 0; i < node->mNumChildren; ++i)
        CollectNodes(node->mChildren[i], path, paths);
}

// The group count, read straight from the file's layout; -1 when the file
// is too short to hold one.
int GroupCount(const std::string& path) {
    // A file that cannot be opened leaves bytes empty, so the first read below already gives -1.
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Low byte first. The result is a long so that -1 for a read past the end stays apart from the
    // largest count, 65535.
    auto u16 = [&](std::size_t at) -> long {
        return at + 2 <= bytes.size() ? long(bytes[at]) | long(bytes[at + 1]) << 8 : -1;
    };
    // The vertex count sits at byte 14, and each later count is found by stepping over the records
    // before it. With 3 vertices the triangle count is at 14 + 2 + 45 = 61; with 1 triangle the
    // group count is at 61 + 2 + 70 = 133.
    std::size_t at = 14;
    long vertices = u16(at);
    if (vertices < 0)
        return -1;
    at += 2 + 15 * std::size_t(vertices);
    long triangles = u16(at);
    if (triangles < 0)
        return -1;
    at += 2 + 70 * std::size_t(triangles);
    return int(u16(at));
}

} // namespace

bool AssimpView::HasEdge(const std::string& parent, const std::string& child) const {
    // The leading slash makes the parent match as a whole name: "/arm/hand" is not found at the
    // end of "root/forearm/hand". It also means the parent must itself have a node above it in the
    // path.
    const std::string edge = "/" + parent + "/" + child;
    for (const std::string& path : nodePaths) {
        if (path.size() >= edge.size() && path.compare(path.size() - edge.size(), edge.size(), edge) == 0)
            return true;
    }
    return false;
}

AssimpView ReadWithAssimp(const std::string& path) {
    AssimpView view;
    // The importer owns the scene and frees it on return, so everything the view keeps is copied
    // out as strings and numbers.
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(path, 0);
    if (!scene) {
        view.error = importer.GetErrorString();
        return view;
    }
    view.opened = true;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        const aiMesh* source = scene->mMeshes[m];
        AssimpMesh mesh;
        mesh.name = source->mName.C_Str();
        mesh.triangles = source->mNumFaces;
        mesh.materialIndex = source->mMaterialIndex;
        // Positions are taken through the face indices, which puts them in corner order whatever
        // order the mesh stores its vertices in. Bone weights below keep the mesh's vertex index
        // instead; the two numberings agree as long as every corner has its own vertex.
        for (unsigned f = 0; f < source->mNumFaces; ++f) {
            const aiFace& face = source->mFaces[f];
            for (unsigned c = 0; c < face.mNumIndices; ++c) {
                const aiVector3D& p = source->mVertices[face.mIndices[c]];
                mesh.positions.push_back({p.x, p.y, p.z});
            }
        }
        for (unsigned b = 0; b < source->mNumBones; ++b) {
            const aiBone* bone = source->mBones[b];
            AssimpBone entry;
            entry.name = bone->mName.C_Str();
            for (unsigned w = 0; w < bone->mNumWeights; ++w)
                entry.weights.emplace_back(bone->mWeights[w].mVertexId, bone->mWeights[w].mWeight);
            mesh.bones.push_back(entry);
        }
        view.meshes.push_back(mesh);
    }
    for (unsigned m = 0; m < scene->mNumMaterials; ++m) {
        const aiMaterial* source = scene->mMaterials[m];
        AssimpMaterial material;
        aiString name;
        // A property the material lacks leaves the field at its default: an empty name or texture,
        // a black diffuse.
        if (source->Get(AI_MATKEY_NAME, name) == AI_SUCCESS)
            material.name = name.C_Str();
        aiColor3D diffuse;
        if (source->Get(AI_MATKEY_COLOR_DIFFUSE, diffuse) == AI_SUCCESS)
            material.diffuse = {diffuse.r, diffuse.g, diffuse.b};
        aiString texture;
        if (source->GetTexture(aiTextureType_DIFFUSE, 0, &texture) == AI_SUCCESS)
            material.texture = texture.C_Str();
        view.materials.push_back(material);
    }
    if (scene->mRootNode)
        CollectNodes(scene->mRootNode, "", view.nodePaths);
    for (unsigned a = 0; a < scene->mNumAnimations; ++a) {
        const aiAnimation* animation = scene->mAnimations[a];
        for (unsigned c = 0; c < animation->mNumChannels; ++c) {
            const aiNodeAnim* channel = animation->mChannels[c];
            view.channels.push_back(
                AssimpChannel{channel->mNodeName.C_Str(), channel->mNumRotationKeys, channel->mNumPositionKeys});
        }
    }
    return view;
}

::testing::AssertionResult AssimpAccepts(const std::string& path, AssimpView* view) {
    AssimpView read = ReadWithAssimp(path);
    const int groups = GroupCount(path);
    // Filled before any verdict, so the caller can look at what was read even when the result is a
    // failure.
    if (view)
        *view = read;
    if (groups == 0) {
        if (read.opened)
            return ::testing::AssertionFailure() << path << ": Assimp opened a file without groups";
        // The match is on Assimp's own message text, so a refusal for some other fault in the file
        // does not pass as the expected one.
        if (read.error.find("Didn't get any group records") == std::string::npos)
            return ::testing::AssertionFailure() << path << ": refused for another reason: " << read.error;
        return ::testing::AssertionSuccess();
    }
    if (!read.opened)
        return ::testing::AssertionFailure() << path << ": Assimp refused it: " << read.error;
    // A group count of -1, from a file too short to hold one, also ends here when Assimp opened
    // the file: as a size_t it is a huge number that no mesh count equals.
    if (read.meshes.size() != std::size_t(groups))
        return ::testing::AssertionFailure()
               << path << ": " << groups << " groups but " << read.meshes.size() << " meshes";
    return ::testing::AssertionSuccess();
}

namespace {

// A name that fills all 32 bytes has no terminating zero, so the search is bounded by the field
// and the whole field is taken when none is found.
std::string NameOf(const char (&field)[32]) {
    const void* end = std::memchr(field, 0, sizeof field);
    return std::string(field, end ? static_cast<const char*>(end) : field + sizeof field);
}

// Gives text such as "hip: 0 1 2; leg: 3; " for the failure message.
std::string Describe(const std::map<std::string, std::vector<unsigned>>& bones) {
    std::ostringstream out;
    for (const auto& bone : bones) {
        out << bone.first << ":";
        for (unsigned corner : bone.second)
            out << " " << corner;
        out << "; ";
    }
    return out.str();
}

} // namespace

::testing::AssertionResult AssimpReadsModel(const std::string& path, const ExportModel& model) {
    AssimpView view;
    ::testing::AssertionResult accepted = AssimpAccepts(path, &view);
    // A model without groups has no scene to compare, since its refusal was the success.
    if (!accepted || model.groups.empty())
        return accepted;
    const std::string where = path + ": ";

    // Meshes and groups are paired by index, not by name.
    for (std::size_t g = 0; g < model.groups.size(); ++g) {
        const ExportGroup& group = model.groups[g];
        const AssimpMesh& mesh = view.meshes[g];
        if (mesh.triangles != group.numTriangles)
            return ::testing::AssertionFailure()
                   << where << "mesh " << g << " has " << mesh.triangles << " triangles, group " << NameOf(group.name)
                   << " " << group.numTriangles;
        std::vector<std::array<float, 3>> positions;
        std::map<std::string, std::vector<unsigned>> bones;
        // Counts from 0 within each group and advances for unbound corners too, to stay in step
        // with the mesh's vertex indices: the last corner of a group's second triangle is 5.
        unsigned corner = 0;
        for (std::uint16_t t : group.triangleIndices) {
            for (int c = 0; c < 3; ++c) {
                const ExportVertex& vertex = model.vertices[model.triangles[t].vertexIndices[c]];
                positions.push_back({vertex.position[0], vertex.position[1], vertex.position[2]});
                // A boneId of 255 means no joint, so the corner must be absent from every bone
                // that Assimp reports.
                if (vertex.boneId != 255)
                    bones[NameOf(model.joints[vertex.boneId].name)].push_back(corner);
                ++corner;
            }
        }
        // Exact float comparison, without a tolerance: the coordinates have to come back
        // unchanged.
        if (mesh.positions != positions)
            return ::testing::AssertionFailure() << where << "mesh " << g << " has other corner positions";
        // Keyed by name like the expected map, so joints sharing a name merge on both sides. The
        // corner lists are compared in order, and the expected ones ascend.
        std::map<std::string, std::vector<unsigned>> read;
        for (const AssimpBone& bone : mesh.bones) {
            for (const auto& weight : bone.weights) {
                if (weight.second != 1.0f)
                    return ::testing::AssertionFailure()
                           << where << "mesh " << g << " bone " << bone.name << " weight " << weight.second;
                read[bone.name].push_back(weight.first);
            }
        }
        if (read != bones)
            return ::testing::AssertionFailure()
                   << where << "mesh " << g << " bones " << Describe(read) << "expected " << Describe(bones);
    }

    // A model without materials is still expected to show one in the scene.
    const std::size_t materials = model.materials.empty() ? 1 : model.materials.size();
    if (view.materials.size() != materials)
        return ::testing::AssertionFailure() << where << view.materials.size() << " materials, expected " << materials;

    for (const ExportJoint& joint : model.joints) {
        const std::string name = NameOf(joint.name);
        // A joint with an empty parent name must hang directly under the importer's joint root
        // node.
        const std::string parent = joint.parentName[0] ? NameOf(joint.parentName) : "<MS3DJointRoot>";
        if (!view.HasEdge(parent, name))
            return ::testing::AssertionFailure() << where << "no node " << name << " under " << parent;
        const AssimpChannel* channel = nullptr;
        for (const AssimpChannel& c : view.channels) {
            if (c.node == name)
                channel = &c;
        }
        const bool animated = joint.numKeyFramesRot + joint.numKeyFramesTrans > 0;
        if (!animated) {
            if (channel)
                return ::testing::AssertionFailure() << where << "joint " << name << " without keys is animated";
            continue;
        }
        if (!channel)
            return ::testing::AssertionFailure() << where << "joint " << name << " has no channel";
        // A count is compared only when the model has keys of that kind. A joint with 3 rotation
        // keys and no position keys must show 3 rotation keys, while the position key the importer
        // adds is let through.
        if ((joint.numKeyFramesRot && channel->rotationKeys != joint.numKeyFramesRot) ||
            (joint.numKeyFramesTrans && channel->positionKeys != joint.numKeyFramesTrans))
            return ::testing::AssertionFailure() << where << "joint " << name << " has " << channel->rotationKeys
                                                 << " rotation and " << channel->positionKeys << " position keys";
    }
    return ::testing::AssertionSuccess();
}
