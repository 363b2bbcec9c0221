// Skeleton planning and its transfer into the in-memory host, on small
// hand-made source scenes: the bones, carriers, keys and poses that reach the
// file through the unchanged export, read back both ways readers play keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "import/skeleton/clip_choice.h"
#include "import/skeleton/skeleton_plan.h"
#include "import/hosting/skeleton_transfer.h"
#include "import/posing/source_pose.h"
#include "memhost/memory_scene.h"
#include "support/ms3d_file_reader.h"
#include "support/ms3d_joint_pose.h"
#include "plugin/dll_main.h"
#include "plugin/ms3d_exporter.h"
#include "support/test_support.h"
#include "tools/arguments.h"
#include "tools/dialog_clicks.h"
#include "tools/scene_info.h"

namespace {

const HINSTANCE kTestModule = reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x7e57));
const double kPi = 3.14159265358979323846;

// Source (x, y, z) to host (x, -z, y), as host rows: the exporter's own turn
// undoes it.
Matrix3 SourceToHost() { return Matrix3(Point3(1, 0, 0), Point3(0, 0, 1), Point3(0, -1, 0), Point3(0, 0, 0)); }

Quatd AxisAngle(int axis, double angle) {
    Quatd q;
    q.w = std::cos(angle / 2);
    (axis == 0 ? q.x : axis == 1 ? q.y : q.z) = std::sin(angle / 2);
    return q;
}

Quatd Times(const Quatd& a, const Quatd& b) {
    return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

SourceMatrix ToSource(const Affine& a) {
    SourceMatrix m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            m.m[r][c] = static_cast<float>(a.m[r][c]);
    return m;
}

std::int32_t AddNode(ImportedScene& scene, const std::string& name, std::int32_t parent, const Vec3d& at,
                     const Quatd& turn = Quatd{}) {
    ImportedNode node;
    node.name = name;
    node.parent = parent;
    node.nodeToParent = ToSource(ComposeTRS(at, turn, {1, 1, 1}));
    scene.nodes.push_back(node);
    return static_cast<std::int32_t>(scene.nodes.size()) - 1;
}

ImportedVectorKey VectorKey(double seconds, float x, float y, float z) { return {seconds, {x, y, z}}; }
ImportedRotationKey RotationKey(double seconds, const Quatd& q) {
    return {seconds,
            {static_cast<float>(q.w), static_cast<float>(q.x), static_cast<float>(q.y), static_cast<float>(q.z)}};
}

// A hip that turns at rest and moves, a spine on it, a tail co-located with
// the spine's tip, and a skinned strip of four vertices over them.
ImportedScene WalkingScene() {
    ImportedScene scene;
    const std::int32_t root = AddNode(scene, "root", -1, {0, 0, 0});
    const Quatd hipTurn = AxisAngle(1, kPi / 2);
    const std::int32_t hips = AddNode(scene, "Hips", root, {0, 1, 0}, hipTurn);
    const std::int32_t spine = AddNode(scene, "Spine", hips, {0, 0.5, 0});
    const std::int32_t tip = AddNode(scene, "SpineTip", spine, {0, 0.5, 0});
    const std::int32_t tail = AddNode(scene, "Tail", tip, {0, 0, 0});
    const std::int32_t body = AddNode(scene, "Body", root, {0, 0, 0});
    scene.nodes[static_cast<std::size_t>(body)].meshes.push_back(0);

    ImportedMesh mesh;
    mesh.name = "Body";
    mesh.positions = {{0, 1, 0}, {0, 1.5, 0}, {0, 1.25, 0.1f}, {0, 2, 0}};
    mesh.triangles = {{0, 1, 2}, {1, 3, 2}};
    const Affine hipsAtRest = ComposeTRS({0, 1, 0}, hipTurn, {1, 1, 1});
    const Affine spineAtRest = hipsAtRest * ComposeTRS({0, 0.5, 0}, Quatd{}, {1, 1, 1});
    ImportedSkinBone hipBone{"Hips", hips, {}, {{0, 1.0f}, {2, 0.5f}}};
    ImportedSkinBone spineBone{"Spine", spine, {}, {{1, 1.0f}, {2, 0.5f}, {3, 1.0f}}};
    const Affine hipOffset = Inverse(hipsAtRest), spineOffset = Inverse(spineAtRest);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            hipBone.meshToBone[static_cast<std::size_t>(r * 4 + c)] = static_cast<float>(hipOffset.m[r][c]);
            spineBone.meshToBone[static_cast<std::size_t>(r * 4 + c)] = static_cast<float>(spineOffset.m[r][c]);
        }
    }
    // Tail is a bone of the skin that weighs nothing.
    mesh.skin = {hipBone, spineBone, ImportedSkinBone{"Tail", tail, {}, {}}};
    scene.meshes.push_back(mesh);

    ImportedClip walk;
    walk.name = "Walk";
    walk.durationSeconds = 1.0;
    ImportedChannel hipChannel;
    hipChannel.node = hips;
    // Keys before the clip's start and past its end: left out, the pose at
    // the ends interpolated.
    hipChannel.positions = {VectorKey(-0.5, 0, 1, -0.2f), VectorKey(0.5, 0.3f, 1, 0.1f), VectorKey(1.5, 0.6f, 1.2f, 0)};
    hipChannel.rotations = {RotationKey(0, hipTurn), RotationKey(1, Times(hipTurn, AxisAngle(0, 0.5)))};
    ImportedChannel spineChannel;
    spineChannel.node = spine;
    spineChannel.rotations = {RotationKey(0, Quatd{}), RotationKey(0.25, AxisAngle(2, 0.4)),
                              RotationKey(0.75, AxisAngle(2, -0.3)), RotationKey(1, Quatd{})};
    walk.channels = {hipChannel, spineChannel};
    scene.clips.push_back(walk);

    ImportedClip wave;
    wave.name = "Wave";
    wave.durationSeconds = 0.5;
    ImportedChannel tipChannel;
    tipChannel.node = tip;
    tipChannel.rotations = {RotationKey(0, Quatd{}), RotationKey(0.5, AxisAngle(0, 1.0))};
    wave.channels = {tipChannel};
    scene.clips.push_back(wave);
    return scene;
}

