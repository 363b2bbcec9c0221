// The in-memory host where its behaviour is not obvious: conversions and
// what they record, keyed parameters, keyed transforms, key search, key
// interfaces, modifier stacks and interface counting.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "memhost/memory_keyed_value.h"
#include "memhost/memory_scene.h"

namespace {

const float kPi = 3.14159265358979f;

// Compares all four rows of three, so the translation in row 3 counts as much as the axes. The
// tolerance of 1e-5 is absolute and fits the small values used here; much larger translations
// would need a wider one. EXPECT keeps going, so a failure lists each wrong entry with its place.
void ExpectMatrixNear(const Matrix3& actual, const Matrix3& expected) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(actual.m[r][c], expected.m[r][c], 1e-5f) << "row " << r << " column " << c;
}

// A face is given as three vertex indices and a smoothing group; the second face leaves the group
// out and gets 0. Texture faces are given apart from the faces, as three texture vertex indices
// each.
TEST(MemoryHost, MakeMeshFillsFacesAndTextureFaces) {
    Mesh mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2, 5}, {2, 1, 3}},
                         {{0, 0, 0}, {1, 0.25f, 0}}, {{0, 1, 1}, {1, 1, 7}});
    ASSERT_EQ(mesh.numVerts, 4);
    ASSERT_EQ(mesh.numFaces, 2);
    ASSERT_EQ(mesh.numTVerts, 2);
    EXPECT_EQ(mesh.verts[3], Point3(1, 1, 0));
    EXPECT_EQ(mesh.faces[0].v[2], 2u);
    EXPECT_EQ(mesh.faces[0].smGroup, 5u);
    EXPECT_EQ(mesh.faces[1].smGroup, 0u);
    EXPECT_EQ(mesh.tVerts[1].y, 0.25f);
    EXPECT_EQ(mesh.tvFace[1].t[2], 7u); // out of range on purpose: kept as given
}

// Without texture vertices tvFace is null, not an empty array, so code that reads a mesh has to
// check numTVerts or the pointer before it indexes texture faces.
TEST(MemoryHost, MakeMeshWithoutTextureVerticesHasNoTextureFaces) {
    Mesh mesh = MakeBoxMesh(1);
    EXPECT_EQ(mesh.numVerts, 8);
    EXPECT_EQ(mesh.numFaces, 12);
    EXPECT_EQ(mesh.numTVerts, 0);
    EXPECT_EQ(mesh.tvFace, nullptr);
}

// Two conversions at different times return one and the same TriObject, which the source object
// keeps and shows through Converted(). The caller therefore must not delete the result. The times
// are recorded in call order, negative ones included, so a test can tell when an object was
// converted.
TEST(MemoryHost, ConversionGivesTheSameOwnedTriObjectAndRecordsTimes) {
    MemScene scene;
    MemObject* box = scene.MakeMeshObject(MakeBoxMesh(1));
    Object* first = box->ConvertToType(-20, triObjectClassID);
    Object* second = box->ConvertToType(160, triObjectClassID);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, box->Converted());
    EXPECT_EQ(static_cast<TriObject*>(first)->GetMesh().numFaces, 12);
    EXPECT_EQ(box->ConvertTimes(), (std::vector<TimeValue>{-20, 160}));
}

// Three ways to get null: a conversion told to fail, an object without a mesh, and a class ID that
// is not the TriObject's. The failed call still records its time, so a test can see that a
// conversion was tried.
TEST(MemoryHost, ConversionFailsWhenToldOrWithoutMesh) {
    MemScene scene;
    MemObject* failing = scene.MakeMeshObject(MakeBoxMesh(1));
    failing->SetConversionFails(true);
    EXPECT_EQ(failing->ConvertToType(0, triObjectClassID), nullptr);
    EXPECT_EQ(failing->ConvertTimes().size(), 1u);
    EXPECT_EQ(scene.MakeCamera()->ConvertToType(0, triObjectClassID), nullptr);
    EXPECT_EQ(scene.MakeMeshObject(Mesh())->ConvertToType(0, Class_ID(0x1234, 0)), nullptr);
}

// Here the result is the object itself, not a separate one, so a caller that compares the result
// with its source sees that nothing new was made. The time is recorded all the same.
TEST(MemoryHost, TriObjectConvertsToItself) {
    MemScene scene;
    MemTriObject* tri = scene.MakeTriObject(MakeBoxMesh(1));
    EXPECT_EQ(tri->ConvertToType(30, triObjectClassID), tri);
    EXPECT_EQ(tri->ConvertTimes(), std::vector<TimeValue>{30});
}

