// The converter on the animated fixtures, end to end through the program:
// the written file against the source as assimp reads it, at rest (the
// source's bind pose) and at every key time, both ways readers play keys, and assimp's own reading of
// the written file against the same source.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "support/ms3d_file_reader.h"
#include "support/ms3d_joint_pose.h"
#include "support/program_run.h"
#include "support/source_animation.h"
#include "support/test_support.h"
#include "support/vertex_grid.h"
#include "tools/export_command.h"

namespace {

const std::string kModels = MS3D_MODELS_DIR;
const std::string kTestData = MS3D_TEST_DATA_DIR;

// A clip's place on the file's timeline, from the program's "clip 'NAME':
// frames A-B" lines ("clip (unnamed): frames A-B" for a clip without a name).
struct ClipFrames {
    std::string name;
    long first = 0, last = 0;
};

std::vector<ClipFrames> PrintedClipFrames(const std::string& out) {
    std::vector<ClipFrames> clips;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t frames = line.find(": frames ");
        if (line.rfind("clip ", 0) != 0 || frames == std::string::npos)
            continue;
        ClipFrames clip;
        const std::string label = line.substr(5, frames - 5);
        clip.name = label == "(unnamed)" ? "" : label.substr(1, label.size() - 2);
        if (std::sscanf(line.c_str() + frames + 9, "%ld-%ld", &clip.first, &clip.last) == 2)
            clips.push_back(clip);
    }
    return clips;
}

// How far the program says it set bones aside so that none is merged with
// another ("... each was set at most D aside, ..." or, for one bone, "... it
// was set D aside, ..."); 0 when it set none.
double SetAside(const std::string& err) {
    for (const std::string marker : {"each was set at most ", "it was set "}) {
        const std::size_t at = err.find(marker);
        double distance = 0;
        if (at != std::string::npos && std::sscanf(err.c_str() + at + marker.size(), "%lf", &distance) == 1)
            return distance;
    }
    return 0;
}

Eigen::Affine3d ToEigen(const aiMatrix4x4& m) {
    Eigen::Affine3d a = Eigen::Affine3d::Identity();
    for (unsigned r = 0; r < 3; ++r)
        for (unsigned c = 0; c < 4; ++c)
            a.matrix()(r, c) = m[r][c];
    return a;
}

