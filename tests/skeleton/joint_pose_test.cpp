// Joint poses and keys: WrapAngle, rest poses relative to the parent in the
// file's frame, keys relative to the rest pose with times in seconds, checked
// against transforms rebuilt independently in double precision.
#include <gtest/gtest.h>

#include <Eigen/Dense>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

#include "memhost/memory_scene.h"
#include "model/axis_conversion.h"
#include "model/export_model.h"
#include "skeleton/joint_pose.h"

namespace {

// Compares what WrapAngle, LocalPose, KeyPose and EvaluateKeys return with matrices built
// separately in Eigen. A test places nodes in a MemScene, wraps them in an ExportJoint, runs the
// code under test and turns the resulting angles and offsets back into a matrix with FromPose or
// FromJoint. Points are row vectors, so a product reads left to right from the bone outwards:
// child local, then parent, then the conversion to the file's frame. A joint's rest pose must be
// copied into it before FromJoint can rebuild it. CountingNode stands in for scene nodes where the
// number of host calls matters rather than the pose.
const double kPi = 3.14159265358979323846;

// ---- Row-vector transforms in double, built without the host's math ----

using Mat4 = Eigen::Matrix4d;

// With row vectors the sines sit transposed from the column-vector form. RotX(pi/2) has (0, 0, 1)
// as its second row, so it carries +y to +z; swapping the two signs would reverse every turn built
// here.
Mat4 RotX(double a) {
    Mat4 m = Mat4::Identity();
    m(1, 1) = std::cos(a), m(1, 2) = std::sin(a);
    m(2, 1) = -std::sin(a), m(2, 2) = std::cos(a);
    return m;
}

// The minus sign is in the first row here, unlike in RotX and RotZ, so that a positive angle
// follows the same handedness: at pi/2 the z axis goes to +x and the x axis to -z.
Mat4 RotY(double a) {
    Mat4 m = Mat4::Identity();
    m(0, 0) = std::cos(a), m(0, 2) = -std::sin(a);
    m(2, 0) = std::sin(a), m(2, 2) = std::cos(a);
    return m;
}

Mat4 RotZ(double a) {
    Mat4 m = Mat4::Identity();
    m(0, 0) = std::cos(a), m(0, 1) = std::sin(a);
    m(1, 0) = -std::sin(a), m(1, 1) = std::cos(a);
    return m;
}

// The offset goes into the bottom row because points multiply from the left.
Mat4 Trans(double x, double y, double z) {
    Mat4 m = Mat4::Identity();
    m(3, 0) = x, m(3, 1) = y, m(3, 2) = z;
    return m;
}

Mat4 Scale(double x, double y, double z) {
    Mat4 m = Mat4::Identity();
    m(0, 0) = x, m(1, 1) = y, m(2, 2) = z;
    return m;
}

// Host Z-up to file Y-up: (x, y, z) -> (x, z, -y).
Mat4 ZUpToYUp() { return RotX(-kPi / 2); }

// A joint's transform from its three Euler angles and its translation.
Mat4 FromPose(const float rotation[3], const float position[3]) {
    // The leftmost factor acts first: the turn about X, then Y, then Z, and the translation last,
    // so the position is not itself rotated by the joint's own angles.
    return RotX(rotation[0]) * RotY(rotation[1]) * RotZ(rotation[2]) * Trans(position[0], position[1], position[2]);
}

Mat4 FromPose(const JointKey& rotationKey, const JointKey& positionKey) {
    const float rotation[3] = {rotationKey.value[0], rotationKey.value[1], rotationKey.value[2]};
    const float position[3] = {positionKey.value[0], positionKey.value[1], positionKey.value[2]};
    return FromPose(rotation, position);
}

Mat4 FromJoint(const ExportJoint& joint) {
    const float rotation[3] = {joint.rotation[0], joint.rotation[1], joint.rotation[2]};
    const float position[3] = {joint.position[0], joint.position[1], joint.position[2]};
    return FromPose(rotation, position);
}

// Matrix3 has no fourth column, so the constant (0, 0, 0, 1) column of the affine matrix is
// dropped. The values are also narrowed to float, which is why the comparisons further down allow
// about 1e-5 to 1e-4 although the expected side is in double.
Matrix3 ToMatrix3(const Mat4& m) {
    Matrix3 result;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            result.m[r][c] = static_cast<float>(m(r, c));
    return result;
}

// Passing either check is enough: isApprox measures the difference relative to the size of the
// matrices, the second check takes the largest difference of a single element.
void ExpectNear(const Mat4& actual, const Mat4& expected, double tolerance, const char* what) {
    EXPECT_TRUE(actual.isApprox(expected, tolerance) || (actual - expected).cwiseAbs().maxCoeff() < tolerance)
        << what << "\nactual\n"
        << actual << "\nexpected\n"
        << expected;
}

// A tolerance of 0 turns this into an exact comparison, which the tests use for keys at the rest
// time.
void ExpectPoint(const float actual[3], float x, float y, float z, float tolerance = 1e-6f) {
    EXPECT_NEAR(actual[0], x, tolerance);
    EXPECT_NEAR(actual[1], y, tolerance);
    EXPECT_NEAR(actual[2], z, tolerance);
}

// Key times in ticks, as key time collection hands them over.
KeyTimes TicksOf(std::vector<float> rotation, std::vector<float> position) {
    KeyTimes times;
    times.rotation = std::move(rotation);
    times.position = std::move(position);
    return times;
}

// The joint's keys at those times, with the model's time settings.
void Evaluate(ExportJoint& joint, const KeyTimes& times, const ExportModel& model) {
    // The rest time handed to EvaluateKeys is the model's animStart, so a test that stores a rest
    // pose in the joint has to take it at that same time.
    EvaluateKeys(joint, times, KeyTiming{model.animStart, model.ticksPerFrame, model.frameRate}, AxisConversion());
}

// Only the two nodes are set. The rest rotation and position are not filled in, so tests that
// rebuild the joint with FromJoint first write the output of LocalPose into it.
ExportJoint JointOf(INode* node, INode* parent) {
    ExportJoint joint;
    joint.node = node;
    joint.parentNode = parent;
    return joint;
}

// A node that answers GetNodeTM with the identity and counts the calls.
class CountingNode : public INode {
public:
    int transformCalls = 0;

