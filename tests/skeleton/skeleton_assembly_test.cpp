// Skeleton assembly: the joint order of the file, the binding of vertices to
// joints by bone name, and the poses and keys of every joint.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "geometry/node_collector.h"
#include "memhost/memory_scene.h"
#include "model/axis_conversion.h"
#include "model/export_model.h"
#include "model/export_options.h"
#include "model/name_field.h"
#include "output/message_boxes.h"
#include "skeleton/key_times.h"
#include "skeleton/skeleton_assembly.h"
#include "support/name_fields.h"
#include "support/test_support.h"

namespace {

const float kPi = 3.14159265f;

// In the lists the tests expect, 255 stands for a vertex bound to no joint, and other numbers are
// indices into the joints as they stand after assembly.
std::vector<int> BoneIds(const ExportModel& model) {
    std::vector<int> ids;
    for (const ExportVertex& vertex : model.vertices)
        ids.push_back(vertex.boneId);
    return ids;
}

// Packed fields are read by value.
Point3 Rotation(const ExportJoint& joint) { return Point3(joint.rotation[0], joint.rotation[1], joint.rotation[2]); }
Point3 Position(const ExportJoint& joint) { return Point3(joint.position[0], joint.position[1], joint.position[2]); }
std::vector<float> Times(const std::vector<JointKey>& keys) {
    std::vector<float> times;
    for (const JointKey& key : keys)
        times.push_back(key.time);
    return times;
}
// The divisors are the 160 ticks per frame and 30 frames per second given to SetTime: 480 ticks
// are 3 frames, or 0.1 seconds. Key times are compared for exact equality, so the order of the
// divisions matters to the last bit.
float Seconds(int ticks) { return float(ticks) / 160.0f / 30.0f; }

void ExpectNear(const Point3& actual, const Point3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

const char kTooManyJointsText[] = "More than 128 joints: vertices bound to joints past the 128th are left unbound.";

// Tests fill a model in one of two ways, by hand with AddJoint or from scene bones with Collect,
// then add vertices and call Assemble. Vertices are added by hand either way, and options must be
// set before the call that reads them.
class SkeletonAssembly : public ::testing::Test {
protected:
    void SetUp() override {
        options.exportBones = true;
        // The range runs from tick 0 to tick 960, which is 6 frames. Tests about the start of the
        // range set their own, before any collecting.
        scene.SetTime(160, 30, 0, 960);
    }

    MemNode& Bone(const std::string& name, MemNode* parent, const Point3& position) {
        return scene.AddNode(name, parent).SetObject(scene.MakeBoneObject()).SetNodeTM(TransMatrix(position));
    }

    // A joint made by hand: a root-level bone node (its own unless given), a
    // name and a parent name that need not name anything.
    void AddJoint(ExportModel& model, const std::string& name, const std::string& parentName, INode* node = nullptr) {
        // Parentage exists here as a name alone, since the nodes made for these joints are all at
        // root level. Ordering results from such models therefore come from the names and not from
        // the scene's tree.
        ExportJoint joint;
        joint.node = node ? node : &Bone(name, nullptr, Point3(float(model.joints.size()), 0, 0));
        CopyName(joint.name, name.c_str());
        CopyName(joint.parentName, parentName.c_str());
        model.joints.push_back(std::move(joint));
    }

    // A vertex with its bone-name slot, as mesh conversion and the skin
    // bindings leave them (boneId deliberately not 255).
    void AddVertex(ExportModel& model, const std::string& boneName) {
        ExportVertex vertex;
        // A vertex that assembly failed to write would show up as 7, which is neither the unbound
        // mark nor an index that these tests expect.
        vertex.boneId = 7;
        model.vertices.push_back(vertex);
        VertexBoneName slot;
        CopyName(slot.name, boneName.c_str());
        // The slot at index k belongs to the vertex at index k, so both lists have to grow
        // together.
        model.vertexBoneNames.push_back(slot);
    }

    void Collect(ExportModel& model) { CollectNodes(&scene, model, options, axisConversion); }
    void Assemble(ExportModel& model) { AssembleSkeleton(model, options, axisConversion, walk); }

    MemScene scene;
    ExportOptions options;
    const Matrix3 axisConversion = AxisConversion();
    // Assemble hands this state on and the walk changes it, so a second Assemble in the same test
    // continues from where the first one stopped.
    KeyWalkState walk = {NoKeyTrack, 0};
};

// ---- The file's joint count -------------------------------------------------

// The joint count is 16 bits wide: joints past the 65535th in file order are
// left out with one box, so the file's count, its records and the summary
// all agree.
TEST_F(SkeletonAssembly, JointsPastTheFileCountAreLeftOutWithOneBox) {
    MemNode& bone = Bone("Bone", nullptr, Point3(0, 0, 0));
    ExportModel model(&scene);
    // All 65537 joints share one bone node, which spares the scene that many nodes; they differ by
    // name, and ordering needs nothing else.
    for (int j = 0; j < 65537; ++j)
        AddJoint(model, "J" + std::to_string(j), "", &bone);
    BoxRecorder boxes;
    Assemble(model);
    // 65537 unrelated joints: the ordering pass moves the first to the end.
    ASSERT_EQ(model.joints.size(), 65535u);
    EXPECT_EQ(FieldString(model.joints.front().name), "J1");
    // After ordering the list reads J1 to J65536 and then J0. Cutting it to 65535 drops J65536 and
    // J0, so the cut has to come after the ordering.
    EXPECT_EQ(FieldString(model.joints.back().name), "J65535");
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Too many joints: joints past the 65535th are left out.");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Warning");
    EXPECT_EQ(boxes.Boxes()[0].type, MB_ICONWARNING);

    // The summary is shown from the same model after the cut, so it must report 65535 joints and
    // not the 65537 that were added.
    ShowSummary(model);
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[1].text, SummaryText(65535, 0, 0, 0, 0, 0, 0));
}