::testing::AssertionResult SameFrame(const Eigen::Affine3d& file, const Eigen::Affine3d& source, double tolerance) {
    const double rotation = (file.linear() - source.linear()).cwiseAbs().maxCoeff();
    const double position = (file.translation() - source.translation()).norm();
    if (rotation <= 1e-4 && position <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rotation entries off by " << rotation << ", position by " << position
                                         << " (tolerance " << tolerance << ")";
}

struct FixtureCase {
    const char* file; // in the shared models, or with ours in tests/data
    const char* clip; // --clip, or "" for the default
    bool ours = false;
    bool foldPivots = false;       // the oracle reads with assimp's own pivot folding
    const char* maxTriangles = ""; // --max-triangles, or "" for the file's limit
};

std::ostream& operator<<(std::ostream& os, const FixtureCase& c) {
    return os << c.file << (c.clip[0] ? std::string(" --clip ") + c.clip : std::string())
              << (c.maxTriangles[0] ? std::string(" --max-triangles ") + c.maxTriangles : std::string());
}

class AnimatedFixture : public ::testing::TestWithParam<FixtureCase> {
protected:
    TempDir dir;
};

TEST_P(AnimatedFixture, PlaysAsTheSourceDoes) {
    const std::string input = (GetParam().ours ? kTestData : kModels) + "/" + GetParam().file;
    const std::string output = dir / "out.ms3d";
    std::vector<std::string> args = {"--all"};
    if (GetParam().clip[0]) {
        args.push_back("--clip");
        args.push_back(GetParam().clip);
    }
    // Simplified: the file's vertices are some of the source's, which still
    // follow their joints.
    const bool simplified = GetParam().maxTriangles[0] != '\0';
    if (simplified) {
        args.push_back("--max-triangles");
        args.push_back(GetParam().maxTriangles);
    }
    args.push_back(input);
    args.push_back(output);
    const ProgramRun run = RunProgram(args);
    ASSERT_EQ(run.status, 0) << run.err;

    const SourceAnimation source(input, GetParam().foldPivots);
    ASSERT_TRUE(source.Loaded());
    const Ms3dFile file = ReadMs3dFile(output);
    ASSERT_TRUE(file.read) << file.error;
    const double size = source.ModelSize();
    const double tolerance = 1e-4 * size;
    // The diagonal of the model's box at rest, which the limits below are
    // shares of.
    double diagonal = 0;
    {
        Eigen::AlignedBox3d box;
        for (const SourceVertex& v : source.Vertices(-1, 0))
            box.extend(Vec(v.position));
        diagonal = box.isEmpty() ? size : box.diagonal().norm();
    }
    const double fps = file.framesPerSecond;

    // Where each file time lies in the source: the clip placed there and the
    // time into it. Without --clip all the first (or chosen) clip starts at 0.
    // With --clip all the printed lines are the clips in order.
    std::vector<ClipFrames> clips = PrintedClipFrames(run.out);
    std::vector<int> clipOf;
    for (std::size_t c = 0; c < clips.size(); ++c)
        clipOf.push_back(static_cast<int>(c));
    if (clips.empty() && source.Clips() > 0) {
        int chosen = 0;
        for (unsigned c = 0; c < source.Clips(); ++c)
            if (source.ClipName(c) == GetParam().clip)
                chosen = static_cast<int>(c);
        clips.push_back({source.ClipName(static_cast<unsigned>(chosen)), 0, 0});
        clipOf.push_back(chosen);
    }
    struct SourceTime {
        int clip;
        double seconds;
    };
    auto sourceTime = [&](double fileSeconds) {
        if (clips.empty())
            return SourceTime{-1, 0};
        std::size_t k = 0;
        while (k + 1 < clips.size() && fileSeconds * fps > clips[k + 1].first - 0.5)
            ++k;
        const int clip = clipOf[k];
        const double into = std::max(0.0, fileSeconds - clips[k].first / fps);
        return SourceTime{clip, std::min(into, source.ClipSeconds(static_cast<unsigned>(clip)))};
    };
    if (GetParam().clip == std::string("all")) {
        ASSERT_EQ(clips.size(), source.Clips());
        // Every key lies within a clip's printed frames; a file without
        // clips holds only its joints' rest, in keys at time 0.
        if (clips.empty() && !file.joints.empty()) {
            EXPECT_EQ(FileKeySeconds(file), std::vector<double>{0.0});
            for (const FileJoint& joint : file.joints)
                for (const auto* keys : {&joint.rotationKeys, &joint.positionKeys})
                    for (const FileKey& key : *keys)
                        EXPECT_EQ(key.value, (std::array<float, 3>{0, 0, 0})) << FieldText(joint.name);
        }
        for (double seconds : clips.empty() ? std::vector<double>{} : FileKeySeconds(file)) {
            bool inside = false;
            for (const ClipFrames& c : clips)
                inside = inside || (seconds * fps > c.first - 1e-3 && seconds * fps < c.last + 1e-3);
            EXPECT_TRUE(inside) << "key at frame " << seconds * fps;
        }
    }

    // At rest, the source's bind pose: every file vertex is where the source
    // binds one of its vertices, and every source vertex has a file vertex
    // there.
    const std::vector<SourceVertex> atStart = source.BindVertices();
    const VertexGrid grid(atStart, std::max(tolerance, 1e-9));
    std::vector<std::vector<std::size_t>> standsFor(file.vertices.size());
    std::vector<bool> covered(atStart.size(), false);
    for (std::size_t v = 0; v < file.vertices.size(); ++v) {
        standsFor[v] = grid.Near(atStart, Vec(file.vertices[v].position), tolerance);
        EXPECT_FALSE(standsFor[v].empty()) << "file vertex " << v << " lies on no source vertex";
        for (std::size_t s : standsFor[v])
            covered[s] = true;
    }
    if (!simplified)
        EXPECT_EQ(std::count(covered.begin(), covered.end(), false), 0) << "source vertices without a file vertex";
    else
        EXPECT_LE(file.triangles.size(), static_cast<std::size_t>(std::stoul(GetParam().maxTriangles)));

    // Joints named after source nodes, at rest: the source's bind pose; the
    // bones set aside so that none is merged with another are at most as far
    // off as the program says.
    const double setAside = SetAside(run.err);
    // Set aside no farther than half the limit of a thousandth of the diagonal.
    EXPECT_LE(setAside, 5e-4 * diagonal) << run.err;
    auto jointTolerance = [&](const std::string&) { return tolerance + setAside; };
    const std::vector<Eigen::Affine3d> rest = JointRestWorlds(file);
    std::vector<int> sourceJoints;
    for (std::size_t j = 0; j < file.joints.size(); ++j) {
        aiMatrix4x4 world;
        if (!source.NodeBindWorld(FieldText(file.joints[j].name), &world))
            continue;
        sourceJoints.push_back(static_cast<int>(j));
        EXPECT_TRUE(SameFrame(rest[j], ToEigen(WithoutScale(world)), jointTolerance(FieldText(file.joints[j].name))))
            << FieldText(file.joints[j].name) << " at rest";
    }
    ASSERT_FALSE(sourceJoints.empty());
    // Readers add a position key to the rest translation unturned: no joint
    // both turns at rest and moves, or the two readings part.
    for (const FileJoint& joint : file.joints) {
        double turn = 0, move = 0;
        for (float angle : joint.rotation)
            turn = std::max(turn, std::fabs(std::remainder(static_cast<double>(angle), 2 * M_PI)));
        for (const FileKey& key : joint.positionKeys)
            move = std::max(move, Vec(key.value).norm());
        EXPECT_FALSE(turn > 1e-5 && move > 1e-6 * size)
            << FieldText(joint.name) << " turns " << turn << " at rest and moves " << move;
    }
    // FBX pivot helpers are folded into their nodes: none becomes a bone.
    for (const FileJoint& joint : file.joints)
        EXPECT_EQ(FieldText(joint.name).find("$AssimpFbx$"), std::string::npos) << FieldText(joint.name);

    // Every key time: both conventions, and assimp's reading of the file.
    const SourceAnimation written(output);
    ASSERT_TRUE(written.Loaded());
    double blendedSum = 0, blendedLargest = 0;
    std::size_t blendedCount = 0, boundChecked = 0;
    double jointsOff[2] = {0, 0}, boundOff = 0; // at key times: rest then key, position added; bound vertices
    const std::vector<double> keySeconds = FileKeySeconds(file);
    // The file's key times and the source's, on the file's timeline.
    std::vector<double> checkedSeconds = keySeconds;
    for (std::size_t k = 0; k < clips.size(); ++k)
        for (double t : source.KeySeconds(static_cast<unsigned>(clipOf[k])))
            if (t <= source.ClipSeconds(static_cast<unsigned>(clipOf[k])))
                checkedSeconds.push_back(clips[k].first / fps + t);
    std::sort(checkedSeconds.begin(), checkedSeconds.end());
    checkedSeconds.erase(std::unique(checkedSeconds.begin(), checkedSeconds.end()), checkedSeconds.end());
    for (double seconds : checkedSeconds) {
        const SourceTime at = sourceTime(seconds);
        const std::vector<Eigen::Affine3d> restThenKey = JointWorlds(file, seconds, KeyConvention::RestThenKey);
        const std::vector<Eigen::Affine3d> added = JointWorlds(file, seconds, KeyConvention::PositionAdded);
        for (int j : sourceJoints) {
            const std::string name = FieldText(file.joints[static_cast<std::size_t>(j)].name);
            aiMatrix4x4 world, read;
            source.NodeWorld(name, at.clip, at.seconds, &world);
            const Eigen::Affine3d expected = ToEigen(WithoutScale(world));
            const double near = jointTolerance(name);
            jointsOff[0] = std::max(
                jointsOff[0], (restThenKey[static_cast<std::size_t>(j)].translation() - expected.translation()).norm());
            jointsOff[1] = std::max(jointsOff[1],
                                    (added[static_cast<std::size_t>(j)].translation() - expected.translation()).norm());
            EXPECT_TRUE(SameFrame(restThenKey[static_cast<std::size_t>(j)], expected, near))
                << name << " at " << seconds << " s, rest then key";
            EXPECT_TRUE(SameFrame(added[static_cast<std::size_t>(j)], expected, near))
                << name << " at " << seconds << " s, position added";
            ASSERT_TRUE(written.NodeWorld(name, written.Clips() > 0 ? 0 : -1, seconds, &read)) << name;
            EXPECT_TRUE(SameFrame(ToEigen(WithoutScale(read)), expected, near))
                << name << " at " << seconds << " s, as assimp reads the file";
        }

        // Vertices follow their joint: exactly when the source binds them to
        // that one bone alone; blended ones are measured.
        const std::vector<SourceVertex> posed = source.Vertices(at.clip, at.seconds);
        for (std::size_t v = 0; v < file.vertices.size(); ++v) {
            const FileVertex& vertex = file.vertices[v];
            if (vertex.boneId == 255 || standsFor[v].empty())
                continue;
            const std::string bone = FieldText(file.joints[vertex.boneId].name);
            const Eigen::Vector3d moved =
                restThenKey[vertex.boneId] * (rest[vertex.boneId].inverse() * Vec(vertex.position));
            std::size_t match = standsFor[v].front();
            for (std::size_t s : standsFor[v])
                if (atStart[s].bone == bone)
                    match = s;
            const double off = (moved - Vec(posed[match].position)).norm();
            if (atStart[match].fullyBound && atStart[match].bone == bone) {
                EXPECT_LE(off, tolerance) << "vertex " << v << " bound to " << bone << " at " << seconds << " s";
                boundOff = std::max(boundOff, off);
                ++boundChecked;
            } else {
                blendedSum += off;
                blendedLargest = std::max(blendedLargest, off);
                ++blendedCount;
            }
        }
    }
    // Between keys, halfway: measured, not held to the tolerance (the file
    // interpolates its own keys, the source its own).
    double betweenOff = 0;
    for (std::size_t k = 0; k + 1 < keySeconds.size(); ++k) {
        const double seconds = (keySeconds[k] + keySeconds[k + 1]) / 2;
        const SourceTime at = sourceTime(seconds);
        if (sourceTime(keySeconds[k]).clip != at.clip || sourceTime(keySeconds[k + 1]).clip != at.clip)
            continue; // a gap between two clips
        const std::vector<Eigen::Affine3d> restThenKey = JointWorlds(file, seconds, KeyConvention::RestThenKey);
        for (int j : sourceJoints) {
            aiMatrix4x4 world;
            source.NodeWorld(FieldText(file.joints[static_cast<std::size_t>(j)].name), at.clip, at.seconds, &world);
            betweenOff = std::max(betweenOff, (restThenKey[static_cast<std::size_t>(j)].translation() -
                                               ToEigen(WithoutScale(world)).translation())
                                                  .norm());
        }
    }
    // Joints and vertices within half the limit of a thousandth of the
    // diagonal, the bones set aside included.
    EXPECT_LE(std::max(jointsOff[0], jointsOff[1]), 5e-4 * diagonal);
    EXPECT_LE(boundOff, 5e-4 * diagonal);
    std::cout << "[ figures  ] " << GetParam() << ": joints off at most " << jointsOff[0] / size << " (rest then key), "
              << jointsOff[1] / size << " (position added) of the model's size at key times, " << betweenOff / size
              << " halfway between; fully bound vertices at most " << boundOff / size << "\n";
    std::cout << "[ diagonal ] " << GetParam() << ": at " << checkedSeconds.size()
              << " key times of the file and the source, joints off at most "
              << 100 * std::max(jointsOff[0], jointsOff[1]) / diagonal << "%, fully bound vertices "
              << 100 * boundOff / diagonal << "%, halfway between keys joints " << 100 * betweenOff / diagonal
              << "% of the diagonal " << diagonal << "\n";
    std::cout << "[ blended  ] " << GetParam() << ": " << boundChecked << " fully bound vertex poses exact; "
              << blendedCount << " blended or merged vertex poses, mean distance "
              << (blendedCount ? blendedSum / blendedCount : 0) << ", largest " << blendedLargest << " (model size "
              << size << ")\n";
}

// A BVH file's first joint is assimp's root node: it becomes a joint like
// the others, its moves and turns its own, and the skin keeps its weights.
TEST(AnimatedRoot, BecomesAJointAndKeepsItsWeights) {
    const struct {
        const char* file;
        const char* root;
    } cases[] = {{"walk.bvh", "Hips"}, {"animated_root.gltf", "Root"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TempDir dir;
        const ProgramRun run = RunProgram({kTestData + "/" + c.file, dir / "out.ms3d"});
        ASSERT_EQ(run.status, kExitWritten) << run.err;
        EXPECT_EQ(run.err.find("warning"), std::string::npos) << run.err;
        const Ms3dFile file = ReadMs3dFile(dir / "out.ms3d");
        ASSERT_TRUE(file.read) << file.error;
        const int root = JointIndex(file, c.root);
        ASSERT_GE(root, 0);
        EXPECT_FALSE(file.joints[static_cast<std::size_t>(root)].rotationKeys.empty());
        for (std::size_t v = 0; v < file.vertices.size(); ++v)
            EXPECT_NE(file.vertices[v].boneId, 255) << "vertex " << v << " bound to no joint";
    }
}

// Two different bones of one name (a glTF skin names its joints by node,
// assimp by name): each keeps its own joint, named uniquely as other nodes
// are, and its vertices stay where the skin puts them.
TEST(SameNamedBones, EachKeepsAJointOfItsOwn) {
    TempDir dir;
    const ProgramRun run = RunProgram({kTestData + "/same_named_bones.gltf", dir / "out.ms3d"});
    ASSERT_EQ(run.status, kExitWritten) << run.err;
    const Ms3dFile file = ReadMs3dFile(dir / "out.ms3d");
    ASSERT_TRUE(file.read) << file.error;
    const int first = JointIndex(file, "Bone"), second = JointIndex(file, "Bone_2");
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_NEAR(file.joints[static_cast<std::size_t>(second)].position[1], 2, 1e-6);
    ASSERT_EQ(file.vertices.size(), 6u);
    for (const FileVertex& vertex : file.vertices)
        EXPECT_EQ(vertex.boneId, vertex.position[1] > 1.5f ? second : first) << vertex.position[1];
}

// A clip that morphs a mesh loses that part, which the file cannot hold,
// with one note; the node's turn is kept.
TEST(MorphingClip, SaysOnceThatItsShapeChangesAreLeftOut) {
    TempDir dir;
    const ProgramRun run = RunProgram({kTestData + "/morph_clip.gltf", dir / "out.ms3d"});
    ASSERT_EQ(run.status, kExitWritten) << run.err;
    const std::string note = "ms3dexport: warning: clip 'Smile' changes the shapes of meshes (morph targets or vertex "
                             "animation), which the file cannot hold: those changes are left out, the bones' motion "
                             "kept\n";
    const std::size_t at = run.err.find(note);
    EXPECT_NE(at, std::string::npos) << run.err;
    EXPECT_EQ(run.err.find(note, at + 1), std::string::npos) << run.err;
    const Ms3dFile file = ReadMs3dFile(dir / "out.ms3d");
    ASSERT_TRUE(file.read) << file.error;
    const int face = JointIndex(file, "Face");
    ASSERT_GE(face, 0);
    EXPECT_EQ(file.joints[static_cast<std::size_t>(face)].rotationKeys.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, AnimatedFixture,
    ::testing::Values(
        FixtureCase{"gltf/simple_skin.gltf", "all"}, FixtureCase{"gltf/quad_skin.glb", "all"},
        FixtureCase{"fbx/animation_with_skeleton.fbx", "all"}, FixtureCase{"x/anim_test.x", "all"},
        FixtureCase{"x/Testwuson.X", "all"}, FixtureCase{"x/Testwuson.X", "Wuson_Walk"},
        FixtureCase{"md5/SimpleCube.md5mesh", "all"},
        // An animated root: every BVH file's first joint.
        FixtureCase{"walk.bvh", "all", true}, FixtureCase{"animated_root.gltf", "all", true},
        // Two takes of a node with a pre-rotation and a pivot.
        FixtureCase{"pivot_takes.fbx", "all", true}, FixtureCase{"pivot_takes.fbx", "Nod", true},
        FixtureCase{"pre_rotation_takes.fbx", "all", true, true},
        FixtureCase{"x/Testwuson.X", "Wuson_Walk", false, false, "1000"},
        // Bones that share a place at time 0 and move, or bind, apart.
        FixtureCase{"fbx/huesitos.fbx", "all"}, FixtureCase{"dae/anims_with_full_rotations_between_keys.DAE", "all"},
        FixtureCase{"mdl/unnamed_bones.mdl", "all"}, FixtureCase{"zero_offset_joints.bvh", "all", true},
        FixtureCase{"nested_pivot_nodes.gltf", "all", true}, FixtureCase{"split_transform_keys.gltf", "all", true},
        FixtureCase{"split_transform_empty_mover.gltf", "all", true}, FixtureCase{"colocated_binds.gltf", "all", true},
        // Other animated fixtures: a turning camera's node, a clip that also
        // morphs, two bones of one name.
        FixtureCase{"camera_and_texture.gltf", "all", true}, FixtureCase{"morph_clip.gltf", "all", true},
        FixtureCase{"same_named_bones.gltf", "all", true}));

} // namespace