    Class_ID ClassID() override { return Class_ID(1, 0); }
    SClass_ID SuperClassID() override { return 1; }
    const MCHAR* GetName() override { return "Counting"; }
    int IsRootNode() override { return 0; }
    INode* GetParentNode() override { return nullptr; }
    int NumberOfChildren() override { return 0; }
    INode* GetChildNode(int) override { return nullptr; }
    int Selected() override { return 0; }
    int IsHidden() override { return 0; }
    Matrix3 GetNodeTM(TimeValue, Interval*) override {
        ++transformCalls;
        return Matrix3(TRUE);
    }
    // Goes through GetNodeTM so that a request for the object transform is counted as well.
    Matrix3 GetObjectTM(TimeValue t, Interval* valid) override { return GetNodeTM(t, valid); }
    Point3 GetObjOffsetPos() override { return Point3(0, 0, 0); }
    const ObjectState& EvalWorldState(TimeValue, BOOL) override { return state; }
    Object* GetObjectRef() override { return nullptr; }
    Control* GetTMController() override { return nullptr; }
    Mtl* GetMtl() override { return nullptr; }

private:
    // Kept as a member because EvalWorldState returns a reference, which has to stay valid after
    // the call.
    ObjectState state;
};

class JointPose : public ::testing::Test {};

// ---- WrapAngle ----

struct WrapCase {
    float angle;
    float expected;
};

class JointPoseWrapAngle : public ::testing::TestWithParam<WrapCase> {};

TEST_P(JointPoseWrapAngle, BringsAnglesIntoTheOpenTurn) {
    EXPECT_NEAR(WrapAngle(GetParam().angle), GetParam().expected, 1e-6f) << GetParam().angle;
}

const float kInf = std::numeric_limits<float>::infinity();

// One turn is about 6.2831853, so 7 leaves 0.7168147. The sign is kept: -7 gives -0.7168147, and
// -3 stays negative instead of becoming a positive angle. 6.28318 is just short of a turn and must
// stay as it is. NaN and the infinities expect 0, and so does 1e30, where neighbouring floats lie
// many turns apart and a remainder would carry no information.
INSTANTIATE_TEST_SUITE_P(Angles, JointPoseWrapAngle,
                         ::testing::Values(WrapCase{7.0f, 0.7168145f}, WrapCase{-7.0f, -0.7168145f},
                                           WrapCase{3.0f, 3.0f}, WrapCase{-3.0f, -3.0f}, WrapCase{0.0f, 0.0f},
                                           WrapCase{6.2831855f, 0.0f}, WrapCase{-6.2831855f, 0.0f},
                                           WrapCase{6.28318f, 6.28318f},
                                           WrapCase{std::numeric_limits<float>::quiet_NaN(), 0.0f},
                                           WrapCase{kInf, 0.0f}, WrapCase{-kInf, 0.0f}, WrapCase{1e30f, 0.0f},
                                           WrapCase{-1e30f, 0.0f}));

// The float 6.2831855f lies about 1.7e-7 above the real full turn. A remainder taken against a
// more precise turn would leave that residue, and the 1e-6 tolerance of the table above would let
// it pass, so these cases compare exactly.
TEST(JointPoseWrapAngleBits, ExactTurnsBecomeZero) {
    EXPECT_EQ(WrapAngle(6.2831855f), 0.0f);
    EXPECT_EQ(WrapAngle(-6.2831855f), 0.0f);
    EXPECT_EQ(WrapAngle(2 * 6.2831855f), 0.0f);
}

// ---- Keys at rest time and key times ----

TEST_F(JointPose, KeyAtRestTimeIsZeroWithoutAskingTheHost) {
    MemScene scene;
    scene.SetTime(160, 30, 480, 960);
    ExportModel model(&scene);
    CountingNode node, parent;
    ExportJoint joint = JointOf(&node, &parent);
    Evaluate(joint, TicksOf({480.0f}, {480.0f, 480.9f}), model); // 480.9 is truncated to 480

    EXPECT_EQ(node.transformCalls + parent.transformCalls, 0);
    // The zeros must be exact. Multiplying a transform by its own inverse could leave rounding
    // noise, which a key at the rest time must not show.
    ExpectPoint(joint.rotationKeys[0].value, 0, 0, 0, 0);
    ExpectPoint(joint.positionKeys[0].value, 0, 0, 0, 0);
    ExpectPoint(joint.positionKeys[1].value, 0, 0, 0, 0);
    // The scene has 160 ticks per frame and 30 frames per second, 4800 ticks a second, so tick 480
    // is 0.1 seconds.
    EXPECT_EQ(joint.rotationKeys[0].time, 0.1f);

    // Any other time does ask.
    Evaluate(joint, TicksOf({481.0f}, {}), model);
    // The parent is asked too, since a key is taken from the joint's transform relative to its
    // parent, and the parent may have moved by then.
    EXPECT_GT(node.transformCalls, 0);
    EXPECT_GT(parent.transformCalls, 0);
}

TEST_F(JointPose, KeyTimesBecomeSecondsFromSceneStart) {
    // The same ticks must give the same seconds for all three starts: 960 / 160 / 30 is 0.2 even
    // when animStart is 480 or 1000, so animStart is not subtracted. It only decides which keys
    // coincide with the rest pose. The key ticks are also passed in falling order, and the results
    // must keep that order.
    for (TimeValue animStart : {0, 480, 1000}) {
        MemScene scene;
        scene.SetTime(160, 30, animStart, 1920);
        MemNode& node = scene.AddNode("Bone");
        ExportModel model(&scene);
        ExportJoint joint = JointOf(&node, nullptr);
        Evaluate(joint, TicksOf({960.0f, 480.0f}, {480.0f, 0.0f}), model);

        EXPECT_EQ(joint.rotationKeys[0].time, 0.2f) << animStart;
        EXPECT_EQ(joint.rotationKeys[1].time, 0.1f) << animStart;
        EXPECT_EQ(joint.positionKeys[0].time, 0.1f) << animStart;
        EXPECT_EQ(joint.positionKeys[1].time, 0.0f) << animStart;
        // The node never moves: every key is (nearly) nothing.
        for (const JointKey& key : joint.rotationKeys)
            ExpectPoint(key.value, 0, 0, 0);
        for (const JointKey& key : joint.positionKeys)
            ExpectPoint(key.value, 0, 0, 0);
    }
}

// ---- Rest poses ----

TEST_F(JointPose, RootRestPoseIsInTheFilesFrame) {
    MemScene scene;
    MemNode& hip = scene.AddNode("Hip");
    hip.SetNodeTM(TransMatrix(Point3(0, 0, 1)));
    ExportModel model(&scene);
    ExportJoint joint = JointOf(&hip, nullptr);

    Point3 rotation, position;
    LocalPose(joint, 0, AxisConversion(), &rotation, &position);

    // A root has no parent whose conversion could cancel its own, so its rest pose carries the
    // whole change of axes: the host's (0, 0, 1) becomes (0, 1, 0), and the unrotated node gets a
    // turn of -pi/2 about X.
    EXPECT_NEAR(position.x, 0, 1e-6f);
    EXPECT_NEAR(position.y, 1, 1e-6f);
    EXPECT_NEAR(position.z, 0, 1e-6f);
    EXPECT_NEAR(rotation.x, -kPi / 2, 1e-6);
    EXPECT_NEAR(rotation.y, 0, 1e-6f);
    EXPECT_NEAR(rotation.z, 0, 1e-6f);

    // Either output alone.
    Point3 onlyPosition;
    LocalPose(joint, 0, AxisConversion(), nullptr, &onlyPosition);
    EXPECT_EQ(onlyPosition, position);
    // With both outputs null there is nothing to compare; the call only has to return.
    LocalPose(joint, 0, AxisConversion(), nullptr, nullptr);
}

TEST_F(JointPose, ParentScaleIsNotPassedOn) {
    MemScene scene;
    MemNode& hip = scene.AddNode("Hip");
    MemNode& spine = scene.AddNode("Spine", &hip);
    // Both nodes have the same quarter turn, so the rest rotation is zero and only the scales
    // could disturb the result. If the parent's (2, 3, 4) were left in, the offset would come out
    // as (0, -1/3, 0.5) instead of (0, -1, 2).
    hip.SetNodeTM(ToMatrix3(Scale(2, 3, 4) * RotZ(kPi / 2) * Trans(0, 0, 1)));
    spine.SetNodeTM(ToMatrix3(Scale(5, 5, 5) * RotZ(kPi / 2) * Trans(1, 0, 3)));
    ExportModel model(&scene);
    ExportJoint joint = JointOf(&spine, &hip);

    Point3 rotation, position;
    LocalPose(joint, 0, AxisConversion(), &rotation, &position);

    // In the parent's unscaled frame (rotated a quarter turn about Z) the
    // offset (1, 0, 2) lies along -y.
    EXPECT_NEAR(position.x, 0, 1e-5f);
    EXPECT_NEAR(position.y, -1, 1e-5f);
    EXPECT_NEAR(position.z, 2, 1e-5f);
    EXPECT_NEAR(rotation.x, 0, 1e-5f);
    EXPECT_NEAR(rotation.y, 0, 1e-5f);
    EXPECT_NEAR(rotation.z, 0, 1e-5f);
}

// A parent with non-uniform scale shears its children's world transforms:
// scale applied after a rotation leaves axes that are no longer at right
// angles, and removing the length of each axis does not square them. The
// rest rotation is then the rotation nearest to the local transform (its
// polar decomposition), computed here independently through a singular value
// decomposition: with M = U S V', the rotation is U V'.
TEST_F(JointPose, UnderANonUniformlyScaledParentTheRotationIsTheNearestOne) {
    // Each world matrix is the bone's own local matrix times its parent's world matrix. The hip's
    // uneven scale therefore acts after the spine's rotation and shears it, and the head inherits
    // that shear through the spine.
    const Mat4 hipWorld = Scale(1, 3, 0.5) * RotZ(0.3) * Trans(0, 0, 1);
    const Mat4 spineWorld = RotX(0.7) * RotY(-0.4) * Trans(1, 0, 2) * hipWorld;
    const Mat4 headWorld = RotZ(0.9) * RotX(-0.5) * Trans(0, 1, 0) * spineWorld;
    MemScene scene;
    MemNode& hip = scene.AddNode("Hip").SetNodeTM(ToMatrix3(hipWorld));
    MemNode& spine = scene.AddNode("Spine", &hip).SetNodeTM(ToMatrix3(spineWorld));
    MemNode& head = scene.AddNode("Head", &spine).SetNodeTM(ToMatrix3(headWorld));
    ExportModel model(&scene);

    // Each axis row cut to unit length, then into the file's frame.
    auto unscaledInFile = [](Mat4 m) {
        // Only the three axis rows are normalised. Row 3 is the translation and has to keep its
        // length.
        for (int r = 0; r < 3; ++r)
            m.block<1, 3>(r, 0).normalize();
        return Mat4(m * ZUpToYUp());
    };
    struct Case {
        const char* name;
        MemNode* node;
        MemNode* parent;
        Mat4 world, parentWorld;
    };
    const Case cases[] = {{"Spine", &spine, &hip, spineWorld, hipWorld},
                          {"Head", &head, &spine, headWorld, spineWorld}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The conversion to the file's frame is in both factors and cancels, so the local matrix
        // of a joint with a parent is free of the change of axes.
        const Mat4 local = unscaledInFile(c.world) * unscaledInFile(c.parentWorld).inverse();
        const Eigen::Matrix3d linear = local.block<3, 3>(0, 0);
        // A pure rotation times its transpose is the identity. Requiring a clear deviation makes
        // sure that the case really is sheared; otherwise the test would pass without any search
        // for the nearest rotation.
        ASSERT_GT((linear * linear.transpose() - Eigen::Matrix3d::Identity()).cwiseAbs().maxCoeff(), 0.05)
            << "the local transform should be sheared";
        // The scales are all positive, so the matrix has a positive determinant and U V' is a
        // proper rotation, not a mirrored one.
        Eigen::JacobiSVD<Eigen::Matrix3d> svd(linear, Eigen::ComputeFullU | Eigen::ComputeFullV);
        const Eigen::Matrix3d nearest = svd.matrixU() * svd.matrixV().transpose();

        ExportJoint joint = JointOf(c.node, c.parent);
        Point3 rotation, position;
        LocalPose(joint, 0, AxisConversion(), &rotation, &position);
        const Mat4 exported = RotX(rotation.x) * RotY(rotation.y) * RotZ(rotation.z);
        EXPECT_LT((exported.block<3, 3>(0, 0) - nearest).cwiseAbs().maxCoeff(), 1e-4)
            << "exported\n"
            << exported.block<3, 3>(0, 0) << "\nnearest rotation\n"
            << nearest;
        // Finding the nearest rotation changes only the 3x3 part; the position must still be the
        // translation row of the sheared local matrix.
        EXPECT_NEAR(position.x, local(3, 0), 1e-4);
        EXPECT_NEAR(position.y, local(3, 1), 1e-4);
        EXPECT_NEAR(position.z, local(3, 2), 1e-4);
    }
}

// A bone of the chain tests: its parent in the list (-1 for a root) and its
// world placement, scale first, then rotation (Euler XYZ), then translation.
struct Placement {
    double scale[3];
    double euler[3];
    double translation[3];