// The host scene the converter builds from a plan: the bones, and every
// planned mesh placed at its posed world positions with its Skin modifier.
void BuildHost(const ImportedScene& source, const SkeletonPlan& plan, int fps, MemScene& scene) {
    SetTimeline(scene, plan, fps);
    std::vector<MemNode*> boneNodes;
    for (const PlannedBone& bone : plan.bones) {
        MemNode* parent = bone.parent >= 0 ? boneNodes[static_cast<std::size_t>(bone.parent)] : nullptr;
        boneNodes.push_back(&AddBoneNode(scene, bone, bone.name, parent));
    }
    for (const PlannedMesh& planned : plan.meshes) {
        const ImportedMesh& mesh = source.meshes[planned.mesh];
        Mesh host;
        host.setNumVerts(static_cast<int>(planned.worldPositions.size()));
        std::vector<std::uint32_t> sourceVertex;
        for (std::size_t v = 0; v < planned.worldPositions.size(); ++v) {
            const Vec3d& p = planned.worldPositions[v];
            host.verts[v] =
                Point3(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])) * SourceToHost();
            sourceVertex.push_back(static_cast<std::uint32_t>(v));
        }
        host.setNumFaces(static_cast<int>(mesh.triangles.size()));
        for (std::size_t f = 0; f < mesh.triangles.size(); ++f) {
            for (int c = 0; c < 3; ++c)
                host.faces[f].v[c] = mesh.triangles[f][static_cast<std::size_t>(c)];
            host.faces[f].smGroup = 1;
        }
        MemNode& node = scene.AddNode(mesh.name + "_mesh");
        node.SetObject(scene.MakeMeshObject(host));
        AddSkin(scene, node, planned, sourceVertex, boneNodes);
    }
}

class SkeletonPlanExport : public ::testing::Test {
protected:
    SkeletonPlanExport() { DllMain(kTestModule, DLL_PROCESS_ATTACH, nullptr); }

    Ms3dFile Export(const ImportedScene& source, const SkeletonPlan& plan, int fps) {
        BuildHost(source, plan, fps, scene);
        std::string error;
        SetDialogActions(ClicksForOptions(ExportOptions{}, true, &error));
        CMs3dExporter exporter;
        const std::string path = dir / "out.ms3d";
        exporter.DoExport(path.c_str(), scene.GetExpInterface(), &scene);
        return ReadMs3dFile(path);
    }

    MemScene scene;
    TempDir dir;
    BoxRecorder boxes;
};

::testing::AssertionResult SameFrame(const Eigen::Affine3d& file, const Affine& source, double positionTolerance) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            if (std::fabs(file.linear()(r, c) - source.m[r][c]) > 1e-4)
                return ::testing::AssertionFailure() << "rotation entry " << r << "," << c << ": file "
                                                     << file.linear()(r, c) << ", source " << source.m[r][c];
        }
        if (std::fabs(file.translation()(r) - source.m[r][3]) > positionTolerance)
            return ::testing::AssertionFailure()
                   << "position " << r << ": file " << file.translation()(r) << ", source " << source.m[r][3];
    }
    return ::testing::AssertionSuccess();
}