// One row of the table below: the scene method that makes the object, held as a member pointer,
// and the two class IDs the object has to report.
struct ObjectKind {
    const char* label;
    MemObject* (MemScene::*make)();
    SClass_ID superClass;
    Class_ID classId;
};

TEST(MemoryHost, ObjectKindsCarryTheirClasses) {
    // The dummy and the old bone share the helper superclass and differ only in their class ID,
    // while the bone object has the superclass of ordinary geometry. Telling bones apart thus
    // takes both IDs.
    const ObjectKind kinds[] = {
        {"camera", &MemScene::MakeCamera, CAMERA_CLASS_ID, Class_ID(0x1001, 0)},
        {"light", &MemScene::MakeLight, LIGHT_CLASS_ID, Class_ID(0x1011, 0)},
        {"dummy", &MemScene::MakeDummy, HELPER_CLASS_ID, DUMMY_CLASS_ID},
        {"old bone", &MemScene::MakeOldBone, HELPER_CLASS_ID, BONE_CLASS_ID},
        {"bone object", &MemScene::MakeBoneObject, GEOMOBJECT_CLASS_ID, BONE_OBJ_CLASSID},
    };
    MemScene scene;
    for (const ObjectKind& kind : kinds) {
        // The parentheses are needed: a call binds tighter than .*, so without them this would try
        // to call the member pointer itself.
        MemObject* object = (scene.*kind.make)();
        EXPECT_EQ(object->SuperClassID(), kind.superClass) << kind.label;
        EXPECT_TRUE(object->ClassID() == kind.classId) << kind.label;
    }
}

// Left out, the second argument of EvalWorldState acts as TRUE: a hidden node still gives its
// object. Only an explicit FALSE makes the object null, and the caller then has to check for it.
TEST(MemoryHost, HiddenNodesAreEvaluatedOnlyWithEvalHidden) {
    MemScene scene;
    MemObject* box = scene.MakeMeshObject(MakeBoxMesh(1));
    MemNode& node = scene.AddNode("Hidden").SetObject(box).SetHidden(true);
    EXPECT_EQ(node.EvalWorldState(0).obj, box);
    EXPECT_EQ(node.EvalWorldState(0, FALSE).obj, nullptr);
    EXPECT_EQ(node.EvalWorldState(0, TRUE).obj, box);
}

TEST(MemoryHost, KeyedMaterialParametersInterpolateAndHold) {
    MemScene scene;
    MemStdMat* mat = scene.MakeStdMat("Skin");
    // Time 150 lies halfway between the two diffuse keys, so each channel is half of (1, 0.5,
    // 0.25). Opacity falls from 1 to 0 over 0..100, which leaves 0.75 at 25. The shine strength
    // has no keys and gives its constant at any time; 2.5 is kept, not cut to 1.
    mat->SetDiffuseKey(100, Color(0, 0, 0)).SetDiffuseKey(200, Color(1, 0.5f, 0.25f));
    mat->SetOpacityKey(0, 1.0f).SetOpacityKey(100, 0.0f).SetShinStr(2.5f);

    Color mid = mat->GetDiffuse(150);
    EXPECT_FLOAT_EQ(mid.r, 0.5f);
    EXPECT_FLOAT_EQ(mid.g, 0.25f);
    EXPECT_FLOAT_EQ(mid.b, 0.125f);
    EXPECT_FLOAT_EQ(mat->GetDiffuse(-50).r, 0.0f); // held before the first key
    EXPECT_FLOAT_EQ(mat->GetDiffuse(900).g, 0.5f); // held after the last key
    EXPECT_FLOAT_EQ(mat->GetOpacity(25), 0.75f);
    EXPECT_FLOAT_EQ(mat->GetShinStr(12345), 2.5f);

    mat->SetDiffuse(Color(0.1f, 0.2f, 0.3f)); // a constant drops the keys
    EXPECT_FLOAT_EQ(mat->GetDiffuse(150).b, 0.3f);
}