    Mat4 World() const {
        return Scale(scale[0], scale[1], scale[2]) * RotX(euler[0]) * RotY(euler[1]) * RotZ(euler[2]) *
               Trans(translation[0], translation[1], translation[2]);
    }
    // The same without scale, in the file's frame.
    Mat4 UnscaledWorldInFile() const {
        // Leaving the scale out equals cutting the axis rows to unit length: the scale is the
        // leftmost factor, so it only stretches each row by a positive number and adds no shear.
        return RotX(euler[0]) * RotY(euler[1]) * RotZ(euler[2]) *
               Trans(translation[0], translation[1], translation[2]) * ZUpToYUp();
    }
};

struct ChainBone {
    const char* name;
    // The index must be lower than the bone's own, because ChainScene and the composing test look
    // the parent up in lists they are still filling.
    int parent;
    Placement rest;  // at animStart
    Placement early; // before animStart
    Placement late;  // at the last key
};

// The rest time is neither zero nor the first key, so code that took tick 0 for the rest pose
// would give wrong results here.
const TimeValue kEarly = 0, kRest = 160, kLate = 960;

const std::vector<ChainBone>& Chain() {
    // Each placement is in world space, not relative to the parent. Spine and Tail share the Hip
    // as parent while Head hangs below Spine, which covers both siblings and a chain of three.
    static const std::vector<ChainBone> chain = {
        {"Hip",
         -1,
         {{1, 1, 1}, {0.1, -0.2, 0.3}, {0.5, -1, 2}},
         {{1, 1, 1}, {0.0, 0.0, 0.0}, {0, 0, 2}},
         {{1, 1, 1}, {0.4, 0.1, -0.6}, {1.5, 0.25, 2.5}}},
        {"Spine",
         0,
         {{2, 0.5, 3}, {-0.7, 0.4, 1.1}, {0.8, -0.6, 3.1}},
         {{1, 1, 1}, {0.3, 0.3, 0.3}, {0, 0, 3}},
         {{2, 0.5, 3}, {-0.2, 0.9, 0.6}, {1.2, -0.1, 3.6}}},
        {"Head",
         1,
         {{0.25, 4, 1}, {1.2, -0.5, -2.4}, {1.1, -0.2, 4.3}},
         {{1, 2, 1}, {0.0, 1.0, 0.0}, {0, 1, 4}},
         {{3, 3, 3}, {2.0, 0.7, 0.2}, {-0.4, 0.6, 4.0}}},
        {"Tail",
         0,
         {{1, 1, 7}, {2.9, 1.2, -0.3}, {0.3, -1.4, 1.6}},
         {{1, 1, 1}, {0, 0, 0}, {0, 0, 1}},
         {{1, 1, 7}, {-2.5, -1.3, 1.0}, {0.2, -1.9, 1.2}}},
    };
    return chain;
}

// The keys hold world values even for a node that has a parent.
// NodesMatchTheirIndependentPlacement checks that the node gives them back at the rest time.
void SetPlacementKey(MemNode& node, TimeValue t, const Placement& p) {
    node.SetEulerRotationKey(t, static_cast<float>(p.euler[0]), static_cast<float>(p.euler[1]),
                             static_cast<float>(p.euler[2]));
    node.SetPositionKey(t, Point3(static_cast<float>(p.translation[0]), static_cast<float>(p.translation[1]),
                                  static_cast<float>(p.translation[2])));
    node.SetScaleKey(
        t, Point3(static_cast<float>(p.scale[0]), static_cast<float>(p.scale[1]), static_cast<float>(p.scale[2])));
}

// The chain's nodes keyed at the early, rest and late times, and one joint
// per bone.
struct ChainScene {
    MemScene scene;
    std::vector<MemNode*> nodes;
    ExportModel model;
    std::vector<ExportJoint> joints;