// Every joint named after a source node, at every key time of the file and
// halfway between, both ways readers play keys, against the source posed
// at that time of the clip placed there.
void ExpectJointsFollowSource(const Ms3dFile& file, const ImportedScene& source, const SkeletonPlan& plan, int fps) {
    const SourcePose pose(source);
    std::vector<double> times = FileKeySeconds(file);
    ASSERT_FALSE(times.empty());
    for (double seconds : times) {
        std::size_t placed = 0;
        while (placed + 1 < plan.clips.size() && seconds >= plan.clips[placed + 1].startSeconds - 0.5 / fps)
            ++placed;
        const PlacedClip& clip = plan.clips[placed];
        const double clipSeconds = std::min(std::max(seconds - clip.startSeconds, 0.0), clip.durationSeconds);
        const std::vector<Affine> world = pose.World(clip.clip, clipSeconds);
        for (KeyConvention convention : {KeyConvention::RestThenKey, KeyConvention::PositionAdded}) {
            const std::vector<Eigen::Affine3d> joints = JointWorlds(file, seconds, convention);
            for (std::size_t node = 1; node < source.nodes.size(); ++node) {
                const int joint = JointIndex(file, source.nodes[node].name);
                if (joint < 0)
                    continue;
                EXPECT_TRUE(SameFrame(joints[static_cast<std::size_t>(joint)], WithoutScale(world[node]), 1e-4))
                    << source.nodes[node].name << " at " << seconds << " s, "
                    << (convention == KeyConvention::RestThenKey ? "rest then key" : "position added");
            }
        }
    }
}

TEST_F(SkeletonPlanExport, AJointThatTurnsAtRestAndMovesGetsACarrierAndPlaysAlikeBothWays) {
    const ImportedScene source = WalkingScene();
    const SkeletonPlan plan = PlanSkeleton(source, {0}, 30);
    ASSERT_EQ(plan.carriers, 1u);
    ASSERT_EQ(plan.bones.size(), 5u); // Hips_move, Hips, Spine, SpineTip, Tail; Body is no bone
    EXPECT_EQ(plan.bones[0].name, "Hips_move");
    EXPECT_TRUE(plan.bones[0].carrier);
    EXPECT_EQ(plan.bones[1].name, "Hips");
    EXPECT_EQ(plan.bones[1].parent, 0);
    EXPECT_TRUE(plan.bones[1].positions.empty());

    const Ms3dFile file = Export(source, plan, 30);
    ASSERT_TRUE(file.read) << file.error;
    // Tail sits on SpineTip and becomes that joint.
    EXPECT_LT(JointIndex(file, "Tail"), 0);
    EXPECT_GE(JointIndex(file, "SpineTip"), 0);
    const FileJoint& carrier = file.joints[static_cast<std::size_t>(JointIndex(file, "Hips_move"))];
    for (float angle : carrier.rotation)
        EXPECT_NEAR(angle, 0, 1e-6); // no turn against its parent
    EXPECT_FALSE(carrier.positionKeys.empty());
    const FileJoint& hips = file.joints[static_cast<std::size_t>(JointIndex(file, "Hips"))];
    EXPECT_TRUE(hips.positionKeys.empty());
    EXPECT_EQ(FieldText(hips.parentName), "Hips_move");
    EXPECT_EQ(file.totalFrames, 30);
    ExpectJointsFollowSource(file, source, plan, 30);
}

// A carrier whose source parent merges into a bone turned otherwise (a
// still helper on a turning base) turns as that bone, the joint the
// exporter hangs it from, and plays alike both ways.
TEST_F(SkeletonPlanExport, ACarrierUnderAMergedParentDoesNotTurnAgainstItsJointsParent) {
    ImportedScene source;
    const std::int32_t root = AddNode(source, "root", -1, {0, 0, 0});
    const std::int32_t base = AddNode(source, "Base", root, {0, 1, 0});
    const std::int32_t helper = AddNode(source, "Helper", base, {0, 0, 0}, AxisAngle(1, kPi / 2));
    const std::int32_t arm = AddNode(source, "Arm", helper, {0, 1, 0}, AxisAngle(0, kPi / 3));
    ImportedClip clip;
    clip.name = "Reach";
    clip.durationSeconds = 1;
    ImportedChannel baseChannel;
    baseChannel.node = base;
    baseChannel.rotations = {RotationKey(0, Quatd{}), RotationKey(1, AxisAngle(2, 0.6))};
    ImportedChannel armChannel;
    armChannel.node = arm;
    armChannel.positions = {VectorKey(0, 0, 1, 0), VectorKey(0.5, 0.4f, 1.2f, 0), VectorKey(1, 0, 1, 0.3f)};
    armChannel.rotations = {RotationKey(0, AxisAngle(0, kPi / 3)), RotationKey(1, AxisAngle(0, kPi / 4))};
    clip.channels = {baseChannel, armChannel};
    source.clips.push_back(clip);

    const SkeletonPlan plan = PlanSkeleton(source, {0}, 30);
    ASSERT_EQ(plan.carriers, 1u);
    const Ms3dFile file = Export(source, plan, 30);
    ASSERT_TRUE(file.read) << file.error;
    EXPECT_LT(JointIndex(file, "Helper"), 0); // merged into Base: they never move apart
    const int carrier = JointIndex(file, "Arm_move");
    ASSERT_GE(carrier, 0);
    EXPECT_EQ(FieldText(file.joints[static_cast<std::size_t>(carrier)].parentName), "Base");
    for (float angle : file.joints[static_cast<std::size_t>(carrier)].rotation)
        EXPECT_NEAR(angle, 0, 1e-6);
    EXPECT_FALSE(file.joints[static_cast<std::size_t>(carrier)].positionKeys.empty());
    ExpectJointsFollowSource(file, source, plan, 30);
}