// ---- Ordering -------------------------------------------------------------

struct OrderingRow {
    std::vector<std::pair<std::string, std::string>> before; // name, parent name
    std::vector<std::string> after;
};

// Rows print as "gc(child) child(root) root() -> child root gc".
void PrintTo(const OrderingRow& row, std::ostream* out) {
    // gtest calls this for the parameter of a failing row, so the message shows the joints and the
    // expected order in readable form.
    for (const auto& joint : row.before)
        *out << joint.first << "(" << joint.second << ") ";
    *out << "->";
    for (const std::string& name : row.after)
        *out << " " << name;
}

class JointOrdering : public SkeletonAssembly, public ::testing::WithParamInterface<OrderingRow> {};

TEST_P(JointOrdering, GivesTheOrderOfExistingFiles) {
    ExportModel model(&scene);
    for (const auto& joint : GetParam().before)
        AddJoint(model, joint.first, joint.second);
    Assemble(model);
    EXPECT_EQ(JointNames(model), GetParam().after);
}

// Take gc(child) child(root) root(). The first step swaps to child gc root and then rests, as gc
// names child. The second swaps the last two on all three tries, since neither names the other,
// and ends with child root gc. In the last row the very first pair already fits, so the pass stops
// there and root stays behind its child.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, JointOrdering,
    ::testing::Values(OrderingRow{{{"A", ""}, {"B", "A"}}, {"A", "B"}},
                      OrderingRow{{{"B", "A"}, {"A", ""}}, {"A", "B"}},
                      OrderingRow{{{"R1", ""}, {"R2", ""}}, {"R1", "R2"}},
                      OrderingRow{{{"R1", ""}, {"R2", ""}, {"R3", ""}}, {"R2", "R3", "R1"}},
                      OrderingRow{{{"root", ""}, {"child", "root"}, {"gc", "child"}}, {"root", "child", "gc"}},
                      OrderingRow{{{"gc", "child"}, {"child", "root"}, {"root", ""}}, {"child", "root", "gc"}},
                      OrderingRow{{{"child", "root"}, {"gc", "child"}, {"root", ""}}, {"child", "gc", "root"}}));

