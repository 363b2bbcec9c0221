// The scene walk: which nodes become meshes, which go to bone collection and
// which are left alone, and the bone and biped tests behind that choice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/node_collector.h"
#include "memhost/memory_scene.h"
#include "model/axis_conversion.h"
#include "model/export_model.h"
#include "model/export_options.h"
#include "skeleton/bone_kinds.h"
#include "support/test_support.h"

namespace {

// Packed record fields are read by value: the test macros take references,
// which must not bind to a misaligned member.
template <class T>
T ByValue(T value) {
    return value;
}

// MakeObject turns each of these into a scene object. None gives a null pointer, so the node has
// no object at all.
enum class ObjectKind { None, Mesh, Camera, Light, Dummy, PointHelper, OldBone, BoneObject };
enum class ControllerKind { None, Plain, BipedSlave, BipedBody };
// Ignored means the model stays wholly empty, Bone means one joint and no group, and Mesh means
// one group and no joint.
enum class Outcome { Ignored, Bone, Mesh };

// One row of the table. Rows are filled by position and five of the fields are bools in a row, so
// swapping two of them still compiles and quietly tests something else. The isBone and isBiped
// answers concern the node alone: BoneObjectBonesClear expects isBone to be true although the
// export flag makes its outcome Ignored.
struct ClassificationCase {
    // Serves as node name, expected group name and test name, so it must be unique in the table
    // and hold only characters that googletest accepts in a test name.
    const char* name;
    ObjectKind object;
    ControllerKind controller;
    bool exportBones;
    bool exportGeometry;
    bool hidden;
    bool isBone;
    bool isBiped;
    Outcome outcome;
};

Object* MakeObject(MemScene& scene, ObjectKind kind) {
    switch (kind) {
    case ObjectKind::None:
        return nullptr;
    case ObjectKind::Mesh:
        return scene.MakeMeshObject(MakeBoxMesh(1.0f));
    case ObjectKind::Camera:
        return scene.MakeCamera();
    case ObjectKind::Light:
        return scene.MakeLight();
    case ObjectKind::Dummy:
        return scene.MakeDummy();
    case ObjectKind::PointHelper:
        // Built from raw IDs, while the dummy has a maker of its own. The table needs both kinds,
        // because under a biped controller this helper becomes a bone and a dummy is ignored.
        return scene.MakeObject(HELPER_CLASS_ID, Class_ID(0x2060, 0));
    case ObjectKind::OldBone:
        return scene.MakeOldBone();
    case ObjectKind::BoneObject:
        return scene.MakeBoneObject();
    }
    // Reached only by a value outside the enum, since each enumerator returns from the switch.
    return nullptr;
}

Control* MakeController(MemScene& scene, ControllerKind kind) {
    switch (kind) {
    case ControllerKind::None:
        return nullptr;
    case ControllerKind::Plain:
        return scene.MakeTMController();
    case ControllerKind::BipedSlave:
        return scene.MakeTMController(BIPSLAVE_CONTROL_CLASS_ID);
    case ControllerKind::BipedBody:
        return scene.MakeTMController(BIPBODY_CONTROL_CLASS_ID);
    }
    return nullptr;
}

// googletest builds a new fixture for each test and each table row, so the scene, options and
// model never carry anything over from one to the next.
class NodeCollection : public ::testing::Test {
protected:
    // Options must be set before this is called, as the collector is built and run here in one go.
    // The check afterwards shows that the collector points at the caller's model and not at a
    // copy.
    void Walk() {
        NodeCollector collector(&scene, options, axisConversion);
        collector.Collect(model);
        EXPECT_EQ(collector.model, &model);
    }
    // Ignored rows rest on this list of containers. A container added to the model has to be added
    // here too, or output that lands in it goes unnoticed.
    bool ModelIsEmpty() const {
        return model.vertices.empty() && model.triangles.empty() && model.groups.empty() && model.joints.empty() &&
               model.boneRedirects.empty() && model.materials.empty() && model.vertexBoneNames.empty();
    }

