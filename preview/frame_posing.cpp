/*
 * Turns a pose at one time into flat float arrays ready for drawing. FindJoints does not depend on
 * time, so its answer can serve each PoseFrame call on the same scene. PoseFrame gets every node's
 * world transform, then walks the nodes, posing their meshes and collecting joint points and the
 * lines between them. For a mesh, BlendSkin sums the weighted vertices and PoseMesh divides by the
 * total weight or falls back to the node's transform.
 */
#include "preview/frame_posing.h"

#include <cmath>
#include <cstddef>

namespace {

// The weighted sums of one mesh's vertices under their joints.
struct Blend {
    std::vector<Vec3d> positions;
    std::vector<Vec3d> normals;
    // The sum of the weights used per vertex; 0 tells PoseMesh that no bone moves it.
    std::vector<double> total;
};

// Leaves out the translation, since a normal is a direction and not a place.
Vec3d Turn(const Affine& a, const Vec3d& v) {
    return {a.m[0][0] * v[0] + a.m[0][1] * v[1] + a.m[0][2] * v[2],
            a.m[1][0] * v[0] + a.m[1][1] * v[1] + a.m[1][2] * v[2],
            a.m[2][0] * v[0] + a.m[2][1] * v[1] + a.m[2][2] * v[2]};
}

Vec3d AsVec3d(const SourceVec3& v) { return {v[0], v[1], v[2]}; }

// Weights that are not numbers, not positive, past the mesh's vertices or
// on a bone naming no node move nothing.
Blend BlendSkin(const ImportedMesh& mesh, const std::vector<Affine>& world) {
    const std::size_t count = mesh.positions.size();
    Blend blend{std::vector<Vec3d>(count, Vec3d{0, 0, 0}), std::vector<Vec3d>(count, Vec3d{0, 0, 0}),
                std::vector<double>(count, 0)};
    for (const ImportedSkinBone& bone : mesh.skin) {
        if (bone.node < 0 || static_cast<std::size_t>(bone.node) >= world.size())
            continue;
        // The right-hand matrix acts first: from the mesh into the bone's space at binding, then
        // to where the bone's node is now.
        const Affine meshToWorld = world[static_cast<std::size_t>(bone.node)] * AffineFromRows(bone.meshToBone.data());
        for (const ImportedVertexWeight& w : bone.weights) {
            // Written as a negation so that NaN, which fails every comparison, is skipped as well.
            if (!(w.weight > 0) || !std::isfinite(w.weight) || w.vertex >= count)
                continue;
            const Vec3d p = Apply(meshToWorld, AsVec3d(mesh.positions[w.vertex]));
            const Vec3d n =
                w.vertex < mesh.normals.size() ? Turn(meshToWorld, AsVec3d(mesh.normals[w.vertex])) : Vec3d{0, 0, 0};
            for (int c = 0; c < 3; ++c) {
                blend.positions[w.vertex][c] += w.weight * p[c];
                blend.normals[w.vertex][c] += w.weight * n[c];
            }
            blend.total[w.vertex] += w.weight;
        }
    }
    return blend;
}

void PutUnit(const Vec3d& v, float* out) {
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int c = 0; c < 3; ++c)
        out[c] = length > 0 ? static_cast<float>(v[c] / length) : 0.0f;
}

// Each vertex's normal as the sum of its triangles' area-weighted normals.
void NormalsFromTriangles(const ImportedMesh& mesh, PosedMesh& posed) {
    std::vector<Vec3d> sums(mesh.positions.size(), Vec3d{0, 0, 0});
    const std::vector<float>& p = posed.positions;
    for (const SourceTriangle& t : mesh.triangles) {
        Vec3d e[2];
        for (int k = 0; k < 2; ++k) {
            for (int c = 0; c < 3; ++c)
                e[k][c] = double(p[3 * t[k + 1] + c]) - p[3 * t[0] + c];
        }
        // The cross product of the two edges from the first corner. Its length is twice the
        // triangle's area, so plain adding weights by area. Edges (1, 0, 0) and (0, 1, 0) give (0,
        // 0, 1): the corners' order decides the side.
        const Vec3d n{e[0][1] * e[1][2] - e[0][2] * e[1][1], e[0][2] * e[1][0] - e[0][0] * e[1][2],
                      e[0][0] * e[1][1] - e[0][1] * e[1][0]};
        for (std::uint32_t v : t) {
            for (int c = 0; c < 3; ++c)
                sums[v][c] += n[c];
        }
    }
    posed.normals.resize(3 * sums.size());
    // A vertex in no triangle, or whose sums cancel out, gets a zero normal.
    for (std::size_t v = 0; v < sums.size(); ++v)
        PutUnit(sums[v], &posed.normals[3 * v]);
}