// The ordering pass as it is usually described, one exchange at a time.
std::vector<std::string> SwapOneByOne(std::vector<std::pair<std::string, std::string>> joints) {
    const size_t n = joints.size();
    for (size_t i = 1; i < n; ++i) {
        bool exchanged = false;
        // The same pair is tested n times, and an unrelated pair swaps every time, so the parity
        // of n decides the outcome. Two roots swap twice and stay as they were; three roots swap
        // three times at each step, which carries the first one to the end.
        for (size_t k = 0; k < n; ++k)
            if (joints[i].second != joints[i - 1].first) {
                std::swap(joints[i - 1], joints[i]);
                exchanged = true;
            }
        // One step without an exchange ends the whole pass, even if pairs further on are still out
        // of order.
        if (!exchanged)
            break;
    }
    std::vector<std::string> names;
    for (const auto& joint : joints)
        names.push_back(joint.first);
    return names;
}

TEST_F(SkeletonAssembly, OrderingMatchesExchangingOneAtATimeForEveryParentChoice) {
    // Every choice of parent (none or any joint, itself included) for up to
    // five joints.
    const std::vector<std::string> names = {"J0", "J1", "J2", "J3", "J4"};
    // The nodes are made once and shared by all the models below; otherwise the scene would gain
    // new ones for each combination.
    std::vector<INode*> nodes;
    for (const std::string& name : names)
        nodes.push_back(&Bone(name, nullptr, Point3(0, 0, 0)));
    for (size_t n = 1; n <= names.size(); ++n) {
        // The choices form a counter of n digits in base n + 1. For five joints that gives 6 to
        // the 5th, or 7776 combinations, and 8476 over all sizes.
        std::vector<size_t> choice(n, 0); // 0: no parent, k: names[k - 1]
        for (;;) {
            std::vector<std::pair<std::string, std::string>> joints;
            for (size_t j = 0; j < n; ++j)
                joints.emplace_back(names[j], choice[j] ? names[choice[j] - 1] : "");
            // Assemble reorders the joints in place, so each combination needs a fresh model,
            // while the untouched pairs in joints serve as input for the reference.
            ExportModel model(&scene);
            for (size_t j = 0; j < n; ++j)
                AddJoint(model, joints[j].first, joints[j].second, nodes[j]);
            Assemble(model);
            ASSERT_EQ(JointNames(model), SwapOneByOne(joints)) << "n = " << n;

            size_t digit = 0;
            // Adds one to the counter with carry: for n = 2 the choices go 0 0, 1 0, 2 0, 0 1 and
            // so on. When the carry runs out of the last digit, all combinations have been used.
            while (digit < n && ++choice[digit] > n)
                choice[digit++] = 0;
            if (digit == n)
                break;
        }
    }
}

// ---- Vertex binding -------------------------------------------------------

TEST_F(SkeletonAssembly, OneJointBindsTheVerticesThatNameIt) {
    ExportModel model(&scene);
    AddJoint(model, "Hip", "");
    AddVertex(model, "Hip");
    AddVertex(model, "");
    // A name that merely starts with the joint's name must not match; the comparison covers the
    // whole name.
    AddVertex(model, "Hipster");
    AddVertex(model, "Hip");
    Assemble(model);
    EXPECT_EQ(BoneIds(model), (std::vector<int>{0, 255, 255, 0}));
}

TEST_F(SkeletonAssembly, IndicesAreThoseOfTheFinalOrder) {
    ExportModel model(&scene);
    AddJoint(model, "gc", "child");
    AddJoint(model, "child", "root");
    AddJoint(model, "root", "");
    AddVertex(model, "root");
    AddVertex(model, "gc");
    AddVertex(model, "child");
    Assemble(model);
    ASSERT_EQ(JointNames(model), (std::vector<std::string>{"child", "root", "gc"}));
    // The joints were added as gc, child, root but end as child, root, gc. Binding before the
    // ordering would give 2, 0, 1 instead of 1, 2, 0.
    EXPECT_EQ(BoneIds(model), (std::vector<int>{1, 2, 0}));
}