    // The comma expression sets the scene's times before the model is constructed from it. It
    // relies on scene being declared ahead of model, since members are initialised in the order of
    // their declaration.
    ChainScene() : model((scene.SetTime(160, 30, kRest, kLate), &scene)) {
        for (const ChainBone& bone : Chain()) {
            MemNode* parent = bone.parent < 0 ? nullptr : nodes[static_cast<std::size_t>(bone.parent)];
            MemNode& node = scene.AddNode(bone.name, parent);
            SetPlacementKey(node, kEarly, bone.early);
            SetPlacementKey(node, kRest, bone.rest);
            SetPlacementKey(node, kLate, bone.late);
            nodes.push_back(&node);
            joints.push_back(JointOf(&node, parent));
        }
    }
};

TEST_F(JointPose, NodesMatchTheirIndependentPlacement) {
    // Guards the test data: the host's keyed transforms are the placements.
    ChainScene s;
    for (std::size_t i = 0; i < Chain().size(); ++i) {
        Matrix3 tm = s.nodes[i]->GetNodeTM(kRest);
        // Starting from the identity supplies the fourth column, which Matrix3 does not have.
        Mat4 actual = Mat4::Identity();
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c)
                actual(r, c) = tm.m[r][c];
        ExpectNear(actual, Chain()[i].rest.World(), 1e-5, Chain()[i].name);
    }
}