// The file rests in the bind pose, its vertices where the skin binds them;
// the clip's first key poses it, so at time 0 a vertex bound to one bone
// alone is where the source's skinning puts it.
TEST_F(SkeletonPlanExport, VerticesRestAtTheBindPoseAndTheFirstKeyPosesThem) {
    ImportedScene source = WalkingScene();
    // Start the clip in a pose other than the bind pose.
    source.clips[0].channels[1].rotations.front() = RotationKey(0, AxisAngle(2, 0.2));
    const SkeletonPlan plan = PlanSkeleton(source, {0}, 30);
    const Ms3dFile file = Export(source, plan, 30);
    ASSERT_TRUE(file.read) << file.error;
    ASSERT_EQ(file.vertices.size(), 4u);
    EXPECT_EQ(file.totalFrames, 30);

    const auto& bind = source.meshes[0].positions;
    for (std::size_t v = 0; v < 4; ++v) {
        for (std::size_t c = 0; c < 3; ++c)
            EXPECT_NEAR(file.vertices[v].position[c], bind[v][c], 1e-5) << "vertex " << v;
    }
    EXPECT_EQ(FieldText(file.joints[file.vertices[0].boneId].name), "Hips");
    EXPECT_EQ(FieldText(file.joints[file.vertices[1].boneId].name), "Spine");
    EXPECT_EQ(FieldText(file.joints[file.vertices[3].boneId].name), "Spine");

    const SourcePose pose(source);
    const std::vector<Affine> world = pose.World(0, 0);
    const Affine hips = world[1] * Inverse(ComposeTRS({0, 1, 0}, AxisAngle(1, kPi / 2), {1, 1, 1}));
    const Affine spine = world[2] * Inverse(ComposeTRS({0, 1, 0}, AxisAngle(1, kPi / 2), {1, 1, 1}) *
                                            ComposeTRS({0, 0.5, 0}, Quatd{}, {1, 1, 1}));
    const std::vector<Eigen::Affine3d> rest = JointRestWorlds(file);
    const std::vector<Eigen::Affine3d> atZero = JointWorlds(file, 0, KeyConvention::RestThenKey);
    for (std::size_t v : {0u, 1u, 3u}) {
        const std::size_t joint = file.vertices[v].boneId;
        const Eigen::Vector3d p(bind[v][0], bind[v][1], bind[v][2]);
        const Eigen::Vector3d moved = atZero[joint] * (rest[joint].inverse() * p);
        const Vec3d expected = Apply(v == 0 ? hips : spine, Vec3d{p.x(), p.y(), p.z()});
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(moved[c], expected[static_cast<std::size_t>(c)], 1e-5) << "vertex " << v;
    }
    ExpectJointsFollowSource(file, source, plan, 30);
}