    BoxRecorder boxes;
    MemScene scene;
    // Takes the address of the scene, so it has to stay declared after it: members are initialised
    // in declaration order.
    ExportModel model{&scene};
    ExportOptions options;
    const Matrix3 axisConversion = AxisConversion();
};

class Classification : public NodeCollection, public ::testing::WithParamInterface<ClassificationCase> {};

TEST_P(Classification, NodeGoesWhereItsObjectAndControllerSay) {
    const ClassificationCase& c = GetParam();
    options.exportBones = c.exportBones;
    options.exportGeometry = c.exportGeometry;
    MemNode& node = scene.AddNode(c.name);
    node.SetObject(MakeObject(scene, c.object));
    node.SetTMController(MakeController(scene, c.controller));
    node.SetHidden(c.hidden);

    // Both tests are asked before the walk and do not stop the case when they fail, so one run
    // shows whether the predicate, the routing or both went wrong.
    EXPECT_EQ(IsBone(&node), c.isBone);
    EXPECT_EQ(IsBiped(&node), c.isBiped);
    Walk();

    switch (c.outcome) {
    case Outcome::Ignored:
        EXPECT_TRUE(ModelIsEmpty());
        break;
    case Outcome::Bone:
        // The first bone of an export always becomes a joint.
        ASSERT_EQ(model.joints.size(), 1u);
        // Matters most for MeshUnderBipedSlave: its box could be exported as geometry and that
        // flag is set, yet the node must give a joint and no vertices.
        EXPECT_TRUE(model.groups.empty());
        EXPECT_TRUE(model.vertices.empty());
        break;
    case Outcome::Mesh:
        ASSERT_EQ(model.groups.size(), 1u);
        EXPECT_STREQ(model.groups[0].name, c.name);
        // A box has 8 corners, and 6 sides of 2 triangles make 12.
        EXPECT_EQ(model.vertices.size(), 8u);
        EXPECT_EQ(model.triangles.size(), 12u);
        EXPECT_TRUE(model.joints.empty());
        break;
    }
    // No row, not even an ignored one, may show the user a message.
    EXPECT_TRUE(boxes.Boxes().empty());
}

using O = ObjectKind;
using C = ControllerKind;
// Makes the hidden rows stand out among the positional bools.
const bool kHidden = true;

// Several rows fix which test wins. Cameras and lights under a biped controller answer true to
// both predicates and are still ignored. MeshUnderBipedBodyBonesClear shows that a bone does not
// fall back to being a mesh when bones are off and geometry is on. NoObject shows that a biped
// controller alone does not make a biped.
INSTANTIATE_TEST_SUITE_P(
    Table, Classification,
    ::testing::Values(
        // name, object, controller, bones, geometry, hidden, IsBone, IsBiped, outcome
        ClassificationCase{"CameraUnderBiped", O::Camera, C::BipedSlave, true, true, false, true, true,
                           Outcome::Ignored},
        ClassificationCase{"LightUnderBiped", O::Light, C::BipedBody, true, true, false, true, true, Outcome::Ignored},
        ClassificationCase{"BoneObject", O::BoneObject, C::Plain, true, true, false, true, false, Outcome::Bone},
        ClassificationCase{"BoneObjectBonesClear", O::BoneObject, C::Plain, false, true, false, true, false,
                           Outcome::Ignored},
        ClassificationCase{"OldBone", O::OldBone, C::Plain, true, false, false, true, false, Outcome::Bone},
        ClassificationCase{"OldBoneWithoutController", O::OldBone, C::None, true, false, false, true, false,
                           Outcome::Bone},
        ClassificationCase{"BoneObjectUnderBiped", O::BoneObject, C::BipedSlave, true, true, false, true, true,
                           Outcome::Bone},
        ClassificationCase{"MeshUnderBipedSlave", O::Mesh, C::BipedSlave, true, true, false, true, true, Outcome::Bone},
        ClassificationCase{"MeshUnderBipedBodyBonesClear", O::Mesh, C::BipedBody, false, true, false, true, true,
                           Outcome::Ignored},
        ClassificationCase{"HelperUnderBiped", O::PointHelper, C::BipedBody, true, true, false, true, true,
                           Outcome::Bone},
        ClassificationCase{"DummyUnderBiped", O::Dummy, C::BipedSlave, true, true, false, false, false,
                           Outcome::Ignored},
        ClassificationCase{"Dummy", O::Dummy, C::Plain, true, true, false, false, false, Outcome::Ignored},
        ClassificationCase{"HelperPlain", O::PointHelper, C::Plain, true, true, false, false, false, Outcome::Ignored},
        ClassificationCase{"Mesh", O::Mesh, C::Plain, true, true, false, false, false, Outcome::Mesh},
        ClassificationCase{"MeshWithoutController", O::Mesh, C::None, false, true, false, false, false, Outcome::Mesh},
        ClassificationCase{"MeshGeometryClear", O::Mesh, C::Plain, true, false, false, false, false, Outcome::Ignored},
        ClassificationCase{"HiddenMesh", O::Mesh, C::Plain, false, true, kHidden, false, false, Outcome::Mesh},
        ClassificationCase{"HiddenBone", O::BoneObject, C::Plain, true, false, kHidden, true, false, Outcome::Bone},
        ClassificationCase{"NoObject", O::None, C::BipedSlave, true, true, false, false, false, Outcome::Ignored}),
    [](const ::testing::TestParamInfo<ClassificationCase>& info) { return std::string(info.param.name); });

TEST_F(NodeCollection, RootAndNullAreNeverBones) {
    // Either the object or the controller would make an ordinary node a bone, so the false answers
    // below can only come from its being the root.
    scene.Root().SetObject(scene.MakeBoneObject()).SetTMController(scene.MakeTMController(BIPBODY_CONTROL_CLASS_ID));
    EXPECT_FALSE(IsBone(&scene.Root()));
    EXPECT_FALSE(IsBiped(&scene.Root()));
    EXPECT_FALSE(IsBone(nullptr));
}

// Sets neither flag, so it also relies on ExportOptions starting with both clear.
TEST_F(NodeCollection, BothFlagsClearAddNothing) {
    scene.AddNode("Mesh").SetObject(scene.MakeMeshObject(MakeBoxMesh(1.0f)));
    scene.AddNode("Bone").SetObject(scene.MakeBoneObject());
    Walk();
    EXPECT_TRUE(ModelIsEmpty());
}

TEST_F(NodeCollection, MeshesKeepTheEnumerationOrder) {
    options.exportGeometry = true;
    const Mesh mesh = MakeBoxMesh(1.0f);
    MemNode& a = scene.AddNode("A").SetObject(scene.MakeMeshObject(mesh));
    scene.AddNode("B").SetObject(scene.MakeMeshObject(mesh));
    // Added after B but as a child of A, so depth-first order puts it between them: A, A1, B.
    scene.AddNode("A1", &a).SetObject(scene.MakeMeshObject(mesh));
    scene.AddNode("Cam", &a).SetObject(scene.MakeCamera());
    Walk();
    ASSERT_EQ(model.groups.size(), 3u);
    EXPECT_STREQ(model.groups[0].name, "A");
    EXPECT_STREQ(model.groups[1].name, "A1");
    EXPECT_STREQ(model.groups[2].name, "B");
    // Each mesh has vertices of its own.
    EXPECT_EQ(ByValue(model.triangles[12].vertexIndices[0]), 8);
}

// The file's group count is 16 bits wide: meshes met once it is full are
// left out, with one box after the walk.
TEST_F(NodeCollection, MeshesPastTheFileCountOfGroupsAreLeftOutWithOneBox) {
    options.exportGeometry = true;
    // One empty mesh shared by all the nodes keeps the test cheap. A mesh without vertices still
    // takes up a group.
    MemObject* empty = scene.MakeMeshObject(Mesh());
    for (int i = 0; i < 65537; ++i)
        scene.AddNode("Mesh" + std::to_string(i)).SetObject(empty);
    Walk();
    // The loop makes two meshes more than fit, Mesh65535 and Mesh65536, so a box for each mesh
    // left out would show up as two. Counting from 0, the last one kept is Mesh65534.
    ASSERT_EQ(model.groups.size(), 65535u);
    EXPECT_STREQ(model.groups.back().name, "Mesh65534");
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Too many objects: objects past the 65535th are left out.");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Warning");
    EXPECT_EQ(boxes.Boxes()[0].type, MB_ICONWARNING);
}