PosedMesh PoseMesh(const ImportedScene& scene, std::uint32_t meshIndex, const Affine& nodeToWorld,
                   const std::vector<Affine>& world) {
    const ImportedMesh& mesh = scene.meshes[meshIndex];
    const Blend blend = BlendSkin(mesh, world);
    PosedMesh posed;
    posed.mesh = meshIndex;
    const std::size_t count = mesh.positions.size();
    posed.positions.resize(3 * count);
    // With any other number of normals, all of them are made anew from the triangles.
    const bool hasNormals = mesh.normals.size() == count;
    if (hasNormals)
        posed.normals.resize(3 * count);
    for (std::size_t v = 0; v < count; ++v) {
        const double total = blend.total[v];
        Vec3d p = Apply(nodeToWorld, AsVec3d(mesh.positions[v]));
        // Dividing by the total makes up for weights that do not add up to 1: 0.6 at x = 1 and 0.3
        // at x = 4 sum to 1.8, and 1.8 / 0.9 = 2. The node's own transform plays no part for such
        // a vertex.
        if (total > 0) {
            for (int c = 0; c < 3; ++c)
                p[c] = blend.positions[v][c] / total;
        }
        for (int c = 0; c < 3; ++c)
            posed.positions[3 * v + c] = static_cast<float>(p[c]);
        if (hasNormals)
            PutUnit(total > 0 ? blend.normals[v] : Turn(nodeToWorld, AsVec3d(mesh.normals[v])), &posed.normals[3 * v]);
    }
    // Comes after the loop because it reads the posed positions of whole triangles.
    if (!hasNormals)
        NormalsFromTriangles(mesh, posed);
    return posed;
}

void Append(std::vector<float>& to, const Vec3d& p) {
    for (int c = 0; c < 3; ++c)
        to.push_back(static_cast<float>(p[c]));
}

} // namespace

std::vector<std::int32_t> FindJoints(const ImportedScene& scene) {
    std::vector<bool> joint(scene.nodes.size(), false);
    const auto mark = [&](std::int32_t node) {
        if (node >= 0 && static_cast<std::size_t>(node) < joint.size())
            joint[static_cast<std::size_t>(node)] = true;
    };
    for (const ImportedMesh& mesh : scene.meshes) {
        for (const ImportedSkinBone& bone : mesh.skin)
            mark(bone.node);
    }
    for (const ImportedClip& clip : scene.clips) {
        for (const ImportedChannel& channel : clip.channels)
            mark(channel.node);
    }
    // Parents come before their children, so each node's answer is ready
    // when its children ask.
    std::vector<std::int32_t> above(scene.nodes.size(), -1);
    std::vector<std::int32_t> joints(scene.nodes.size(), -2);
    for (std::size_t n = 0; n < scene.nodes.size(); ++n) {
        const std::int32_t parent = scene.nodes[n].parent;
        const std::int32_t parentAbove = parent >= 0 ? above[static_cast<std::size_t>(parent)] : -1;
        const bool parentIsJoint = parent >= 0 && joint[static_cast<std::size_t>(parent)];
        // Nodes that are no joints hand on the joint above them. In a chain 0, 1, 2 where 1 is no
        // joint, above[1] is 0, so node 2 also finds 0, and joints is {-1, -2, 0}.
        const std::int32_t nearest = parentIsJoint ? parent : parentAbove;
        above[n] = nearest;
        if (joint[n])
            joints[n] = nearest;
    }
    return joints;
}

PosedFrame PoseFrame(const SourcePose& pose, const std::vector<std::int32_t>& joints, int clip, double seconds) {
    const ImportedScene& scene = pose.Scene();
    const std::vector<Affine> world = pose.World(clip, seconds);
    PosedFrame frame;
    for (std::size_t n = 0; n < scene.nodes.size(); ++n) {
        // A mesh named by several nodes is posed once for each of them.
        for (std::uint32_t m : scene.nodes[n].meshes) {
            if (m < scene.meshes.size())
                frame.meshes.push_back(PoseMesh(scene, m, world[n], world));
        }
        if (joints[n] == -2)
            continue;
        Append(frame.joints, world[n].Translation());
        // A joint with none above it gets a point but no line. Otherwise the line runs straight
        // from the nearest joint above, past any nodes between.
        if (joints[n] >= 0) {
            Append(frame.bones, world[static_cast<std::size_t>(joints[n])].Translation());
            Append(frame.bones, world[n].Translation());
        }
    }
    return frame;
}