// An empty slot gives a null map, while a bitmap without a file gives a map whose name is null.
// Code that reads textures has to check both.
TEST(MemoryHost, SubTexmapSlotsHoldMapsById) {
    MemScene scene;
    MemBitmapTex* wood = scene.MakeBitmapTex("C:\\maps\\wood.jpg");
    MemBitmapTex* unnamed = scene.MakeBitmapTex(nullptr);
    MemStdMat* mat = scene.MakeStdMat("Wood");
    mat->SetSubTexmap(ID_DI, wood).SetSubTexmap(ID_OP, unnamed);
    EXPECT_EQ(mat->GetSubTexmap(ID_DI), wood);
    EXPECT_EQ(mat->GetSubTexmap(ID_OP), unnamed);
    EXPECT_EQ(mat->GetSubTexmap(ID_AM), nullptr);
    EXPECT_STREQ(wood->GetMapName(), "C:\\maps\\wood.jpg");
    EXPECT_EQ(unnamed->GetMapName(), nullptr);
    EXPECT_TRUE(scene.MakeTexmap()->ClassID() != BMTEX_CLASS_ID);

    // A null sub-material still takes up a slot and is counted, so the indices of its neighbours
    // do not shift; a walk over the slots must expect null.
    MemMtl* multi = scene.MakeMtl("Multi");
    multi->AddSubMtl(mat).AddSubMtl(nullptr);
    EXPECT_TRUE(multi->ClassID() == MULTI_CLASS_ID);
    EXPECT_EQ(multi->NumSubMtls(), 2);
    EXPECT_EQ(multi->GetSubMtl(0), mat);
}

// Halfway between no turn and a quarter turn about z the result is an eighth turn, pi / 4. Before
// time 0 and after time 100 the nearest key's rotation holds; nothing is extrapolated.
TEST(MemoryHost, KeyedRotationSlerpsAndHoldsOutsideItsKeys) {
    MemScene scene;
    MemNode& node = scene.AddNode("Spine");
    node.SetRotationKey(0, Quat()).SetRotationKey(100, Quat(RotateZMatrix(kPi / 2)));
    ExpectMatrixNear(node.GetNodeTM(50), RotateZMatrix(kPi / 4));
    ExpectMatrixNear(node.GetNodeTM(-30), Matrix3(TRUE));
    ExpectMatrixNear(node.GetNodeTM(1000), RotateZMatrix(kPi / 2));
}

// Position keys replace the whole translation of the static transform but leave its rotation. At
// 125, a quarter of the way from 100 to 200, the position is a quarter of (10, 20, -4), that is
// (2.5, 5, -1). At 0 the first key's origin holds, and the static (7, 7, 7) does not come back.
TEST(MemoryHost, KeyedPositionIsLinearAndKeepsTheStaticAxes) {
    MemScene scene;
    MemNode& node = scene.AddNode("Hip");
    node.SetNodeTM(RotateXMatrix(kPi / 2) * TransMatrix(Point3(7, 7, 7)));
    node.SetPositionKey(100, Point3(0, 0, 0)).SetPositionKey(200, Point3(10, 20, -4));
    Matrix3 expected = RotateXMatrix(kPi / 2);
    expected.SetTrans(Point3(2.5f, 5, -1));
    ExpectMatrixNear(node.GetNodeTM(125), expected);
    expected.SetTrans(Point3(0, 0, 0));
    ExpectMatrixNear(node.GetNodeTM(0), expected);
}

// Vectors are rows here, so the left factor applies first. At time 5 the x scale is 2, and the
// stretched x axis is then turned onto y: row 0 becomes (0, 2, 0). The other order would stretch
// row 1 instead. The single rotation key at 0 holds at time 5.
TEST(MemoryHost, KeyedScaleAppliesBeforeTheRotation) {
    MemScene scene;
    MemNode& node = scene.AddNode("Scaled");
    node.SetEulerRotationKey(0, 0, 0, kPi / 2).SetScaleKey(0, Point3(1, 1, 1)).SetScaleKey(10, Point3(3, 1, 1));
    ExpectMatrixNear(node.GetNodeTM(5), ScaleMatrix(Point3(2, 1, 1)) * RotateZMatrix(kPi / 2));
}

TEST(MemoryHost, NodeWithoutKeysUsesItsStaticTransformAtEveryTime) {
    MemScene scene;
    Matrix3 tm = RotateYMatrix(0.3f) * TransMatrix(Point3(1, 2, 3));
    MemNode& node = scene.AddNode("Static").SetNodeTM(tm);
    ExpectMatrixNear(node.GetNodeTM(-500), tm);
    ExpectMatrixNear(node.GetNodeTM(4800), tm);
}