// A skin joint whose bind pose is not its own transform rests at the bind
// pose, and the clip poses it as the source has it even where the clip does
// not key it; a second skin that binds it otherwise is warned about once.
TEST_F(SkeletonPlanExport, AJointRestsWhereTheFirstSkinBindsIt) {
    ImportedScene source = WalkingScene();
    // Spine was bound bent; its own transform, which no clip keys, is straight.
    const Affine spineBind =
        ComposeTRS({0, 1, 0}, AxisAngle(1, kPi / 2), {1, 1, 1}) * ComposeTRS({0, 0.5, 0}, AxisAngle(0, 0.3), {1, 1, 1});
    const Affine spineOffset = Inverse(spineBind);
    ImportedSkinBone& spineBone = source.meshes[0].skin[1];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            spineBone.meshToBone[static_cast<std::size_t>(r * 4 + c)] = static_cast<float>(spineOffset.m[r][c]);
    source.clips[0].channels.pop_back(); // no channel of Spine
    // A second mesh whose skin binds Spine straight.
    ImportedMesh second = source.meshes[0];
    second.name = "Arm";
    second.skin = {source.meshes[0].skin[1]};
    const Affine straight =
        Inverse(ComposeTRS({0, 1, 0}, AxisAngle(1, kPi / 2), {1, 1, 1}) * ComposeTRS({0, 0.5, 0}, Quatd{}, {1, 1, 1}));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            second.skin[0].meshToBone[static_cast<std::size_t>(r * 4 + c)] = static_cast<float>(straight.m[r][c]);
    source.meshes.push_back(second);
    source.nodes[5].meshes.push_back(1);

    const SkeletonPlan plan = PlanSkeleton(source, {0}, 30);
    const std::vector<std::string> notes = SkeletonNotes(plan, source);
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes[0], "bone 'Spine' is bound differently by meshes 'Body' and 'Arm'; it rests where 'Body' binds it");
    const auto bound = [](const std::string& note) { return note.find("bound") != std::string::npos; };
    EXPECT_EQ(std::count_if(notes.begin(), notes.end(), bound), 1);

    const Ms3dFile file = Export(source, plan, 30);
    ASSERT_TRUE(file.read) << file.error;
    const int spine = JointIndex(file, "Spine");
    ASSERT_GE(spine, 0);
    EXPECT_TRUE(SameFrame(JointRestWorlds(file)[static_cast<std::size_t>(spine)], spineBind, 1e-5));
    EXPECT_FALSE(file.joints[static_cast<std::size_t>(spine)].rotationKeys.empty());
    ExpectJointsFollowSource(file, source, plan, 30);
}

// A skin binds in its mesh node's world, unless the scene already stands in
// its bind pose without that node (DirectX files skin so): then the file
// rests as the scene stands, which is what the source's viewers show, not
// turned by the mesh's node. Either way the clip poses it as the source.
class TurnedSkinExport : public SkeletonPlanExport {
protected:
    const Affine turned = ComposeTRS({0, 0, 0}, AxisAngle(0, kPi / 2), {1, 1, 1});
    const Affine hipsAtRest = ComposeTRS({0, 1, 0}, AxisAngle(1, kPi / 2), {1, 1, 1});
    const Affine spineAtRest = hipsAtRest * ComposeTRS({0, 0.5, 0}, Quatd{}, {1, 1, 1});
    const Affine spineBent = hipsAtRest * ComposeTRS({0, 0.5, 0}, AxisAngle(0, 0.3), {1, 1, 1});

    // Body's node turned; Spine bound bent when bentBind. skinSpace is where
    // the file's rest should put the mesh's own vertices.
    void ExpectRest(bool bentBind, const Affine& skinSpace, const Affine& spineRest) {
        ImportedScene source = WalkingScene();
        source.nodes[5].nodeToParent = ToSource(turned); // Body
        if (bentBind) {
            const Affine offset = Inverse(spineBent);
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 4; ++c)
                    source.meshes[0].skin[1].meshToBone[static_cast<std::size_t>(r * 4 + c)] =
                        static_cast<float>(offset.m[r][c]);
        }
        const SkeletonPlan plan = PlanSkeleton(source, {0}, 30);
        const Ms3dFile file = Export(source, plan, 30);
        ASSERT_TRUE(file.read) << file.error;
        ASSERT_EQ(file.vertices.size(), 4u);
        for (std::size_t v = 0; v < 4; ++v) {
            const auto& p = source.meshes[0].positions[v];
            const Vec3d expected = Apply(skinSpace, Vec3d{p[0], p[1], p[2]});
            for (std::size_t c = 0; c < 3; ++c)
                EXPECT_NEAR(file.vertices[v].position[c], expected[c], 1e-5) << "vertex " << v;
        }
        const int spine = JointIndex(file, "Spine");
        ASSERT_GE(spine, 0);
        EXPECT_TRUE(SameFrame(JointRestWorlds(file)[static_cast<std::size_t>(spine)], spineRest, 1e-5));
        ExpectJointsFollowSource(file, source, plan, 30);
    }
};

TEST_F(TurnedSkinExport, ASkinStandingInItsBindPoseRestsAsItStands) { ExpectRest(false, Affine{}, spineAtRest); }

TEST_F(TurnedSkinExport, ASkinBoundOtherwiseRestsInItsNodesWorld) { ExpectRest(true, turned, turned * spineBent); }

