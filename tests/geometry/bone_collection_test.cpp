// Bone collection: which bones become joints, which are dropped with a
// redirect, and what each joint's names, parent and world position hold.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "geometry/node_collector.h"
#include "memhost/memory_scene.h"
#include "model/axis_conversion.h"
#include "model/export_model.h"
#include "support/name_fields.h"
#include "model/export_options.h"

namespace {

using Redirects = std::vector<std::pair<INode*, INode*>>;

// The pairs hold the removed node first and its target second, in the model's order, so comparing
// two lists checks the order of the redirects along with their content.
Redirects RedirectPairs(const ExportModel& model) {
    Redirects pairs;
    for (const BoneRedirect& redirect : model.boneRedirects)
        pairs.emplace_back(redirect.removedNode, redirect.targetNode);
    return pairs;
}

// Looks at 32 bytes from the pointer on and does not stop at a terminator, so bytes left over
// behind a short name are noticed too.
bool AllZero(const char* field) {
    for (int i = 0; i < 32; ++i)
        if (field[i] != 0)
            return false;
    return true;
}

// GoogleTest builds a new fixture for each test, so bones, options and selection never carry over
// from one test to the next. A test adds its bones first, then builds a model on the scene and
// calls Collect.
class BoneCollection : public ::testing::Test {
protected:
    void SetUp() override {
        // Collection depends on this switch: with it clear, the walk leaves both the joints and
        // the redirects empty, as the last test shows.
        options.exportBones = true;
        scene.SetTime(160, 30, 0, 960);
    }

    // A bone object at a world position, selected.
    MemNode& Bone(const std::string& name, MemNode* parent, const Point3& position) {
        // The chain returns the scene's own node, so a test can compare its address with the node
        // pointers in joints and redirects. Bones are selected from the start, so a test about
        // selection has to deselect the ones it wants left out.
        return scene.AddNode(name, parent)
            .SetObject(scene.MakeBoneObject())
            .SetNodeTM(TransMatrix(position))
            .SetSelected(true);
    }

    // The whole scene walked into a new model, as an export does it.
    void Collect(ExportModel& model) { CollectNodes(&scene, model, options, axisConversion); }