TEST_F(JointPose, RestPosesComposeToUnscaledWorldInTheFilesFrame) {
    ChainScene s;
    std::vector<Mat4> composed;
    for (std::size_t i = 0; i < Chain().size(); ++i) {
        ExportJoint& joint = s.joints[i];
        Point3 rotation, position;
        LocalPose(joint, kRest, AxisConversion(), &rotation, &position);
        joint.rotation[0] = rotation.x, joint.rotation[1] = rotation.y, joint.rotation[2] = rotation.z;
        joint.position[0] = position.x, joint.position[1] = position.y, joint.position[2] = position.z;
        for (float angle : {rotation.x, rotation.y, rotation.z}) {
            EXPECT_GT(angle, -6.2831855f);
            EXPECT_LT(angle, 6.2831855f);
        }

        const int parent = Chain()[i].parent;
        const Mat4 local = FromJoint(joint);
        // The parent's composed matrix is already in the list because parents come first. Building
        // the result from the composed parent, not from its expected placement, lets errors add up
        // along the chain and show. The explicit Mat4 gives both branches of the conditional one
        // type, as an Eigen product is an expression of its own.
        composed.push_back(parent < 0 ? local : Mat4(local * composed[static_cast<std::size_t>(parent)]));
        ExpectNear(composed.back(), Chain()[i].rest.UnscaledWorldInFile(), 1e-4, Chain()[i].name);
    }
}