// The host's walk as the host runs it: its own code between the collector's
// calls, which notes any exception that would unwind through it.
class HostWalk : public IScene {
public:
    explicit HostWalk(MemScene& scene) : scene(scene) {}
    // Visits only the direct children of the root, which is enough for nodes added at the top
    // level. A node is counted before its callback runs, so one that aborts or throws is included.
    int EnumTree(ITreeEnumProc* proc) override {
        for (int i = 0; i < scene.Root().NumberOfChildren(); ++i) {
            ++visited;
            int result = TREE_CONTINUE;
            try {
                result = proc->callback(scene.Root().GetChildNode(i));
            } catch (...) {
                // Noted and then thrown on, so the walk hides nothing from its caller.
                crossed = true;
                throw;
            }
            if (result == TREE_ABORT)
                return 0;
        }
        return 1;
    }

    MemScene& scene;
    // Never reset: a second walk through the same object goes on counting from the first.
    int visited = 0;
    bool crossed = false;
};

// A type of its own, so EXPECT_THROW cannot be satisfied by some other exception.
struct StageFailure {};

// An exception unwinding through the host's own code would end the host (the
// plug-in's runtime cannot unwind another module's frames): a stage's
// exception stops the walk and leaves from Collect instead.
TEST_F(NodeCollection, AStagesExceptionNeverCrossesTheHostsWalk) {
    options.exportGeometry = true;
    // The texture face asks for texture vertex 5 while there is only vertex 0. Handling this mesh
    // raises a message box, which gives the presenter below its chance to throw in the middle of
    // the walk.
    const Mesh badTexture = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2, 1}}, {{0, 0, 0}}, {{0, 0, 5}});
    scene.AddNode("Bad").SetObject(scene.MakeMeshObject(badTexture));
    scene.AddNode("Next").SetObject(scene.MakeMeshObject(MakeBoxMesh(1.0f)));
    SetMessageBoxPresenter([](const char*, const char*, UINT) { throw StageFailure(); });
    HostWalk walk(scene);
    NodeCollector collector(&walk, options, axisConversion);

    EXPECT_THROW(collector.Collect(model), StageFailure);
    EXPECT_FALSE(walk.crossed);
    // Next was not reached, so the walk ended at Bad. This has to be checked before the second
    // Collect adds to the count.
    EXPECT_EQ(walk.visited, 1);
    // Collecting again starts afresh.
    SetMessageBoxPresenter([](const char*, const char*, UINT) {});
    EXPECT_NO_THROW(NodeCollector(&walk, options, axisConversion).Collect(model));
}