// With SetRelativeToParent the child's transform is local and is combined with the parent's at the
// time asked for. The child sits one unit along the parent's x; at 100 the parent has turned a
// quarter about z, so the child stands at (0, 1, 0), and at 0 it is still at x 1.
TEST(MemoryHost, RelativeNodeFollowsItsKeyedParent) {
    MemScene scene;
    MemNode& parent = scene.AddNode("Upper");
    parent.SetRotationKey(0, Quat()).SetRotationKey(100, Quat(RotateZMatrix(kPi / 2)));
    MemNode& child = scene.AddNode("Lower", &parent);
    child.SetNodeTM(TransMatrix(Point3(1, 0, 0))).SetRelativeToParent(true);
    Point3 elbow = child.GetNodeTM(100).GetTrans();
    EXPECT_NEAR(elbow.x, 0, 1e-6f);
    EXPECT_NEAR(elbow.y, 1, 1e-6f);
    EXPECT_NEAR(child.GetNodeTM(0).GetTrans().x, 1, 1e-6f);
}

// One search: where it starts, its direction and kinds, whether a key must be found, and the time
// expected in the output. Where nothing is found, next is the value the output held before the
// call.
struct NextKeyCase {
    TimeValue from;
    DWORD flags;
    BOOL found;
    TimeValue next;
};

TEST(MemoryHost, NextKeySearchSelectsKindsAndWrapsAround) {
    MemScene scene;
    MemTMController* tm = scene.MakeTMController();
    // The rotation times are added out of order on purpose: the search has to go by time, not by
    // the order of adding.
    tm->AddRotationKeyTimes({300, 100, 200}).AddPositionKeyTimes({50, 200});
    const DWORD right = NEXTKEY_RIGHT, rot = NEXTKEY_ROT, pos = NEXTKEY_POS;
    // The start itself never counts as the next key unless the search wraps round to it. From 100
    // to the right the answer is 200; from 300 no rotation key follows, so it wraps to 100. With
    // both kinds, 60 leads to 100, the nearest of either: the next position key would be 200.
    const NextKeyCase cases[] = {
        {-1, right | rot, TRUE, 100},  // a key at the start of the search comes first
        {100, right | rot, TRUE, 200}, // strictly after
        {149, right | rot, TRUE, 200},         {300, right | rot, TRUE, 100}, // past the last key: the first
        {-1, right | pos, TRUE, 50},           {200, right | pos, TRUE, 50},
        {60, right | rot | pos, TRUE, 100},                                          // both kinds together
        {250, NEXTKEY_LEFT | rot, TRUE, 200},  {100, NEXTKEY_LEFT | rot, TRUE, 300}, // before the first key: the last
        {0, right | NEXTKEY_SCALE, FALSE, -7},
    };
    for (const NextKeyCase& c : cases) {
        // No key lies at -7, so the search for scale keys, of which there are none, also shows
        // that a failed search leaves the output alone.
        TimeValue next = -7;
        EXPECT_EQ(tm->GetNextKeyTime(c.from, c.flags, next), c.found) << c.from << " flags " << c.flags;
        EXPECT_EQ(next, c.next) << c.from << " flags " << c.flags;
    }
    TimeValue untouched = -7;
    // This controller was given no key times at all, so there is nothing to wrap round to and the
    // search fails.
    EXPECT_EQ(scene.MakeTMController(BIPSLAVE_CONTROL_CLASS_ID)->GetNextKeyTime(0, right | rot, untouched), FALSE);
}