TEST_F(JointPose, KeysBeforeTheRestPoseGiveTheLocalTransformAtTheirTime) {
    ChainScene s;
    for (std::size_t i = 0; i < Chain().size(); ++i) {
        ExportJoint& joint = s.joints[i];
        Point3 rotation, position;
        LocalPose(joint, kRest, AxisConversion(), &rotation, &position);
        // The rest pose has to be stored now, because FromJoint reads it back below as the matrix
        // that the keys are applied to.
        joint.rotation[0] = rotation.x, joint.rotation[1] = rotation.y, joint.rotation[2] = rotation.z;
        joint.position[0] = position.x, joint.position[1] = position.y, joint.position[2] = position.z;
        const std::vector<float> ticks = {float(kEarly), float(kRest), float(kLate)};
        // Both tracks get the same ticks, so rotation key k and position key k belong to one
        // moment and can be joined into one matrix.
        Evaluate(joint, TicksOf(ticks, ticks), s.model);

        const ChainBone& bone = Chain()[i];
        const ChainBone* parent = bone.parent < 0 ? nullptr : &Chain()[static_cast<std::size_t>(bone.parent)];
        // The member pointer picks the early, rest or late placement for the bone and its parent
        // alike, so both are taken at the same time.
        auto localAt = [&](const Placement ChainBone::*when) {
            const Mat4 world = (bone.*when).UnscaledWorldInFile();
            return parent ? Mat4(world * (parent->*when).UnscaledWorldInFile().inverse()) : world;
        };
        const Mat4 localAtRest = FromJoint(joint);
        ExpectNear(localAtRest, localAt(&ChainBone::rest), 1e-4, bone.name);
        // A key is the change from the rest pose, and it acts first: key times rest local must
        // give the local transform at the key's time.
        ExpectNear(FromPose(joint.rotationKeys[0], joint.positionKeys[0]) * localAtRest, localAt(&ChainBone::early),
                   1e-4, bone.name);
        // The tight tolerance works because the key at the rest time is plain zeros, and zero
        // angles and offsets rebuild the identity without rounding.
        ExpectNear(FromPose(joint.rotationKeys[1], joint.positionKeys[1]), Mat4::Identity(), 1e-12, bone.name);
        ExpectNear(FromPose(joint.rotationKeys[2], joint.positionKeys[2]) * localAtRest, localAt(&ChainBone::late),
                   1e-4, bone.name);
        EXPECT_EQ(joint.rotationKeys[0].time, 0.0f);
        EXPECT_EQ(joint.positionKeys[1].time, static_cast<float>(kRest) / 160.0f / 30.0f);
        EXPECT_EQ(joint.rotationKeys[2].time, 0.2f);
    }
}