TEST_F(SkeletonAssembly, TwoJointsOfOneNameBindToTheFirstInFinalOrder) {
    ExportModel model(&scene);
    AddJoint(model, "Twin", "");
    AddJoint(model, "Twin", "");
    AddJoint(model, "Other", "");
    // Both twins carry the same name, so the node pointer is what tells them apart once the order
    // has changed.
    INode* collectedSecond = model.joints[1].node;
    AddVertex(model, "Twin");
    Assemble(model);
    // Three roots: the pass moves the first joint to the end.
    ASSERT_EQ(JointNames(model), (std::vector<std::string>{"Twin", "Other", "Twin"}));
    EXPECT_EQ(model.joints[0].node, collectedSecond);
    EXPECT_EQ(BoneIds(model), (std::vector<int>{0}));
}

TEST_F(SkeletonAssembly, NamesCompareWithinTheirThirtyTwoBytes) {
    const std::string name40 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789wxyz";
    ExportModel model(&scene);
    AddJoint(model, name40, "");
    // The first 32 bytes, A to Z and 0 to 5, equal those of the joint, so the different tail does
    // not matter. The next vertex has 31 of them and stays unbound, which shows that the 32nd byte
    // still counts.
    AddVertex(model, name40.substr(0, 32) + "different tail");
    AddVertex(model, name40.substr(0, 31));
    Assemble(model);
    EXPECT_EQ(BoneIds(model), (std::vector<int>{0, 255}));
}

TEST_F(SkeletonAssembly, VertexOfAMergedBoneBindsToTheEarlierJoint) {
    Bone("First", nullptr, Point3(3, 0, 0));
    Bone("Kept", nullptr, Point3(0, 0, 0));
    Bone("Merged", nullptr, Point3(0, 0, 0.0001f));
    ExportModel model(&scene);
    Collect(model);
    // Makes sure that Merged really was folded into Kept, 0.0001 away, before the binding is
    // tested; without a redirect the result would say nothing about it.
    ASSERT_EQ(model.boneRedirects.size(), 1u);
    AddVertex(model, "Merged");
    AddVertex(model, "Kept");
    AddVertex(model, "First");
    Assemble(model);
    ASSERT_EQ(JointNames(model), (std::vector<std::string>{"First", "Kept"}));
    EXPECT_EQ(BoneIds(model), (std::vector<int>{1, 1, 0}));
}

TEST_F(SkeletonAssembly, VertexOfAnUnselectedBoneBindsToTheJointOfItsParent) {
    options.selectedBonesOnly = true;
    MemNode& hip = Bone("Hip", nullptr, Point3(0, 0, 0)).SetSelected(true);
    // Spine is not selected and gets no joint of its own, so its vertices follow the redirect to
    // Hip, the selected bone above it.
    Bone("Spine", &hip, Point3(0, 0, 1));
    ExportModel model(&scene);
    Collect(model);
    AddVertex(model, "Spine");
    Assemble(model);
    EXPECT_EQ(BoneIds(model), (std::vector<int>{0}));
}

TEST_F(SkeletonAssembly, VertexOfANonBoneNodeStaysUnbound) {
    scene.AddNode("Helper").SetObject(scene.MakeDummy());
    Bone("Hip", nullptr, Point3(0, 0, 0));
    Bone("HipCopy", nullptr, Point3(0, 0, 0)); // a redirect, so the host is asked
    ExportModel model(&scene);
    Collect(model);
    ASSERT_EQ(model.boneRedirects.size(), 1u);
    // Helper exists but is no bone, and NoSuchNode is not in the scene, so both stay at 255.
    // HipCopy shows that the redirect itself works in the same run.
    AddVertex(model, "Helper");
    AddVertex(model, "NoSuchNode");
    AddVertex(model, "HipCopy");
    Assemble(model);
    EXPECT_EQ(BoneIds(model), (std::vector<int>{255, 255, 0}));
}