TEST_F(SkeletonPlanExport, AllClipsOnOneTimelineAFrameApart) {
    const ImportedScene source = WalkingScene();
    const SkeletonPlan plan = PlanSkeleton(source, {0, 1}, 24);
    ASSERT_EQ(plan.clips.size(), 2u);
    EXPECT_EQ(plan.clips[0].firstFrame, 0);
    EXPECT_EQ(plan.clips[0].lastFrame, 24);
    EXPECT_EQ(plan.clips[1].firstFrame, 26);
    EXPECT_EQ(plan.clips[1].lastFrame, 38);
    std::ostringstream printed;
    PrintClipFrames(ClipFramesOf(plan, source), printed);
    EXPECT_EQ(printed.str(), "clip 'Walk': frames 0-24\nclip 'Wave': frames 26-38\n");

    const Ms3dFile file = Export(source, plan, 24);
    ASSERT_TRUE(file.read) << file.error;
    EXPECT_EQ(file.framesPerSecond, 24.0f);
    EXPECT_EQ(file.totalFrames, 38);
    // Every key lies in a clip's frames; each clip's ends are keys.
    for (double seconds : FileKeySeconds(file)) {
        const double frame = seconds * 24;
        const bool inWalk = frame > -1e-3 && frame < 24 + 1e-3;
        const bool inWave = frame > 26 - 1e-3 && frame < 38 + 1e-3;
        EXPECT_TRUE(inWalk || inWave) << frame;
    }
    const FileJoint& tip = file.joints[static_cast<std::size_t>(JointIndex(file, "SpineTip"))];
    ASSERT_FALSE(tip.rotationKeys.empty());
    EXPECT_NEAR(tip.rotationKeys.back().time * 24, 38, 1e-3);
    ExpectJointsFollowSource(file, source, plan, 24);
}

// A clip whose length falls between frames spans the frame after its end;
// the next one still starts within two frames of that end.
TEST(SkeletonPlan, TheClipAfterOneOfAFractionalLengthStartsWithinTwoFramesOfItsEnd) {
    ImportedScene source = WalkingScene();
    for (double frames : {10.0, 10.2, 10.5, 10.999}) {
        source.clips[0].durationSeconds = frames / 24;
        const SkeletonPlan plan = PlanSkeleton(source, {0, 1}, 24);
        ASSERT_EQ(plan.clips.size(), 2u);
        EXPECT_EQ(plan.clips[0].lastFrame, static_cast<long>(std::ceil(frames - 1e-4))) << frames;
        EXPECT_GT(plan.clips[1].firstFrame, plan.clips[0].lastFrame) << frames;
        EXPECT_GT(static_cast<double>(plan.clips[1].firstFrame) - frames, 1 - 1e-6) << frames;
        EXPECT_LE(static_cast<double>(plan.clips[1].firstFrame) - frames, 2 + 1e-6) << frames;
    }
}

TEST(SkeletonPlan, ABoneWhoseParentMergedIntoAnotherKeepsItsWorldMotion) {
    // Knee sits where Hip is and turns; Foot, below it, has no channel: its
    // joint hangs from Hip and needs Knee's key times.
    ImportedScene source;
    const std::int32_t root = AddNode(source, "root", -1, {0, 0, 0});
    const std::int32_t hip = AddNode(source, "Hip", root, {0, 1, 0});
    const std::int32_t knee = AddNode(source, "Knee", hip, {0, 0, 0});
    const std::int32_t foot = AddNode(source, "Foot", knee, {0, -1, 0});
    ImportedClip clip;
    clip.name = "kick";
    clip.durationSeconds = 1;
    ImportedChannel channel;
    channel.node = knee;
    channel.rotations = {RotationKey(0, Quatd{}), RotationKey(0.5, AxisAngle(0, 1)), RotationKey(1, Quatd{})};
    clip.channels = {channel};
    source.clips.push_back(clip);
    // Foot is a bone through a channel of another clip.
    ImportedClip other;
    other.name = "stand";
    ImportedChannel still;
    still.node = foot;
    still.rotations = {RotationKey(0, Quatd{})};
    other.channels = {still};
    source.clips.push_back(other);

    const SkeletonPlan plan = PlanSkeleton(source, {0}, 30);
    ASSERT_GE(plan.boneOfNode[static_cast<std::size_t>(foot)], 0);
    const PlannedBone& footBone = plan.bones[static_cast<std::size_t>(plan.boneOfNode[static_cast<std::size_t>(foot)])];
    EXPECT_EQ(footBone.rotationKeyTimes, (std::vector<double>{0, 0.5, 1}));
    EXPECT_EQ(footBone.positionKeyTimes, (std::vector<double>{0, 0.5, 1}));
    EXPECT_TRUE(
        plan.bones[static_cast<std::size_t>(plan.boneOfNode[static_cast<std::size_t>(hip)])].rotationKeyTimes.empty());
}