// Evaluation shares work between keys (one rest pose per joint, one key
// transform per distinct time) and must still give exactly what KeyPose
// gives key by key.
TEST_F(JointPose, EveryKeyIsItsKeyPoseBitForBit) {
    ChainScene s;
    // The list repeats a time, includes the rest time, and has one time between keys (500) and one
    // a tick past the last key (961).
    const TimeValue times[] = {kEarly, kLate, 500, kEarly, kRest, 961};
    for (ExportJoint& joint : s.joints) {
        KeyTimes ticks;
        for (TimeValue t : times) {
            ticks.rotation.push_back(float(t));
            // Inserting at the front reverses the position times: key 0 is at tick 0 for rotation
            // but at 961 for position. A transform shared by index instead of by time would
            // therefore be noticed.
            ticks.position.insert(ticks.position.begin(), float(t));
        }
        Evaluate(joint, ticks, s.model);
        for (std::size_t k = 0; k < std::size(times); ++k) {
            const TimeValue rotationTime = times[k];
            const TimeValue positionTime = times[std::size(times) - 1 - k];
            // The zeros stay in place for a key at the rest time, for which KeyPose is not called.
            Point3 rotation(0, 0, 0), position(0, 0, 0);
            if (rotationTime != kRest)
                KeyPose(joint, kRest, rotationTime, AxisConversion(), &rotation, nullptr);
            if (positionTime != kRest)
                KeyPose(joint, kRest, positionTime, AxisConversion(), nullptr, &position);
            // Comparing bytes is stricter than ==, as it tells -0 from 0. It reads x, y and z as
            // three floats in a row.
            EXPECT_EQ(std::memcmp(joint.rotationKeys[k].value, &rotation.x, sizeof(float) * 3), 0) << rotationTime;
            EXPECT_EQ(std::memcmp(joint.positionKeys[k].value, &position.x, sizeof(float) * 3), 0) << positionTime;
        }
    }
}

TEST_F(JointPose, TheHostIsAskedForTheRestPoseOnceAndOncePerKeyTime) {
    MemScene scene;
    scene.SetTime(160, 30, 480, 1440);
    ExportModel model(&scene);
    CountingNode node, parent;
    ExportJoint joint = JointOf(&node, &parent);
    // Distinct times other than the rest time: 481, 960, 1440.
    Evaluate(joint, TicksOf({481.0f, 960.0f, 480.0f, 960.0f}, {1440.0f, 960.0f, 481.5f}), model);

    // One call is for the rest pose and three are for the distinct key times. The key at 480 costs
    // nothing, 960 is shared by three keys of both tracks, and 481.5 is truncated to 481 and
    // shares its transform.
    EXPECT_EQ(node.transformCalls, 1 + 3);
    EXPECT_EQ(parent.transformCalls, 1 + 3);
}