TEST_F(SkeletonAssembly, UnboundVertexStaysUnbound) {
    Bone("Hip", nullptr, Point3(0, 0, 0));
    Bone("HipCopy", nullptr, Point3(0, 0, 0));
    ExportModel model(&scene);
    Collect(model);
    // The scene holds a redirect on purpose: an empty bone name must stay unbound even when
    // redirects are being followed.
    AddVertex(model, "");
    Assemble(model);
    EXPECT_EQ(BoneIds(model), (std::vector<int>{255}));
}

TEST_F(SkeletonAssembly, RedirectToABoneWithoutAJointLeavesTheVertexUnbound) {
    options.selectedBonesOnly = true;
    // A is an unselected root (no joint, no redirect); B, unselected below
    // it, is redirected to A.
    MemNode& a = Bone("A", nullptr, Point3(0, 0, 0));
    MemNode& b = Bone("B", &a, Point3(0, 0, 1));
    Bone("C", &b, Point3(0, 0, 2)).SetSelected(true);
    // A second bone named B has a joint; the vertex still does not reach it,
    // since the host names the first B, whose stand-in has no joint.
    Bone("B", nullptr, Point3(5, 0, 0)).SetSelected(true);
    ExportModel model(&scene);
    Collect(model);
    // The joint called B is the separate root at x = 5. A match by name alone would bind the first
    // vertex to it with index 1, where 255 is expected.
    ASSERT_EQ(JointNames(model), (std::vector<std::string>{"C", "B"}));
    AddVertex(model, "B");
    AddVertex(model, "C");
    Assemble(model);
    EXPECT_EQ(BoneIds(model), (std::vector<int>{255, 0}));
}

TEST_F(SkeletonAssembly, NoJointsLeaveEveryVertexUnbound) {
    ExportModel model(&scene);
    AddVertex(model, "Hip");
    AddVertex(model, "");
    Assemble(model);
    EXPECT_EQ(BoneIds(model), (std::vector<int>{255, 255}));

    // Bones not exported: no bone-name slots at all.
    options.exportBones = false;
    ExportModel withoutBones(&scene);
    // There are three vertices and no slots, so assembly must not index the slots by vertex. The
    // boneId of 0 set below would pass for a bound vertex if it were not overwritten.
    withoutBones.vertices.resize(3);
    withoutBones.vertices[1].boneId = 0;
    Assemble(withoutBones);
    EXPECT_EQ(BoneIds(withoutBones), (std::vector<int>{255, 255, 255}));
    EXPECT_TRUE(withoutBones.joints.empty());
}

TEST_F(SkeletonAssembly, VerticesOfJointsPastThe128thAreLeftUnboundWithOneWarning) {
    ExportModel model(&scene);
    // A chain keeps the collected order: the pass stops at once.
    for (int j = 0; j < 131; ++j)
        AddJoint(model, "J" + std::to_string(j), j ? "J" + std::to_string(j - 1) : "");
    AddVertex(model, "J130");
    AddVertex(model, "J127");
    AddVertex(model, "J128");
    AddVertex(model, "J0");
    AddVertex(model, "J130");
    BoxRecorder boxes;
    Assemble(model);

    EXPECT_EQ(model.joints.size(), 131u);
    EXPECT_EQ(FieldString(model.joints[130].name), "J130");
    // J127 is the 128th joint and the last one a vertex can use, with index 127. J128 and J130
    // give 255, though all 131 joints remain in the model. Three vertices are affected and one box
    // is shown.
    EXPECT_EQ(BoneIds(model), (std::vector<int>{255, 127, 255, 0, 255}));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, kTooManyJointsText);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Warning");
    EXPECT_EQ(boxes.Boxes()[0].type, MB_ICONWARNING);
}

TEST_F(SkeletonAssembly, ManyJointsWithoutVerticesPastThe128thShowNoWarning) {
    ExportModel model(&scene);
    // With 200 joints but no vertex on those past the 128th, nothing is lost, so the warning
    // depends on the vertices and not on the joint count.
    for (int j = 0; j < 200; ++j)
        AddJoint(model, "J" + std::to_string(j), j ? "J" + std::to_string(j - 1) : "");
    AddVertex(model, "J127");
    AddVertex(model, "");
    BoxRecorder boxes;
    Assemble(model);
    EXPECT_EQ(BoneIds(model), (std::vector<int>{127, 255}));
    EXPECT_TRUE(boxes.Boxes().empty());
}