    MemScene scene;
    ExportOptions options;
    const Matrix3 axisConversion = AxisConversion();
};

TEST_F(BoneCollection, FirstBoneBecomesAJointWithEveryFieldSet) {
    MemNode& hip = Bone("Hip", nullptr, Point3(1, 2, 3));
    ExportModel model(&scene);
    Collect(model);

    // An ASSERT ends the test at once, so the index below is not reached when no joint was
    // collected.
    ASSERT_EQ(model.joints.size(), 1u);
    EXPECT_TRUE(model.boneRedirects.empty());
    const ExportJoint& joint = model.joints[0];
    EXPECT_EQ(joint.node, &hip);
    // A bone added without a parent sits directly under the scene's root. The root is not a bone,
    // so the parent pointer stays null and the parent name stays zero.
    EXPECT_EQ(joint.parentNode, nullptr);
    EXPECT_EQ(FieldString(joint.name), "Hip");
    EXPECT_TRUE(AllZero(joint.name + 3));
    EXPECT_TRUE(AllZero(joint.parentName));
    // The cast makes a temporary, so the macro's reference binds to that and not to the record's
    // member, and a failure prints a number.
    EXPECT_EQ(int(joint.flags), 0);
    // The position is the plain host translation. The axis conversion passed to CollectNodes has
    // not been applied to it.
    EXPECT_EQ(joint.worldPosition, Point3(1, 2, 3));
    // Collecting a bone adds no animation keys: both key lists stay empty and their counts stay at
    // zero.
    EXPECT_TRUE(joint.rotationKeys.empty());
    EXPECT_TRUE(joint.positionKeys.empty());
    EXPECT_EQ(int(joint.numKeyFramesRot), 0);
    EXPECT_EQ(int(joint.numKeyFramesTrans), 0);
}

// The comparison is a strict less-than: at 0.0005 from A neither bone is in reach. C lies on
// another axis in the negative direction and is about 0.00071 from B, so those two stay apart as
// well.
TEST_F(BoneCollection, BonesExactlyTheMergeDistanceApartAreBothKept) {
    Bone("A", nullptr, Point3(0, 0, 0));
    Bone("B", nullptr, Point3(0.0005f, 0, 0));
    Bone("C", nullptr, Point3(0, 0, -0.0005f));
    ExportModel model(&scene);
    Collect(model);

    EXPECT_EQ(JointNames(model), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_TRUE(model.boneRedirects.empty());
}

// 0.0004999 is below 0.0005, so B gets no joint and one redirect instead. The bone met first keeps
// its joint, hence B is the removed node and A the target.
TEST_F(BoneCollection, BoneJustInsideTheMergeDistanceIsRedirectedToTheEarlierJoint) {
    MemNode& a = Bone("A", nullptr, Point3(0, 0, 0));
    MemNode& b = Bone("B", nullptr, Point3(0, 0.0004999f, 0));
    ExportModel model(&scene);
    Collect(model);

    EXPECT_EQ(JointNames(model), (std::vector<std::string>{"A"}));
    EXPECT_EQ(RedirectPairs(model), (Redirects{{&b, &a}}));
}

// The distance is Euclidean: a diagonal offset whose components are all
// well inside 0.0005 but whose length is not keeps both bones, and one just
// inside by length merges, whatever the offset's sign or axes.
TEST_F(BoneCollection, MergeDistanceIsTheLengthOfADiagonalOffset) {
    // The offset is B's position minus A's; merged tells whether B is expected to disappear into
    // A.
    struct Case {
        Point3 offset;
        bool merged;
    };
    const Case cases[] = {
        {Point3(0.0003f, 0.0003f, 0.0003f), false},    // length 0.00052, largest component 0.0003
        {Point3(-0.0004f, 0.0004f, 0), false},         // length 0.00057
        {Point3(0.00028f, -0.00028f, 0.00028f), true}, // length 0.000485, component sum 0.00084
        {Point3(0.00035f, 0, -0.00035f), true},        // length 0.000495
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset.x << " " << c.offset.y << " " << c.offset.z);
        // A scene of its own for each case keeps the bones of the earlier cases out of reach. With
        // one shared scene, the A of the second case would merge into the A of the first.
        MemScene local;
        MemNode& a = local.AddNode("A").SetObject(local.MakeBoneObject()).SetNodeTM(TransMatrix(Point3(1, 2, 3)));
        // Adding the offset to (1, 2, 3) rounds it to the float grid there, by about a
        // ten-millionth at most. The lengths in the table keep further from 0.0005 than that, so
        // rounding cannot turn a case round.
        MemNode& b =
            local.AddNode("B").SetObject(local.MakeBoneObject()).SetNodeTM(TransMatrix(Point3(1, 2, 3) + c.offset));
        ExportModel model(&local);
        // Collect walks the fixture's scene, so the local one is handed to CollectNodes directly.
        CollectNodes(&local, model, options, axisConversion);
        if (c.merged) {
            EXPECT_EQ(JointNames(model), (std::vector<std::string>{"A"}));
            EXPECT_EQ(RedirectPairs(model), (Redirects{{&b, &a}}));
        } else {
            EXPECT_EQ(JointNames(model), (std::vector<std::string>{"A", "B"}));
            EXPECT_TRUE(model.boneRedirects.empty());
        }
    }
}

// B merges into A and leaves no joint behind, so C can find only A. Both redirects therefore name
// A, and no redirect leads to a removed bone here.
TEST_F(BoneCollection, ThreeBonesAtOnePlaceAllGoToTheFirst) {
    MemNode& a = Bone("A", nullptr, Point3(5, 5, 5));
    MemNode& b = Bone("B", nullptr, Point3(5, 5, 5));
    MemNode& c = Bone("C", nullptr, Point3(5, 5, 5));
    ExportModel model(&scene);
    Collect(model);

    EXPECT_EQ(JointNames(model), (std::vector<std::string>{"A"}));
    EXPECT_EQ(RedirectPairs(model), (Redirects{{&b, &a}, {&c, &a}}));
}

// Joints are tried in the order they were made and the first one nearer than 0.0005 wins. B is
// 0.0006 from A and so keeps its own joint, yet C still goes to A because A is tried before B.
TEST_F(BoneCollection, MergeGoesToTheFirstJointInReachNotTheNearest) {
    MemNode& a = Bone("A", nullptr, Point3(0, 0, 0));
    Bone("B", nullptr, Point3(0.0006f, 0, 0));
    // 0.00045 from A, 0.00015 from B.
    MemNode& c = Bone("C", nullptr, Point3(0.00045f, 0, 0));
    ExportModel model(&scene);
    Collect(model);

    EXPECT_EQ(JointNames(model), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(RedirectPairs(model), (Redirects{{&c, &a}}));
}

TEST_F(BoneCollection, WorldPositionIsTheTranslationAtTimeZero) {
    // The range starts at tick 480, away from zero, so that a position read at the start of the
    // range would differ from one read at time 0.
    scene.SetTime(160, 30, 480, 960);
    MemNode& moving = Bone("Moving", nullptr, Point3(0, 0, 0));
    // Read at tick 480, Moving would stand at (4, 5, 6) and Still would get a joint of its own,
    // giving two joints and no redirect. Read at 0, both stand at (1, 2, 3) and Still merges.
    moving.SetPositionKey(0, Point3(1, 2, 3)).SetPositionKey(480, Point3(4, 5, 6));
    // At time 0 the two bones share a place; at the range's start they do not.
    Bone("Still", nullptr, Point3(1, 2, 3));
    ExportModel model(&scene);
    Collect(model);

    ASSERT_EQ(model.joints.size(), 1u);
    EXPECT_EQ(model.joints[0].worldPosition, Point3(1, 2, 3));
    EXPECT_EQ(model.boneRedirects.size(), 1u);
}

// The bones are at least half a unit apart, so none merge and the joints follow the chain: Hip at
// 0, Spine at 1, Head at 2. A parent is named by the bone directly above, not by the top of the
// chain.
TEST_F(BoneCollection, BoneParentGivesParentNodeAndName) {
    MemNode& hip = Bone("Hip", nullptr, Point3(0, 0, 1));
    MemNode& spine = Bone("Spine", &hip, Point3(0, 0, 1.5f));
    Bone("Head", &spine, Point3(0, 0, 2));
    ExportModel model(&scene);
    Collect(model);

    ASSERT_EQ(model.joints.size(), 3u);
    EXPECT_EQ(model.joints[1].parentNode, &hip);
    EXPECT_EQ(FieldString(model.joints[1].parentName), "Hip");
    EXPECT_EQ(model.joints[2].parentNode, &spine);
    EXPECT_EQ(FieldString(model.joints[2].parentName), "Spine");
}

// The walk goes on below nodes that are not bones, so their child bones are still collected. Such
// a parent gives no joint, and the child is recorded without a parent instead of naming a node
// that is no bone.
TEST_F(BoneCollection, BonesUnderADummyAMeshOrTheRootAreRootJoints) {
    MemNode& dummy = scene.AddNode("Dummy").SetObject(scene.MakeDummy());
    MemNode& mesh = scene.AddNode("Mesh").SetObject(scene.MakeObject(GEOMOBJECT_CLASS_ID, MEM_BOX_CLASS_ID));
    // A dummy under a biped controller is still no bone.
    MemNode& bipedDummy = scene.AddNode("BipedDummy")
                              .SetObject(scene.MakeDummy())
                              .SetTMController(scene.MakeTMController(BIPSLAVE_CONTROL_CLASS_ID));
    Bone("UnderDummy", &dummy, Point3(1, 0, 0));
    Bone("UnderMesh", &mesh, Point3(2, 0, 0));
    Bone("UnderBipedDummy", &bipedDummy, Point3(3, 0, 0));
    Bone("UnderRoot", nullptr, Point3(4, 0, 0));
    ExportModel model(&scene);
    Collect(model);

    EXPECT_EQ(JointNames(model), (std::vector<std::string>{"UnderDummy", "UnderMesh", "UnderBipedDummy", "UnderRoot"}));
    for (const ExportJoint& joint : model.joints) {
        // The joint's name is added to the message because the loop would otherwise not tell which
        // of the four failed.
        EXPECT_EQ(joint.parentNode, nullptr) << FieldString(joint.name);
        EXPECT_TRUE(AllZero(joint.parentName)) << FieldString(joint.name);
    }
}

// In the scene C's parent is B, but B was redirected to A. The parent is looked up through the
// redirects, so both the pointer and the name in C's joint are A's, and C does not refer to a bone
// without a joint.
TEST_F(BoneCollection, ChildOfAMergedBoneHangsOnTheMergeTarget) {
    MemNode& a = Bone("A", nullptr, Point3(0, 0, 0));
    MemNode& b = Bone("B", nullptr, Point3(0, 0, 0));
    Bone("C", &b, Point3(0, 0, 1));
    ExportModel model(&scene);
    Collect(model);

    EXPECT_EQ(JointNames(model), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(RedirectPairs(model), (Redirects{{&b, &a}}));
    EXPECT_EQ(model.joints[1].parentNode, &a);
    EXPECT_EQ(FieldString(model.joints[1].parentName), "A");
}

// Bones are selected by the fixture, so both are deselected here while selectedBonesOnly keeps its
// default. They become joints all the same, one unit apart so that merging plays no part.
TEST_F(BoneCollection, SelectionIsIgnoredUnlessSelectedBonesOnly) {
    MemNode& a = Bone("A", nullptr, Point3(0, 0, 0));
    a.SetSelected(false);
    Bone("B", &a, Point3(0, 0, 1)).SetSelected(false);
    ExportModel model(&scene);
    Collect(model);

    EXPECT_EQ(JointNames(model), (std::vector<std::string>{"A", "B"}));
}

// A bone left out for not being selected gets a redirect to its bone parent, though the two are a
// full unit apart: this redirect has nothing to do with distance. Child's parent lookup then lands
// on Grandparent.
TEST_F(BoneCollection, UnselectedBoneHandsItsChildrenToItsBoneParent) {
    options.selectedBonesOnly = true;
    MemNode& grandparent = Bone("Grandparent", nullptr, Point3(0, 0, 0));
    MemNode& parent = Bone("Parent", &grandparent, Point3(0, 0, 1));
    parent.SetSelected(false);
    Bone("Child", &parent, Point3(0, 0, 2));
    ExportModel model(&scene);
    Collect(model);

    EXPECT_EQ(JointNames(model), (std::vector<std::string>{"Grandparent", "Child"}));
    EXPECT_EQ(RedirectPairs(model), (Redirects{{&parent, &grandparent}}));
    EXPECT_EQ(model.joints[1].parentNode, &grandparent);
    EXPECT_EQ(FieldString(model.joints[1].parentName), "Grandparent");
}

// The unselected bone has no bone above it, so there is no target and no redirect is made. The
// child's parent stays as the scene has it: parentNode and parentName can thus refer to a bone
// that is not among the joints.
TEST_F(BoneCollection, ChildOfAnUnselectedRootBoneKeepsNamingIt) {
    options.selectedBonesOnly = true;
    MemNode& root = Bone("UnselectedRoot", nullptr, Point3(0, 0, 0));
    root.SetSelected(false);
    Bone("Child", &root, Point3(0, 0, 1));
    ExportModel model(&scene);
    Collect(model);

    EXPECT_EQ(JointNames(model), (std::vector<std::string>{"Child"}));
    EXPECT_TRUE(model.boneRedirects.empty());
    EXPECT_EQ(model.joints[0].parentNode, &root);
    EXPECT_EQ(FieldString(model.joints[0].parentName), "UnselectedRoot");
}

// Each unselected bone is redirected to its own parent, whether or not that parent was left out as
// well. C's lookup takes one step, from B to A, and ends on a bone that has no joint although R
// has one.
TEST_F(BoneCollection, TwoUnselectedBonesInARowAreFollowedOnlyOnce) {
    options.selectedBonesOnly = true;
    MemNode& r = Bone("R", nullptr, Point3(0, 0, 0));
    MemNode& a = Bone("A", &r, Point3(0, 0, 1));
    MemNode& b = Bone("B", &a, Point3(0, 0, 2));
    a.SetSelected(false);
    b.SetSelected(false);
    Bone("C", &b, Point3(0, 0, 3));
    ExportModel model(&scene);
    Collect(model);

    EXPECT_EQ(JointNames(model), (std::vector<std::string>{"R", "C"}));
    EXPECT_EQ(RedirectPairs(model), (Redirects{{&a, &r}, {&b, &a}}));
    // B goes to A, and A's own redirect is not followed.
    EXPECT_EQ(model.joints[1].parentNode, &a);
    EXPECT_EQ(FieldString(model.joints[1].parentName), "A");
}

// Selection is decided before distance. Before has no bone parent and so gets neither joint nor
// redirect, which leaves the place free for Kept. After shares that place too, but its redirect
// names Parent at (9, 9, 9).
TEST_F(BoneCollection, UnselectedBoneIsNeitherMergedNorAMergeTarget) {
    options.selectedBonesOnly = true;
    MemNode& parent = Bone("Parent", nullptr, Point3(9, 9, 9));
    Bone("Before", nullptr, Point3(0, 0, 0)).SetSelected(false);
    MemNode& kept = Bone("Kept", nullptr, Point3(0, 0, 0));
    MemNode& after = Bone("After", &parent, Point3(0, 0, 0));
    after.SetSelected(false);
    ExportModel model(&scene);
    Collect(model);

    // "Before" left no joint to merge with; "After" goes to its parent, not
    // to the joint it sits on.
    EXPECT_EQ(JointNames(model), (std::vector<std::string>{"Parent", "Kept"}));
    EXPECT_EQ(model.joints[1].node, &kept);
    EXPECT_EQ(RedirectPairs(model), (Redirects{{&after, &parent}}));
}

// The names are 32 and 40 characters long. The longer one is cut to its first 32 in the joint's
// own name and in the child's parent name alike, so the two fields still match each other.
TEST_F(BoneCollection, NamesOf32AndMoreCharactersFillTheFieldWithoutATerminator) {
    const std::string name32 = "abcdefghijklmnopqrstuvwxyz012345";
    const std::string name40 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789wxyz";
    MemNode& parent = Bone(name40, nullptr, Point3(0, 0, 0));
    Bone(name32, &parent, Point3(0, 0, 1));
    ExportModel model(&scene);
    Collect(model);

    ASSERT_EQ(model.joints.size(), 2u);
    // The comparison is given a length of 32 because a full field has no terminator for a string
    // function to stop at.
    EXPECT_EQ(std::memcmp(model.joints[0].name, name40.data(), 32), 0);
    EXPECT_EQ(std::memcmp(model.joints[1].name, name32.data(), 32), 0);
    EXPECT_EQ(std::memcmp(model.joints[1].parentName, name40.data(), 32), 0);
}

// Many bones, most of them in one small cube and within reach of others,
// some far out or not at a finite place: every bone becomes a joint or goes
// to the first joint within reach, exactly as a look at every joint before
// it decides.
TEST_F(BoneCollection, ManyBonesMergeAsALookAtEveryEarlierJointWould) {
    // A fixed seed and unsigned arithmetic, which wraps at 32 bits, give the same number sequence
    // in each run, so a failure can be repeated.
    std::uint32_t state = 7;
    auto next = [&state]() {
        state = state * 1664525u + 1013904223u;
        // Dropping the low 8 bits leaves 24, which a float holds exactly. Divided by 2 to the 24th
        // they give a value from 0 up to but not including 1.
        return float(state >> 8) / float(1u << 24);
    };
    std::vector<Point3> places;
    for (int b = 0; b < 3000; ++b) {
        // A third of the bones lie in a cube of side 0.001, where many are in reach of each other;
        // the rest spread over a cube of side 0.02.
        const float spread = b % 3 == 0 ? 0.001f : 0.02f;
        // The compiler may evaluate the three calls in any order, so the axes can swap values
        // between builds. The result does not suffer, since the expected list is worked out from
        // these same places.
        places.push_back(Point3(spread * next(), spread * next(), spread * next()));
    }
    const float inf = std::numeric_limits<float>::infinity();
    // Two of these seven merge: the second 3e38 bone, 0.0001 from the first, and the second -1e20
    // bone, at distance 0. The two infinite ones both stay, because infinity minus infinity is NaN
    // and NaN is not below 0.0005; the NaN bone stays for the same reason.
    for (const Point3& odd : {Point3(3e38f, 0, 0), Point3(3e38f, 0, 0.0001f), Point3(inf, 0, 0), Point3(inf, 0, 0),
                              Point3(std::nanf(""), 0, 0), Point3(-1e20f, 1, 1), Point3(-1e20f, 1, 1)})
        places.push_back(odd);
    std::vector<MemNode*> nodes;
    for (std::size_t b = 0; b < places.size(); ++b)
        nodes.push_back(&Bone("B" + std::to_string(b), nullptr, places[b]));
    ExportModel model(&scene);
    Collect(model);

    // The rule, one joint after another.
    std::vector<std::size_t> kept;
    Redirects expected;
    // This loop is the plain definition that the collector must agree with: kept holds the indices
    // of the bones with a joint, in joint order, and each bone is measured against all of them
    // until one is in reach.
    for (std::size_t b = 0; b < places.size(); ++b) {
        bool merged = false;
        for (std::size_t k : kept) {
            const Point3 d = places[k] - places[b];
            // The squares of huge offsets overflow to infinity, which is not below the limit, so
            // far-off bones count as out of reach of the cube.
            if (std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) < 0.0005f) {
                expected.emplace_back(nodes[b], nodes[k]);
                merged = true;
                // Stopping here makes the earliest joint the target, even if a later one is
                // nearer.
                break;
            }
        }
        if (!merged)
            kept.push_back(b);
    }
    // Equal sizes are required first, because the loop below indexes the model's joints by the
    // expected count.
    ASSERT_EQ(model.joints.size(), kept.size());
    for (std::size_t j = 0; j < kept.size(); ++j)
        EXPECT_EQ(model.joints[j].node, nodes[kept[j]]) << j;
    EXPECT_EQ(RedirectPairs(model), expected);
    EXPECT_GT(expected.size(), 100u); // the cube is crowded enough to merge often
}

TEST_F(BoneCollection, ExportBonesClearCollectsNothing) {
    // B sits on A, so it would leave a redirect if bones were still collected; both lists have to
    // stay empty.
    options.exportBones = false;
    MemNode& a = Bone("A", nullptr, Point3(0, 0, 0));
    Bone("B", &a, Point3(0, 0, 0));
    ExportModel model(&scene);
    Collect(model);

    EXPECT_TRUE(model.joints.empty());
    EXPECT_TRUE(model.boneRedirects.empty());
}

} // namespace