// A null scene is allowed: there is no walk, but the model is set. The evaluation test below uses
// this to call the callback by hand.
TEST_F(NodeCollection, WithoutASceneCollectOnlyTakesTheModel) {
    NodeCollector collector(nullptr, options, axisConversion);
    collector.Collect(model);
    EXPECT_EQ(collector.model, &model);
    EXPECT_TRUE(ModelIsEmpty());
}

// Forwards to a scene node and records how its world state is asked for.
class EvaluationSpy : public INode {
public:
    // Keeps a reference, so the node must outlive the spy.
    explicit EvaluationSpy(MemNode& n) : inner(n) {}

    struct Evaluation {
        TimeValue time;
        BOOL evalHidden;
    };
    std::vector<Evaluation> evaluations;

    Class_ID ClassID() override { return inner.ClassID(); }
    SClass_ID SuperClassID() override { return inner.SuperClassID(); }
    const MCHAR* GetName() override { return inner.GetName(); }
    int IsRootNode() override { return inner.IsRootNode(); }
    INode* GetParentNode() override { return inner.GetParentNode(); }
    int NumberOfChildren() override { return inner.NumberOfChildren(); }
    INode* GetChildNode(int i) override { return inner.GetChildNode(i); }
    int Selected() override { return inner.Selected(); }
    int IsHidden() override { return inner.IsHidden(); }
    Matrix3 GetNodeTM(TimeValue t, Interval* valid) override { return inner.GetNodeTM(t, valid); }
    Matrix3 GetObjectTM(TimeValue t, Interval* valid) override { return inner.GetObjectTM(t, valid); }
    Point3 GetObjOffsetPos() override { return inner.GetObjOffsetPos(); }
    // Only this call is recorded; the transform getters pass their time through unseen. Parents
    // and children come back as the plain nodes, so evaluations made on them are not recorded
    // either.
    const ObjectState& EvalWorldState(TimeValue time, BOOL evalHidden) override {
        evaluations.push_back({time, evalHidden});
        return inner.EvalWorldState(time, evalHidden);
    }
    Object* GetObjectRef() override { return inner.GetObjectRef(); }
    Control* GetTMController() override { return inner.GetTMController(); }
    Mtl* GetMtl() override { return inner.GetMtl(); }

private:
    MemNode& inner;
};