// The search over several kinds is the search over all their times
// together: checked against a plain scan of the merged times, from every
// time around the keys, for every choice of kinds and both directions.
TEST(MemoryHost, NextKeySearchOverSeveralKindsIsTheSearchOfTheirTimesTogether) {
    MemScene scene;
    MemTMController* tm = scene.MakeTMController();
    // The times are chosen to interleave: 30 is in two kinds, 0 and negative times occur, and the
    // scale keys lie outside all others, so the outermost key depends on the kinds chosen.
    const std::vector<TimeValue> rotation = {-40, 0, 30, 90}, position = {10, 30, 95}, scale = {-50, 200};
    for (TimeValue t : rotation)
        tm->AddRotationKeyTimes({t});
    for (TimeValue t : position)
        tm->AddPositionKeyTimes({t});
    for (TimeValue t : scale)
        tm->AddScaleKeyTimes({t});
    // The three low bits of kinds stand for rotation, position and scale, so 0 to 7 runs through
    // each choice. With 0 no kind flag is passed, and the merged list below then takes the times
    // of all three kinds: naming no kind means searching them all.
    for (DWORD kinds = 0; kinds < 8; ++kinds) {
        const DWORD flagsOfKinds =
            (kinds & 1 ? NEXTKEY_ROT : 0) | (kinds & 2 ? NEXTKEY_POS : 0) | (kinds & 4 ? NEXTKEY_SCALE : 0);
        std::vector<TimeValue> merged;
        if (kinds == 0 || (kinds & 1))
            merged.insert(merged.end(), rotation.begin(), rotation.end());
        if (kinds == 0 || (kinds & 2))
            merged.insert(merged.end(), position.begin(), position.end());
        if (kinds == 0 || (kinds & 4))
            merged.insert(merged.end(), scale.begin(), scale.end());
        for (bool left : {false, true}) {
            const DWORD flags = flagsOfKinds | (left ? NEXTKEY_LEFT : NEXTKEY_RIGHT);
            // The starts reach past the outermost keys, -50 and 200, on both sides, so wrapping is
            // tested in both directions as well as starts on and between keys.
            for (TimeValue from = -60; from <= 210; ++from) {
                // Nearest strictly on the searched side, else wrapped round.
                bool found = false;
                TimeValue expected = 0;
                for (TimeValue t : merged)
                    if (left ? t < from : t > from)
                        if (!found || (left ? t > expected : t < expected)) {
                            expected = t;
                            found = true;
                        }
                // Nothing lies on the searched side, so the search wraps: to the right it takes
                // the earliest time of all, to the left the latest. With rotation keys alone,
                // starting at 95 to the right gives -40. Since found is still false, the first
                // time is taken whatever expected holds.
                if (!found)
                    for (TimeValue t : merged)
                        if (!found || (left ? t > expected : t < expected)) {
                            expected = t;
                            found = true;
                        }
                TimeValue next = -7;
                // The merged list is never empty, so a key must be found each time. ASSERT stops
                // at the first mismatch, which keeps one mistake from being reported for thousands
                // of searches.
                ASSERT_EQ(tm->GetNextKeyTime(from, flags, next), TRUE) << from << " flags " << flags;
                ASSERT_EQ(next, expected) << from << " flags " << flags;
            }
        }
    }
}

// Between any two of many keys the value is interpolated between exactly
// those two; it holds before the first key and after the last.
TEST(MemoryHost, KeyedValueInterpolatesBetweenItsTwoNearestKeys) {
    // The constant 5 must not show once there are keys: before the first key the value is that
    // key's 0.
    MemKeyedValue<float> value(5.0f);
    // The remainder rises in tens to 60 and drops back to 0, so the values alone do not give away
    // the order of the keys, and interpolating between the wrong pair shows up.
    for (TimeValue t = 300; t >= 0; t -= 10) // out of order on purpose
        value.SetKey(t, float(t % 70));
    EXPECT_EQ(value.At(-100), 0.0f);
    EXPECT_EQ(value.At(1000), float(300 % 70));
    for (TimeValue t = 0; t < 300; ++t) {
        const TimeValue before = t / 10 * 10, after = before + 10;
        // The results are compared exactly, so this has to follow the same steps as the value
        // under test: the fraction worked out in double, then cut to float. At 65 the keys are 60
        // (value 60) and 70 (value 0), the fraction is 0.5 and the result 30.
        const float u = float(double(t - before) / 10.0);
        const float a = float(before % 70), b = float(after % 70);
        ASSERT_EQ(value.At(t), a + (b - a) * u) << t;
    }
}

// Nothing lies after 80, so the search wraps round and returns 80 again, and still reports
// success. A loop that walks the keys by repeated searches must therefore stop once the time no
// longer advances, or it never ends.
TEST(MemoryHost, SingleKeyIsFoundAgainFromItself) {
    MemScene scene;
    MemTMController* tm = scene.MakeTMController();
    tm->AddPositionKeyTimes({80});
    TimeValue next = 0;
    ASSERT_TRUE(tm->GetNextKeyTime(80, NEXTKEY_RIGHT | NEXTKEY_POS, next));
    EXPECT_EQ(next, 80);
}