TEST_F(JointPose, KeyTranslationIsTheKeyTransformsRowNotADifference) {
    MemScene scene;
    MemNode& bone = scene.AddNode("Bone");
    bone.SetNodeTM(ToMatrix3(RotZ(kPi / 2) * Trans(1, 0, 0)));
    bone.SetPositionKey(0, Point3(1, 0, 0));
    bone.SetPositionKey(960, Point3(2, 0, 0));
    ExportModel model(&scene);
    ExportJoint joint = JointOf(&bone, nullptr);

    Point3 rotation, position;
    // The key matrix is the transform at 960 times the inverse of the one at 0. The moved unit (1,
    // 0, 0) is thereby turned back by a quarter about Z and ends as (0, -1, 0).
    KeyPose(joint, 0, 960, AxisConversion(), &rotation, &position);

    // The bone moves one unit along world x, which is its own -y at rest
    // (it is turned a quarter about Z); the two translations differ by (1, 0, 0).
    EXPECT_NEAR(position.x, 0, 1e-6f);
    EXPECT_NEAR(position.y, -1, 1e-6f);
    EXPECT_NEAR(position.z, 0, 1e-6f);
    EXPECT_NEAR(rotation.x, 0, 1e-6f);
    EXPECT_NEAR(rotation.y, 0, 1e-6f);
    EXPECT_NEAR(rotation.z, 0, 1e-6f);
}

// The demo's Spine: Hip at (0, 0, 1), Spine at (0, 0, 1.5) turning 45 degrees
// about world Y about its own origin between ticks 0 and 960.
TEST_F(JointPose, DemoSpineRestPoseAndKeys) {
    MemScene scene;
    scene.SetTime(160, 30, 0, 960);
    MemNode& hip = scene.AddNode("Hip");
    MemNode& spine = scene.AddNode("Spine", &hip);
    hip.SetObject(scene.MakeBoneObject()).SetNodeTM(TransMatrix(Point3(0, 0, 1)));
    spine.SetObject(scene.MakeBoneObject()).SetNodeTM(TransMatrix(Point3(0, 0, 1.5f)));
    spine.SetRotationKey(0, Quat());
    // A quaternion stores the sine and cosine of half the angle, so pi / 8 gives a turn of 45
    // degrees.
    spine.SetRotationKey(960, Quat(0, std::sin(static_cast<float>(kPi) / 8), 0, std::cos(static_cast<float>(kPi) / 8)));
    MemTMController* controller = scene.MakeTMController();
    // The controller only supplies the times of the keys; the rotations at those times come from
    // the keys set on the node above.
    controller->AddRotationKeyTimes({0, 960});
    spine.SetTMController(controller);
    ExportModel model(&scene);
    ExportJoint joint = JointOf(&spine, &hip);

    Point3 rotation, position;
    LocalPose(joint, model.animStart, AxisConversion(), &rotation, &position);
    KeyWalkState walk = {NoKeyTrack, 0};
    Evaluate(joint, CollectKeyTimes(&spine, model.animStart, walk), model);

    EXPECT_NEAR(position.x, 0, 1e-6f);
    EXPECT_NEAR(position.y, 0, 1e-6f);
    // The offset stays on z although the file is Y-up: the conversion cancels between child and
    // parent, and only a root's pose carries it.
    EXPECT_NEAR(position.z, 0.5f, 1e-6f);
    EXPECT_NEAR(rotation.x, 0, 1e-6f);
    EXPECT_NEAR(rotation.y, 0, 1e-6f);
    EXPECT_NEAR(rotation.z, 0, 1e-6f);
    ASSERT_EQ(joint.rotationKeys.size(), 2u);
    EXPECT_TRUE(joint.positionKeys.empty());
    EXPECT_EQ(joint.rotationKeys[0].time, 0.0f);
    ExpectPoint(joint.rotationKeys[0].value, 0, 0, 0, 0);
    EXPECT_EQ(joint.rotationKeys[1].time, 0.2f);
    ExpectPoint(joint.rotationKeys[1].value, 0, static_cast<float>(kPi / 4), 0);
}

} // namespace