TEST(SkeletonPlan, WeightsThatAreNotNumbersNegativeOrNameNoNodeAreDroppedAndCounted) {
    ImportedScene source = WalkingScene();
    ImportedSkinBone ghost{"Ghost", -1, {}, {{0, 0.5f}}};
    source.meshes[0].skin.push_back(ghost);
    source.meshes[0].skin[0].weights.push_back({1, std::numeric_limits<float>::quiet_NaN()});
    source.meshes[0].skin[0].weights.push_back({3, -0.5f});
    const SkeletonPlan plan = PlanSkeleton(source, {0}, 30);
    ASSERT_EQ(plan.meshes.size(), 1u);
    EXPECT_EQ(plan.meshes[0].droppedWeights, 3u);
    const std::vector<std::string> notes = SkeletonNotes(plan, source);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(plan.meshes[0].dropped.unnamed, 1u);
    EXPECT_EQ(plan.meshes[0].dropped.notNumbers, 1u);
    EXPECT_EQ(plan.meshes[0].dropped.negative, 1u);
    EXPECT_EQ(notes[0], "mesh 'Body': 3 bone weights left out (1 of bone 'Ghost', which names no node in the file; "
                        "1 is not a number; 1 is negative); their vertices follow their other bones, or their node "
                        "where none is left; correct the skin in the source to keep them");
}

// A key whose pose cannot be written is left out, once per joint with its
// times, naming the node (not its carrier).
TEST(SkeletonPlan, KeysLeftOutAreNamedByJointAndTime) {
    ImportedScene source = WalkingScene();
    // The clip's ends lie between that key and the ones outside the clip.
    source.clips[0].channels[0].positions[1] = VectorKey(0.5, 3e31f, 1, 0.1f);
    const SkeletonPlan plan = PlanSkeleton(source, {0}, 30);
    ASSERT_TRUE(plan.error.empty()) << plan.error;
    EXPECT_EQ(plan.droppedKeys, 3u);
    ASSERT_EQ(plan.droppedKeyTimes.size(), 1u);
    EXPECT_EQ(plan.droppedKeyTimes[0].joint, "Hips");
    EXPECT_EQ(plan.droppedKeyTimes[0].seconds, (std::vector<double>{0, 0.5, 1}));
    const std::vector<std::string> notes = SkeletonNotes(plan, source);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0], "joint 'Hips': its keys at 0 s, 0.5 s and 1 s are left out, their poses there not a number "
                        "or out of range; the keys around carry the motion, so check the source's animation there");
    DroppedKeys one{"Arm", {1.25}}, many{"Leg", {0.1, 0.2, 0.3, 0.4, 0.5}};
    SkeletonPlan listed;
    listed.droppedKeyTimes = {one, many};
    EXPECT_EQ(SkeletonNotes(listed, source),
              (std::vector<std::string>{
                  "joint 'Arm': its key at 1.25 s is left out, its pose there not a number or out of range; the keys "
                  "around carry the motion, so check the source's animation there",
                  "joint 'Leg': its keys at 0.1 s, 0.2 s, 0.3 s and 2 more times are left out, their poses there not "
                  "a number or out of range; the keys around carry the motion, so check the source's animation "
                  "there"}));
}

TEST(SkeletonPlan, AMeshWithoutSkinUnderAnAnimatedNodeIsBoundWholeToIt) {
    ImportedScene source = WalkingScene();
    source.meshes[0].skin.clear();
    source.nodes[5].parent = 2; // Body under Spine
    const SkeletonPlan plan = PlanSkeleton(source, {0}, 30);
    ASSERT_EQ(plan.meshes.size(), 1u);
    EXPECT_TRUE(plan.meshes[0].weights.empty());
    EXPECT_EQ(plan.meshes[0].rigidBone, plan.boneOfNode[2]);
}

TEST(SkeletonPlan, ScaleKeysThatChangeABoneAreCountedForTheNote) {
    ImportedScene source = WalkingScene();
    source.clips[0].channels[1].scales = {VectorKey(0, 1, 1, 1), VectorKey(1, 1, 2, 1)};
    const SkeletonPlan plan = PlanSkeleton(source, {0}, 30);
    EXPECT_EQ(plan.scaledBones, 1u);
    // Spine doubles in height: the vertex half a unit up it, on it alone,
    // lies half a unit off.
    ASSERT_EQ(plan.scaled.size(), 1u);
    EXPECT_NEAR(plan.scaled[0].largestLoss, 0.5, 1e-6);
    const std::string percent = std::to_string(static_cast<int>(std::lround(50 / plan.modelSize)));
    EXPECT_EQ(SkeletonNotes(plan, source).back(),
              "the clips scale bone 'Spine'; the file has no scale keys, so the scaling is left out: the model lies "
              "up to " +
                  percent + "% of its size off the source, at 'Spine'");
}

} // namespace