TEST_F(NodeCollection, NodesAreEvaluatedAtTimeZeroWithHiddenOnesIncluded) {
    // Nonzero values throughout, so a collector that took its time from the scene would not arrive
    // at 0. The model is built after this, unlike the fixture's own, which already exists when the
    // test body starts.
    scene.SetTime(160, 30, 480, 960);
    ExportModel late(&scene);
    options.exportGeometry = true;
    options.exportBones = true;
    MemNode& mesh = scene.AddNode("Mesh").SetObject(scene.MakeMeshObject(MakeBoxMesh(1.0f))).SetHidden(true);
    MemNode& biped = scene.AddNode("Pelvis").SetObject(scene.MakeMeshObject(MakeBoxMesh(1.0f)));
    biped.SetTMController(scene.MakeTMController(BIPBODY_CONTROL_CLASS_ID));
    EvaluationSpy meshSpy(mesh), bipedSpy(biped);

    // The spies are not part of the scene and no walk would find them. Collect runs first only to
    // hand over the model that the callbacks then fill.
    NodeCollector collector(nullptr, options, axisConversion);
    collector.Collect(late);
    EXPECT_EQ(collector.callback(&meshSpy), TREE_CONTINUE);
    EXPECT_EQ(collector.callback(&bipedSpy), TREE_CONTINUE);

    // The hidden mesh gives the one group. The biped's box goes to the bones and adds none.
    EXPECT_EQ(late.groups.size(), 1u);
    for (const EvaluationSpy* spy : {&meshSpy, &bipedSpy}) {
        // Without this, a node that was never evaluated would pass, as the loop below would have
        // nothing to check.
        ASSERT_FALSE(spy->evaluations.empty());
        for (const EvaluationSpy::Evaluation& e : spy->evaluations) {
            EXPECT_EQ(e.time, 0);
            // BOOL is an integer type, so any nonzero value counts as true and comparing with TRUE
            // would be too strict.
            EXPECT_NE(e.evalHidden, FALSE);
        }
    }
}

} // namespace
