// Blended skins through the converter, end to end: the written file's
// vertices, skinned by its joints and the weights of its extension, against
// the source's own linear blend skinning (assimp's reading of the source) at
// every key time of the clip. The file's weights are read twice: strictly by
// the tests' own reader (Debian's assimp 5.2.5 misreads the extension, see
// README) and by Irrlicht 1.8, which also skins the file itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include "support/irrlicht_oracle.h"
#include "support/ms3d_file_reader.h"
#include "support/ms3d_joint_pose.h"
#include "support/program_run.h"
#include "support/source_animation.h"
#include "support/test_support.h"
#include "tools/export_command.h"
#include "support/vertex_grid.h"

namespace {

const std::string kModels = MS3D_MODELS_DIR;
const std::string kTestData = MS3D_TEST_DATA_DIR;

// A vertex's joints and weights as the format publishes them: each byte over
// 255, weights[0] for the vertex's own boneId, [1] and [2] for boneIds[0]
// and [1], what is left of 255 for boneIds[2]; ids of -1 (or 255 for boneId)
// name nothing, and a vertex given nothing else weighs wholly on boneId.
std::vector<std::pair<int, double>> PublishedWeights(const Ms3dFile& file, std::size_t v) {
    const FileVertexWeights& record = file.extension.vertexWeights[v];
    const int own = file.vertices[v].boneId == 255 ? -1 : file.vertices[v].boneId;
    const int ids[4] = {own, record.boneIds[0], record.boneIds[1], record.boneIds[2]};
    const int left = 255 - record.weights[0] - record.weights[1] - record.weights[2];
    const int parts[4] = {record.weights[0], record.weights[1], record.weights[2], left};
    std::vector<std::pair<int, double>> weights;
    for (int k = 0; k < 4; ++k)
        if (ids[k] >= 0 && parts[k] > 0)
            weights.push_back({ids[k], parts[k] / 255.0});
    if (weights.empty() && own >= 0)
        weights.push_back({own, 1.0});
    return weights;
}

// The largest and the mean distance over every vertex and time, as shares
// of the model's diagonal.
struct Deviation {
    double largest = 0, sum = 0;
    std::size_t count = 0;
    void Add(double distance) {
        largest = std::max(largest, distance);
        sum += distance;
        ++count;
    }
    double Mean() const { return count ? sum / static_cast<double>(count) : 0; }
};

struct SkinnedCase {
    const char* file; // in the shared models, or with ours in tests/data
    const char* clip; // --clip, or "" for the first
    bool ours = false;
    bool rigid = false;      // no skin: every vertex follows one joint, and the file holds no weights
    bool foldPivots = false; // the oracle reads with assimp's own pivot folding
};

std::ostream& operator<<(std::ostream& os, const SkinnedCase& c) { return os << c.file << " " << c.clip; }

class BlendedSkin : public ::testing::TestWithParam<SkinnedCase> {
protected:
    TempDir dir;
};

// The source vertex a written vertex stands for at a time: the nearest of
// those found at its rest place.
double Nearest(const std::vector<std::size_t>& candidates, const std::vector<SourceVertex>& posed,
               const Eigen::Vector3d& p) {
    double nearest = 1e300;
    for (std::size_t s : candidates)
        nearest = std::min(nearest, (p - Vec(posed[s].position)).norm());
    return nearest;
}

TEST_P(BlendedSkin, FollowsTheSourcesSkinningAtEveryKey) {
    const std::string input = (GetParam().ours ? kTestData : kModels) + "/" + GetParam().file;
    const std::string output = dir / "out.ms3d";
    std::vector<std::string> args = {"--all", input, output};
    if (GetParam().clip[0])
        args.insert(args.begin(), {"--clip", GetParam().clip});
    const ProgramRun run = RunProgram(args);
    ASSERT_EQ(run.status, kExitWritten) << run.err;
    const Ms3dFile file = ReadMs3dFile(output);
    ASSERT_TRUE(file.read) << file.error;
    ASSERT_TRUE(file.hasExtension || GetParam().rigid);
    if (!GetParam().rigid) {
        ASSERT_EQ(file.extension.vertexWeights.size(), file.vertices.size());
        EXPECT_EQ(file.extension.modelComment.rfind("Source: ", 0), 0u) << file.extension.modelComment;
    }
    const auto weightsOf = [&](std::size_t v) {
        return GetParam().rigid ? std::vector<std::pair<int, double>>{{file.vertices[v].boneId, 1.0}}
                                : PublishedWeights(file, v);
    };

    const SourceAnimation source(input, GetParam().foldPivots);
    ASSERT_TRUE(source.Loaded());
    int clip = 0;
    for (unsigned c = 0; c < source.Clips(); ++c)
        if (source.ClipName(c) == GetParam().clip)
            clip = static_cast<int>(c);
    const std::vector<SourceVertex> atBind = source.BindVertices();
    Eigen::AlignedBox3d box;
    for (const SourceVertex& v : atBind)
        box.extend(Vec(v.position));
    const double diagonal = box.diagonal().norm();
    const double tolerance = 1e-4 * diagonal;
    const VertexGrid grid(atBind, tolerance);

    // Each written vertex, and each one Irrlicht holds, stands for the
    // source's vertices at its rest place.
    std::vector<std::vector<std::size_t>> standsFor(file.vertices.size());
    for (std::size_t v = 0; v < file.vertices.size(); ++v) {
        standsFor[v] = grid.Near(atBind, Vec(file.vertices[v].position), tolerance);
        ASSERT_FALSE(standsFor[v].empty()) << "vertex " << v << " rests on no source vertex";
    }
    const IrrlichtView irrlicht = ReadWithIrrlicht(output);
    ASSERT_TRUE(irrlicht.read);
    std::vector<std::vector<std::size_t>> irrlichtStandsFor;
    for (const IrrlichtVertex& vertex : irrlicht.vertices)
        irrlichtStandsFor.push_back(grid.Near(atBind, Vec(vertex.position), 1e-3 * diagonal));

    // The file's key times and the source's (its clip starts at 0).
    std::vector<double> times = FileKeySeconds(file);
    ASSERT_GT(times.size(), 1u);
    for (double t : source.KeySeconds(static_cast<unsigned>(clip)))
        if (t <= source.ClipSeconds(static_cast<unsigned>(clip)))
            times.push_back(t);
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    const std::vector<std::vector<std::array<float, 3>>> irrlichtPoses = PoseWithIrrlicht(output, times);
    ASSERT_EQ(irrlichtPoses.size(), times.size());
    const std::vector<Eigen::Affine3d> rest = JointRestWorlds(file);
    Deviation ours, irr;
    for (std::size_t k = 0; k < times.size(); ++k) {
        const std::vector<SourceVertex> posed =
            source.Vertices(clip, std::min(times[k], source.ClipSeconds(static_cast<unsigned>(clip))));
        for (KeyConvention convention : {KeyConvention::RestThenKey, KeyConvention::PositionAdded}) {
            const std::vector<Eigen::Affine3d> joints = JointWorlds(file, times[k], convention);
            for (std::size_t v = 0; v < file.vertices.size(); ++v) {
                Eigen::Vector3d p = Eigen::Vector3d::Zero();
                for (const auto& w : weightsOf(v))
                    p += w.second * (joints[w.first] * (rest[w.first].inverse() * Vec(file.vertices[v].position)));
                ours.Add(Nearest(standsFor[v], posed, p) / diagonal);
            }
        }
        // Irrlicht plays a key of time t at frame t * fps - 1 and puts a copy
        // of each joint's first key at frame 0: its first two frames show the
        // pose at 0 s, so they are left out of its figures.
        for (std::size_t v = 0; v < irrlichtPoses[k].size() && times[k] * file.framesPerSecond > 1.5; ++v)
            if (!irrlichtStandsFor[v].empty())
                irr.Add(Nearest(irrlichtStandsFor[v], posed, Vec(irrlichtPoses[k][v])) / diagonal);
    }
    std::cout << "[ skinning ] " << GetParam() << ": " << times.size() << " key times, " << file.vertices.size()
              << " vertices; file's joints and weights: largest " << 100 * ours.largest << "%, mean "
              << 100 * ours.Mean() << "% of the diagonal; Irrlicht's own skinning: largest " << 100 * irr.largest
              << "%, mean " << 100 * irr.Mean() << "%\n";
    // Within a thousandth of the diagonal, every vertex at every key.
    EXPECT_LE(ours.largest, 0.001);
    EXPECT_LE(ours.Mean(), 0.0005);
    // Irrlicht skins the file itself: it plays what the source plays too.
    EXPECT_LE(irr.largest, 0.001);
    EXPECT_LE(irr.Mean(), 0.0005);
}

// Ten skin bones on one place, nothing animated: each keeps a joint of its
// own, and every vertex keeps weights on the bones the source weighs it by
// (at most four, as the format holds).
TEST(CoLocatedSkinBones, EachKeepsAJointAndTheVerticesTheirWeights) {
    TempDir dir;
    const std::string input = kModels + "/gltf/quad_skin.glb";
    const ProgramRun run = RunProgram({"--all", input, dir / "out.ms3d"});
    ASSERT_EQ(run.status, kExitWritten) << run.err;
    const Ms3dFile file = ReadMs3dFile(dir / "out.ms3d");
    ASSERT_TRUE(file.read) << file.error;
    ASSERT_EQ(file.extension.vertexWeights.size(), file.vertices.size());

    Assimp::Importer importer;
    const aiScene* source = importer.ReadFile(input, aiProcess_Triangulate);
    ASSERT_TRUE(source && source->mNumMeshes == 1);
    const aiMesh& mesh = *source->mMeshes[0];
    ASSERT_EQ(mesh.mNumBones, 10u);
    std::vector<std::map<std::string, double>> weighs(mesh.mNumVertices);
    for (unsigned b = 0; b < mesh.mNumBones; ++b) {
        EXPECT_GE(JointIndex(file, mesh.mBones[b]->mName.C_Str()), 0) << mesh.mBones[b]->mName.C_Str();
        for (unsigned w = 0; w < mesh.mBones[b]->mNumWeights; ++w)
            weighs[mesh.mBones[b]->mWeights[w].mVertexId][mesh.mBones[b]->mName.C_Str()] =
                mesh.mBones[b]->mWeights[w].mWeight;
    }
    // The mesh's vertices where the skin binds them, in its order.
    const std::vector<SourceVertex> atBind = SourceAnimation(input).BindVertices();
    ASSERT_EQ(atBind.size(), mesh.mNumVertices);
    ASSERT_EQ(file.vertices.size(), 4u);
    for (std::size_t v = 0; v < file.vertices.size(); ++v) {
        // The source vertex at the file vertex's place.
        std::size_t at = 0;
        for (std::size_t s = 0; s < atBind.size(); ++s)
            if ((Vec(atBind[s].position) - Vec(file.vertices[v].position)).norm() <
                (Vec(atBind[at].position) - Vec(file.vertices[v].position)).norm())
                at = s;
        ASSERT_LT((Vec(atBind[at].position) - Vec(file.vertices[v].position)).norm(), 1e-3) << "vertex " << v;
        const std::vector<std::pair<int, double>> published = PublishedWeights(file, v);
        EXPECT_EQ(published.size(), std::min<std::size_t>(4, weighs[at].size())) << "vertex " << v;
        double total = 0;
        for (const auto& w : published) {
            const std::string bone = FieldText(file.joints[static_cast<std::size_t>(w.first)].name);
            EXPECT_EQ(weighs[at].count(bone), 1u) << "vertex " << v << " weighs on " << bone;
            total += w.second;
        }
        EXPECT_NEAR(total, 1, 1e-9) << "vertex " << v;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, BlendedSkin,
    ::testing::Values(SkinnedCase{"x/Testwuson.X", "Wuson_Walk"}, SkinnedCase{"fbx/animation_with_skeleton.fbx", ""},
                      SkinnedCase{"x/anim_test.x", ""},
                      // Its still root joint and animated joint share a place.
                      SkinnedCase{"gltf/simple_skin.gltf", ""},
                      // Bones that share a place at time 0 and move, or bind, apart.
                      SkinnedCase{"fbx/huesitos.fbx", ""}, SkinnedCase{"mdl/unnamed_bones.mdl", ""},
                      SkinnedCase{"zero_offset_joints.bvh", "", true},
                      // Its bones turn 30 degrees between keys, and the one set aside
                      // adds keys between them: there every bone that turns is keyed,
                      // or Irrlicht's blend of close turns would part from the slerp.
                      SkinnedCase{"colocated_binds.gltf", "", true}, SkinnedCase{"split_transform_keys.gltf", "", true},
                      SkinnedCase{"split_transform_empty_mover.gltf", "", true}, SkinnedCase{"walk.bvh", "", true},
                      SkinnedCase{"animated_root.gltf", "", true},
                      // Meshes bound whole to animated nodes.
                      SkinnedCase{"dae/anims_with_full_rotations_between_keys.DAE", "", false, true},
                      SkinnedCase{"nested_pivot_nodes.gltf", "", true, true},
                      SkinnedCase{"pivot_takes.fbx", "", true, true}, SkinnedCase{"morph_clip.gltf", "", true, true},
                      SkinnedCase{"camera_and_texture.gltf", "", true, true},
                      SkinnedCase{"pre_rotation_takes.fbx", "", true, true, true}));

} // namespace