// The path runs from the node to its transform controller, then to position, rotation and scale in
// slots 0 to 2, then to one track per axis. Slots that were not set are null but still counted.
// The y axis has no keys here, yet its float track exists.
TEST(MemoryHost, AnimationTreeReachesFloatTracksThroughTheNode) {
    MemScene scene;
    MemTMController* tm = scene.MakeTMController();
    MemControl* euler = scene.MakeEulerXYZ({0, 10}, {}, {5});
    tm->SetRotationController(euler);
    MemNode& node = scene.AddNode("Bone").SetTMController(tm);

    ASSERT_EQ(node.NumSubs(), 1);
    EXPECT_EQ(node.SubAnim(0), tm);
    ASSERT_EQ(tm->NumSubs(), 3);
    EXPECT_EQ(tm->SubAnim(0), nullptr);
    EXPECT_EQ(tm->SubAnim(1), euler);
    EXPECT_EQ(tm->SubAnim(2), nullptr);
    EXPECT_TRUE(euler->ClassID() == EULER_CONTROL_CLASS_ID);
    ASSERT_EQ(euler->NumSubs(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(euler->SubAnim(i)->ClassID() == HYBRIDINTERP_FLOAT_CLASS_ID);
    EXPECT_TRUE(scene.MakePositionXYZ({}, {}, {})->ClassID() == IPOS_CONTROL_CLASS_ID);
}

TEST(MemoryHost, KeyControlFillsBezierFloatKeysInTimeOrder) {
    MemScene scene;
    MemFloatTrack* track = scene.MakeFloatTrack({20});
    // The track starts with a key at 20, and -10 is added later, but index 0 is the key at -10.
    track->AddKey(-10, 1.5f).AddKey(20, 4.0f); // the second key at 20 replaces the first
    IKeyControl* keys = GetKeyControlInterface(track);
    ASSERT_NE(keys, nullptr);
    ASSERT_EQ(keys->GetNumKeys(), 2);
    IBezFloatKey key;
    keys->GetKey(0, &key);
    EXPECT_EQ(key.time, -10);
    EXPECT_EQ(key.val, 1.5f);
    keys->GetKey(1, &key);
    EXPECT_EQ(key.time, 20);
    EXPECT_EQ(key.val, 4.0f);
    EXPECT_EQ(scene.Counters().keyControlsGiven, 1);
    EXPECT_EQ(scene.Counters().Outstanding(), 0); // key interfaces are not given back

    // A track that does not offer the interface gives null, and the refused request is not
    // counted: the count stays at 1.
    track->SetOffersKeyControl(false);
    EXPECT_EQ(track->GetInterface(I_KEYCONTROL), nullptr);
    EXPECT_EQ(scene.Counters().keyControlsGiven, 1);
}

// Rotation controllers may hold more than three tracks, and a slot may hold a track where a
// compound controller is expected. Code that walks the tree should go by NumSubs and ClassID, not
// by a fixed shape.
TEST(MemoryHost, ControllersTakeExtraOrMisplacedFloatTracks) {
    MemScene scene;
    MemControl* euler = scene.MakeEulerXYZ({0}, {0}, {0});
    euler->AddSub(scene.MakeFloatTrack({40}));
    EXPECT_EQ(euler->NumSubs(), 4);
    MemTMController* tm = scene.MakeTMController();
    tm->SetRotationController(scene.MakeFloatTrack({10})); // a float track right under the PRS
    EXPECT_TRUE(tm->SubAnim(1)->ClassID() == HYBRIDINTERP_FLOAT_CLASS_ID);
}

// The look-up takes the whole name, so "Bone" does not match "Bone01". Of two nodes with one name
// it gives the one added first, here also the one higher in the tree. A null name gives null.
TEST(MemoryHost, NameLookUpGivesTheFirstNodeOfAName) {
    MemScene scene;
    MemNode& first = scene.AddNode("Bone01");
    MemNode& parent = scene.AddNode("Arm");
    scene.AddNode("Bone01", &parent);
    EXPECT_EQ(scene.GetINodeByName("Bone01"), &first);
    EXPECT_EQ(scene.GetINodeByName("Arm"), &parent);
    EXPECT_EQ(scene.GetINodeByName("Bone"), nullptr);
    EXPECT_EQ(scene.GetINodeByName(nullptr), nullptr);
}

// Each AddModifier puts its modifier on top, so index 0 is the one added last. GetObjectRef gives
// the derived object that carries the stack, while EvalWorldState gives the box below it.
// Converting the stack returns the box's own TriObject.
TEST(MemoryHost, ModifiersStackTopFirstOverTheEvaluatedObject) {
    MemScene scene;
    MemObject* box = scene.MakeMeshObject(MakeBoxMesh(1));
    MemModifier* bend = scene.MakeModifier(Class_ID(0x1234, 0x5678));
    MemSkin* skin = scene.MakeSkin();
    MemNode& node = scene.AddNode("Body").SetObject(box).AddModifier(bend).AddModifier(skin);

    Object* top = node.GetObjectRef();
    ASSERT_NE(top, nullptr);
    ASSERT_EQ(top->SuperClassID(), GEN_DERIVOB_CLASS_ID);
    auto* stack = static_cast<IDerivedObject*>(top);
    ASSERT_EQ(stack->NumModifiers(), 2);
    EXPECT_EQ(stack->GetModifier(0), skin);
    EXPECT_EQ(stack->GetModifier(1), bend);
    EXPECT_EQ(stack->GetModifier(2), nullptr);
    EXPECT_EQ(stack->GetObjRef(), box);
    EXPECT_EQ(node.EvalWorldState(0).obj, box);
    EXPECT_EQ(stack->ConvertToType(40, triObjectClassID), box->Converted());
}

// A derived object can refer to another one, each with modifiers of its own. To find them all,
// follow GetObjRef down until the object is no longer derived; looking at the outer stack alone
// would miss the Physique here.
TEST(MemoryHost, NestedDerivedObjectsEvaluateToTheBottomObject) {
    MemScene scene;
    MemObject* box = scene.MakeMeshObject(MakeBoxMesh(1));
    MemPhysique* physique = scene.MakePhysique();
    MemSkin* skin = scene.MakeSkin();
    MemDerivedObject* inner = scene.MakeDerivedObject(box);
    inner->AddModifierOnTop(physique);
    MemDerivedObject* outer = scene.MakeDerivedObject(inner);
    outer->AddModifierOnTop(skin);
    MemNode& node = scene.AddNode("Instanced").SetObjectRef(outer);

    EXPECT_EQ(node.GetObjectRef(), outer);
    EXPECT_EQ(outer->GetObjRef(), inner);
    EXPECT_EQ(inner->GetModifier(0), physique);
    EXPECT_EQ(node.EvalWorldState(0).obj, box);
}

TEST(MemoryHost, SkinHandsOutItsInterfaceAndCountsItsReturn) {
    MemScene scene;
    MemNode& hip = scene.AddNode("Hip");
    MemNode& spine = scene.AddNode("Spine", &hip);
    MemNode& body = scene.AddNode("Body");
    MemSkin* skin = scene.MakeSkin();
    EXPECT_EQ(skin->AddBone(&hip), 0);
    EXPECT_EQ(skin->AddUnnamedBone(&spine), 1);
    // Makes four points: one on two bones, one on none, and two alike on bone 1. The numbers are
    // indices into the skin's bones in the order they were added.
    skin->Context(&body).AddPoint({{0, 0.3f}, {1, 0.7f}}).AddPoint({}).AddPoints(2, {{1, 1.0f}});

    auto* iskin = static_cast<ISkin*>(skin->GetInterface(I_SKIN));
    ASSERT_NE(iskin, nullptr);
    EXPECT_EQ(iskin->GetNumBones(), 2);
    EXPECT_STREQ(iskin->GetBoneName(0), "Hip");
    // A bone may lack a name and still have its node, so bones are better identified through
    // GetBone.
    EXPECT_EQ(iskin->GetBoneName(1), nullptr);
    EXPECT_EQ(iskin->GetBone(1), &spine);
    EXPECT_EQ(iskin->GetContextInterface(&hip), nullptr);
    ISkinContextData* data = iskin->GetContextInterface(&body);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetNumPoints(), 4);
    EXPECT_EQ(data->GetNumAssignedBones(0), 2);
    EXPECT_EQ(data->GetAssignedBone(0, 1), 1);
    EXPECT_EQ(data->GetBoneWeight(0, 1), 0.7f);
    EXPECT_EQ(data->GetNumAssignedBones(1), 0);
    EXPECT_EQ(data->GetAssignedBone(3, 0), 1);

    // Only the ISkin interface is outstanding. The context data is counted as given but needs no
    // return, and the request for the wrong node, which gave null, was not counted.
    EXPECT_EQ(scene.Counters().Outstanding(), 1);
    skin->ReleaseInterface(I_SKIN, iskin);
    EXPECT_EQ(scene.Counters().Outstanding(), 0);
    EXPECT_EQ(skin->Counters().interfacesReleased, 1);
    EXPECT_EQ(skin->Counters().skinContextsGiven, 1);

    skin->ReleaseInterface(I_SKIN, iskin); // once too often
    EXPECT_EQ(scene.Counters().badReleases, 1);
    EXPECT_EQ(scene.Counters().Outstanding(), 0);

    skin->SetOffersInterface(false);
    EXPECT_EQ(skin->GetInterface(I_SKIN), nullptr);
    EXPECT_EQ(skin->Counters().interfacesGiven, 1);
}

TEST(MemoryHost, PhysiqueCountsInterfacesContextsAndVertices) {
    MemScene scene;
    MemNode& thigh = scene.AddNode("Thigh");
    MemNode& shin = scene.AddNode("Shin");
    MemNode& leg = scene.AddNode("Leg");
    MemPhysique* physique = scene.MakePhysique();
    // One vertex of each sort a reader can meet: rigid, blended, a type that is neither, and one
    // for which no interface is handed out.
    physique->Context(&leg)
        .AddRigidVertex(&thigh)
        .AddBlendedVertex({{&thigh, 0.25f}, {&shin, 0.75f}})
        .AddVertexOfType(DEFORMABLE_TYPE)
        .AddVertexWithoutInterface();

    auto* phy = static_cast<IPhysiqueExport*>(physique->GetInterface(I_PHYINTERFACE));
    ASSERT_NE(phy, nullptr);
    EXPECT_EQ(phy->GetContextInterface(&thigh), nullptr);
    IPhyContextExport* context = phy->GetContextInterface(&leg);
    ASSERT_NE(context, nullptr);
    context->ConvertToRigid(TRUE);
    context->AllowBlending(TRUE);
    // The context records the calls made on it with their arguments, in order, so a test can check
    // how it was set up before its vertices were read.
    EXPECT_EQ(physique->Context(&leg).Calls(), (std::vector<std::string>{"ConvertToRigid(1)", "AllowBlending(1)"}));
    ASSERT_EQ(context->GetNumberVertices(), 4);

    IPhyVertexExport* rigid = context->GetVertexInterface(0);
    // The type has to be checked before the cast: the base interface does not say by itself which
    // derived one it is, and a wrong static_cast is undefined behaviour.
    ASSERT_EQ(rigid->GetVertexType(), RIGID_TYPE);
    EXPECT_EQ(static_cast<IPhyRigidVertex*>(rigid)->GetNode(), &thigh);
    IPhyVertexExport* blended = context->GetVertexInterface(1);
    ASSERT_EQ(blended->GetVertexType(), RIGID_BLENDED_TYPE);
    auto* weighted = static_cast<IPhyBlendedRigidVertex*>(blended);
    EXPECT_EQ(weighted->GetNumberNodes(), 2);
    EXPECT_EQ(weighted->GetNode(1), &shin);
    EXPECT_EQ(weighted->GetWeight(1), 0.75f);
    IPhyVertexExport* other = context->GetVertexInterface(2);
    EXPECT_EQ(other->GetVertexType(), DEFORMABLE_TYPE);
    EXPECT_EQ(context->GetVertexInterface(3), nullptr);

    // A reference, not a copy, so the counts read at the end include the releases made below.
    const MemInterfaceCounters& counts = physique->Counters();
    EXPECT_EQ(counts.interfacesGiven, 1);
    EXPECT_EQ(counts.contextsGiven, 1);
    EXPECT_EQ(counts.vertexInterfacesGiven, 3);
    // One interface, one context and three vertex interfaces make five. The null for vertex 3 adds
    // nothing.
    EXPECT_EQ(scene.Counters().Outstanding(), 5);

    // Given back in the reverse of the order they were handed out: vertices, then the context they
    // came from, then the interface that gave the context.
    context->ReleaseVertexInterface(rigid);
    context->ReleaseVertexInterface(blended);
    context->ReleaseVertexInterface(other);
    context->ReleaseVertexInterface(nullptr); // nothing was handed out for vertex 3
    phy->ReleaseContextInterface(context);
    physique->ReleaseInterface(I_PHYINTERFACE, phy);
    EXPECT_EQ(scene.Counters().Outstanding(), 0);
    // Releasing null is the one bad release: it does not disturb the balance, but callers are
    // expected to skip vertices without an interface.
    EXPECT_EQ(counts.badReleases, 1);
}

TEST(MemoryHost, ReleasesWithTheWrongIdOrPointerAreBad) {
    MemScene scene;
    MemPhysique* physique = scene.MakePhysique();
    MemSkin* skin = scene.MakeSkin();
    void* phy = physique->GetInterface(I_PHYINTERFACE);
    // First the right object with the wrong ID, then the right ID for the skin with a pointer it
    // never gave out. Both count as bad and neither settles the Physique interface, which stays
    // outstanding.
    physique->ReleaseInterface(I_SKIN, phy);
    skin->ReleaseInterface(I_SKIN, phy);
    EXPECT_EQ(scene.Counters().badReleases, 2);
    EXPECT_EQ(scene.Counters().Outstanding(), 1);
    EXPECT_EQ(physique->SetOffersInterface(false).GetInterface(I_PHYINTERFACE), nullptr);
}

} // namespace