namespace {

// A chain of six bones that each turn in the clip, and a vertex at its tip
// that all six weigh on.
ImportedScene SixBoneTip() {
    ImportedScene scene;
    std::int32_t parent = AddNode(scene, "root", -1, {0, 0, 0});
    ImportedMesh mesh;
    mesh.name = "Tip";
    mesh.positions = {{0, 6, 0}, {0.1f, 6, 0}, {0, 6, 0.1f}};
    mesh.triangles = {{0, 1, 2}};
    ImportedClip clip;
    clip.name = "Curl";
    clip.durationSeconds = 1;
    const float weights[6] = {0.3f, 0.2f, 0.15f, 0.15f, 0.1f, 0.1f};
    for (int b = 0; b < 6; ++b) {
        parent = AddNode(scene, "Bone" + std::to_string(b), parent, {0, b == 0 ? 0.0 : 1.0, 0});
        const Affine offset = Inverse(ComposeTRS({0, static_cast<double>(b), 0}, Quatd{}, {1, 1, 1}));
        const float w = weights[b];
        ImportedSkinBone bone{"Bone" + std::to_string(b), parent, {}, {{0, w}, {1, w}, {2, w}}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                bone.meshToBone[static_cast<std::size_t>(r * 4 + c)] = static_cast<float>(offset.m[r][c]);
        mesh.skin.push_back(bone);
        ImportedChannel channel;
        channel.node = parent;
        channel.rotations = {RotationKey(0, Quatd{}), RotationKey(1, AxisAngle(b % 2 ? 0 : 2, 0.4 + 0.1 * b))};
        clip.channels.push_back(channel);
    }
    scene.nodes[0].meshes.push_back(0);
    scene.meshes.push_back(mesh);
    scene.clips.push_back(clip);
    return scene;
}

// Where weights (naming plan bones) blend the first vertex at seconds into
// the clip, by the source's skinning of their bones.
Vec3d Blend(const ImportedScene& scene, const SkeletonPlan& plan, const std::vector<PlannedWeight>& weights,
            double seconds) {
    const std::vector<Affine> world = SourcePose(scene).World(0, seconds);
    Vec3d sum{0, 0, 0};
    for (const PlannedWeight& w : weights) {
        const std::int32_t node = plan.bones[static_cast<std::size_t>(w.bone)].node;
        const ImportedSkinBone& bone = scene.meshes[0].skin[static_cast<std::size_t>(node - 1)];
        const Affine toBone = AffineFromRows(bone.meshToBone.data());
        const Vec3d p = Apply(world[static_cast<std::size_t>(node)] * toBone, Vec3d{0, 6, 0});
        for (int c = 0; c < 3; ++c)
            sum[c] += w.weight * p[c];
    }
    return sum;
}

} // namespace

// With weights kept, a vertex of six bones keeps four at most, summing to
// 1, that follow the source closer than the four strongest scaled up;
// without, it keeps all six for the exporter's strongest.
TEST(SkeletonPlan, AVertexOfMoreThanFourBonesKeepsTheFourThatFollowTheSourceBest) {
    const ImportedScene source = SixBoneTip();
    const SkeletonPlan all = PlanSkeleton(source, {0}, 30);
    ASSERT_EQ(all.meshes.size(), 1u);
    ASSERT_EQ(all.meshes[0].weights[0].size(), 6u);
    const SkeletonPlan kept = PlanSkeleton(source, {0}, 30, true);
    const std::vector<PlannedWeight>& fitted = kept.meshes[0].weights[0];
    ASSERT_LE(fitted.size(), 4u);
    float total = 0;
    for (const PlannedWeight& w : fitted) {
        EXPECT_GE(w.weight, 0.0f);
        total += w.weight;
    }
    EXPECT_NEAR(total, 1.0f, 1e-5f);
    std::vector<PlannedWeight> strongest(all.meshes[0].weights[0].begin(), all.meshes[0].weights[0].begin() + 4);
    for (PlannedWeight& w : strongest)
        w.weight /= 0.8f;
    double fittedOff = 0, strongestOff = 0;
    for (double seconds : {0.25, 0.5, 0.75, 1.0}) {
        const Vec3d truth = Blend(source, all, all.meshes[0].weights[0], seconds);
        fittedOff = std::max(fittedOff, Distance(Blend(source, kept, fitted, seconds), truth));
        strongestOff = std::max(strongestOff, Distance(Blend(source, all, strongest, seconds), truth));
    }
    EXPECT_LT(fittedOff, 0.5 * strongestOff) << "fitted " << fittedOff << ", strongest four " << strongestOff;
}