// ---- Poses and keys -------------------------------------------------------

TEST_F(SkeletonAssembly, ExportAnimationClearGivesNoKeysButRestPoses) {
    MemTMController* controller = scene.MakeTMController();
    // The controller has keys so that the empty key lists below come from the animation option
    // being off and not from a lack of keys.
    controller->AddRotationKeyTimes({0, 960}).AddPositionKeyTimes({480});
    MemNode& hip = Bone("Hip", nullptr, Point3(0, 0, 1));
    Bone("Spine", &hip, Point3(0, 0, 1.5f)).SetTMController(controller);
    ExportModel model(&scene);
    Collect(model);
    BoxRecorder boxes;
    Assemble(model);

    ASSERT_EQ(JointNames(model), (std::vector<std::string>{"Hip", "Spine"}));
    // Host Z up becomes file Y up: the root carries the frame change.
    ExpectNear(Position(model.joints[0]), Point3(0, 1, 0));
    ExpectNear(Rotation(model.joints[0]), Point3(-kPi / 2, 0, 0));
    // Spine is given relative to Hip: 1.5 - 1 = 0.5 along the host's Z. It keeps that axis and has
    // no rotation, because the frame change sits in the root and must not be applied twice.
    ExpectNear(Position(model.joints[1]), Point3(0, 0, 0.5f));
    ExpectNear(Rotation(model.joints[1]), Point3(0, 0, 0));
    for (const ExportJoint& joint : model.joints) {
        EXPECT_TRUE(joint.rotationKeys.empty());
        EXPECT_TRUE(joint.positionKeys.empty());
        EXPECT_EQ(int(joint.numKeyFramesRot), 0);
        EXPECT_EQ(int(joint.numKeyFramesTrans), 0);
    }
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(SkeletonAssembly, RestPoseIsThePoseAtTheStartOfTheRange) {
    scene.SetTime(160, 30, 480, 960);
    Bone("Hip", nullptr, Point3(0, 0, 0)).SetPositionKey(0, Point3(0, 0, 1)).SetPositionKey(480, Point3(0, 0, 2));
    ExportModel model(&scene);
    Collect(model);
    Assemble(model);
    ASSERT_EQ(model.joints.size(), 1u);
    // At tick 480 the host position is 2 along Z, which becomes 2 along the file's Y. Reading the
    // pose at tick 0 would give 1.
    ExpectNear(Position(model.joints[0]), Point3(0, 2, 0));
}

TEST_F(SkeletonAssembly, WrappedAroundKeysReachTheFileInTimeOrder) {
    options.exportAnimation = true;
    scene.SetTime(160, 30, 720, 1440);
    MemTMController* controller = scene.MakeTMController();
    controller->AddRotationKeyTimes({480, 960, 1440}).AddPositionKeyTimes({480, 1440});
    Bone("Hip", nullptr, Point3(0, 0, 0)).SetTMController(controller);
    ExportModel model(&scene);
    Collect(model);
    Assemble(model);

    ASSERT_EQ(model.joints.size(), 1u);
    const ExportJoint& joint = model.joints[0];
    // Collected as 960, 1440, 480 and 1440, 480: the search starts at 720.
    EXPECT_EQ(Times(joint.rotationKeys), (std::vector<float>{Seconds(480), Seconds(960), Seconds(1440)}));
    EXPECT_EQ(Times(joint.positionKeys), (std::vector<float>{Seconds(480), Seconds(1440)}));
    EXPECT_EQ(int(joint.numKeyFramesRot), 3);
    EXPECT_EQ(int(joint.numKeyFramesTrans), 2);
}

// The float-track walk's state carries from one joint to the next in the
// joints' final order: Parent, collected after Child, is ordered first and
// leaves the walk inside an Euler controller after one track; Child's
// transform controller is itself a float track, met before any other
// controller, so it counts as that controller's second (Y) track.
TEST_F(SkeletonAssembly, TheKeyWalksStateCarriesAcrossJointsInTheirFinalOrder) {
    options.exportAnimation = true;
    MemNode& parent = Bone("Parent", nullptr, Point3(0, 0, 0));
    MemNode& child = Bone("Child", &parent, Point3(0, 1, 0));
    MemControl* euler = scene.MakeControl(CTRL_ROTATION_CLASS_ID, EULER_CONTROL_CLASS_ID);
    euler->AddSub(scene.MakeFloatTrack({320}));
    parent.SetTMController(&scene.MakeTMController()->SetRotationController(euler));
    child.SetTMController(scene.MakeFloatTrack({640}));
    ExportModel model(&scene);
    // Child is added first on purpose. The ordering swaps the two, since Child names Parent, and
    // the keys are then walked in the new order.
    AddJoint(model, "Child", "Parent", &child);
    AddJoint(model, "Parent", "", &parent);
    walk = {NoKeyTrack, 0};
    BoxRecorder boxes;

    Assemble(model);

    ASSERT_EQ(JointNames(model), (std::vector<std::string>{"Parent", "Child"}));
    EXPECT_EQ(Times(model.joints[0].rotationKeys), std::vector<float>{Seconds(320)});
    // The track at 640 becomes a rotation key because the track kind set while walking Parent is
    // still in force. Child's own controller names no kind.
    EXPECT_EQ(Times(model.joints[1].rotationKeys), std::vector<float>{Seconds(640)});
    EXPECT_TRUE(model.joints[1].positionKeys.empty());
    EXPECT_EQ(walk.trackKind, RotationKeyTrack);
    // Two float tracks were met, one in each joint, so the component index has gone from 0 to 2.
    EXPECT_EQ(walk.componentIndex, 2);
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(SkeletonAssembly, FloatTrackKeysReachTheFileInTimeOrderWithTheirValues) {
    options.exportAnimation = true;
    // X keys at 0 and 480, Y at 480 and 960, Z at 240: collected in the
    // order 0, 480, 960, 240.
    MemTMController* controller = scene.MakeTMController();
    controller->SetRotationController(scene.MakeEulerXYZ({0, 480}, {480, 960}, {240}));
    MemNode& hip = Bone("Hip", nullptr, Point3(0, 0, 0)).SetTMController(controller);
    // Turns about host Z that grow with time, so each key's value tells its time.
    const std::vector<std::pair<int, float>> turns = {{0, 0.0f}, {240, 0.1f}, {480, 0.2f}, {960, 0.4f}};
    for (const auto& turn : turns)
        hip.SetEulerRotationKey(turn.first, 0, 0, turn.second);
    ExportModel model(&scene);
    Collect(model);
    Assemble(model);

    ASSERT_EQ(model.joints.size(), 1u);
    const ExportJoint& joint = model.joints[0];
    // Tick 480 is keyed on both X and Y but appears once, so five track keys give four joint keys.
    ASSERT_EQ(Times(joint.rotationKeys), (std::vector<float>{Seconds(0), Seconds(240), Seconds(480), Seconds(960)}));
    for (size_t k = 0; k < turns.size(); ++k) {
        const JointKey key = joint.rotationKeys[k];
        EXPECT_NEAR(key.value[0], 0.0f, 1e-5f) << k;
        EXPECT_NEAR(key.value[1], 0.0f, 1e-5f) << k;
        // The size of the turn is compared without its sign. A value left at its collected place
        // during sorting would show here, since the four turns all differ.
        EXPECT_NEAR(std::fabs(key.value[2]), turns[k].second, 1e-5f) << k;
    }
    EXPECT_TRUE(joint.positionKeys.empty());
    EXPECT_EQ(int(joint.numKeyFramesRot), 4);
    EXPECT_EQ(int(joint.numKeyFramesTrans), 0);
}

// A key count in the file is 16 bits wide. A longer list keeps its first
// 65535 keys in time order (here the search wraps around, so they are not
// the first ones collected) and the export shows one warning for all joints.
TEST_F(SkeletonAssembly, KeysPastThe65535thAreLeftOutInTimeOrderWithOneWarning) {
    options.exportAnimation = true;
    const TimeValue frame = 160;
    // The range starts at frame 100, so the search reaches frames 0 to 99 last. Cutting the list
    // before sorting it would lose some of those early keys.
    scene.SetTime(frame, 30, 100 * frame, 70000 * frame);
    struct KeyedBone {
        const char* name;
        int rotationKeys;
        int positionKeys;
    };
    // The counts surround the 16-bit limit: 65535 just fits, while 65536 and 131072 would both
    // wrap to 0 and 65537 to 1 if they were stored without a cut.
    const KeyedBone bones[] = {{"Long", 65537, 65536}, {"Exact", 65535, 2}, {"Double", 2 * 65536, 0}};
    float x = 0; // apart, so that no two are merged
    for (const KeyedBone& bone : bones) {
        MemTMController* controller = scene.MakeTMController();
        for (int k = 0; k < bone.rotationKeys; ++k)
            controller->AddRotationKeyTimes({k * frame});
        for (int k = 0; k < bone.positionKeys; ++k)
            controller->AddPositionKeyTimes({k * frame});
        Bone(bone.name, nullptr, Point3(x++, 0, 0)).SetTMController(controller);
    }
    ExportModel model(&scene);
    Collect(model);
    BoxRecorder boxes;
    Assemble(model);

    ASSERT_EQ(model.joints.size(), 3u);
    // Joints are looked up by name because three unrelated roots do not keep their collected
    // order: Long moves to the end.
    for (const KeyedBone& bone : bones) {
        const ExportJoint* joint = nullptr;
        for (const ExportJoint& j : model.joints)
            if (FieldString(j.name) == bone.name)
                joint = &j;
        ASSERT_NE(joint, nullptr) << bone.name;
        const std::size_t rotationKept = std::min(bone.rotationKeys, 65535);
        const std::size_t positionKept = std::min(bone.positionKeys, 65535);
        ASSERT_EQ(joint->rotationKeys.size(), rotationKept) << bone.name;
        ASSERT_EQ(joint->positionKeys.size(), positionKept) << bone.name;
        EXPECT_EQ(std::size_t(joint->numKeyFramesRot), rotationKept) << bone.name;
        EXPECT_EQ(std::size_t(joint->numKeyFramesTrans), positionKept) << bone.name;
        // Checking each time shows that the kept keys are frames 0 to 65534 without a gap. For
        // Long the rotation keys at frames 65535 and 65536 are the ones dropped.
        for (std::size_t k = 0; k < rotationKept; ++k)
            ASSERT_EQ(joint->rotationKeys[k].time, Seconds(int(k) * frame)) << bone.name << " key " << k;
        for (std::size_t k = 0; k < positionKept; ++k)
            ASSERT_EQ(joint->positionKeys[k].time, Seconds(int(k) * frame)) << bone.name << " key " << k;
    }
    // Three lists are too long, two in Long and one in Double, and together they raise a single
    // box.
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Animation too long: keys past the 65535th of a joint are left out.");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Warning");
    EXPECT_EQ(boxes.Boxes()[0].type, MB_ICONWARNING);
}

TEST_F(SkeletonAssembly, KeyListsThatFitShowNoWarning) {
    options.exportAnimation = true;
    MemTMController* controller = scene.MakeTMController();
    // One key per tick gives exactly 65535, the largest count that 16 bits hold. Most of these
    // keys lie past the end of the range at 960 and still count.
    for (int k = 0; k < 65535; ++k)
        controller->AddRotationKeyTimes({k});
    Bone("Hip", nullptr, Point3(0, 0, 0)).SetTMController(controller);
    ExportModel model(&scene);
    Collect(model);
    BoxRecorder boxes;
    Assemble(model);
    ASSERT_EQ(model.joints.size(), 1u);
    EXPECT_EQ(int(model.joints[0].numKeyFramesRot), 65535);
    EXPECT_TRUE(boxes.Boxes().empty());
}

} // namespace
