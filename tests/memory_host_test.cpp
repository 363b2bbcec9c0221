// The in-memory host where its behaviour is not obvious: conversions and
// what they record, keyed parameters, keyed transforms, key search, key
// interfaces, modifier stacks and interface counting.
#include <gtest/gtest.h>

#include "host/memory_scene.h"

namespace {

// A face may carry a fourth number, its smoothing group: {0, 1, 2, 5} gives 5, while {2, 1, 3}
// leaves it out and gets 0.
TEST(MemoryHost, MakeMeshFillsFacesAndTextureFaces) {
    Mesh mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2, 5}, {2, 1, 3}},
                         {{0, 0, 0}, {1, 0.25f, 0}}, {{0, 1, 1}, {1, 1, 7}});
    // The counts are asserted, not just expected, because the checks below index these arrays and
    // must not run when they are shorter.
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

// Six sides of two triangles each make the 12 faces. With no texture vertices tvFace stays null
// instead of pointing at an empty array, so look at numTVerts before indexing it.
TEST(MemoryHost, MakeMeshWithoutTextureVerticesHasNoTextureFaces) {
    Mesh mesh = MakeBoxMesh(1);
    EXPECT_EQ(mesh.numVerts, 8);
    EXPECT_EQ(mesh.numFaces, 12);
    EXPECT_EQ(mesh.numTVerts, 0);
    EXPECT_EQ(mesh.tvFace, nullptr);
}

TEST(MemoryHost, ConversionGivesTheSameOwnedTriObjectAndRecordsTimes) {
    MemScene scene;
    MemObject* box = scene.MakeMeshObject(MakeBoxMesh(1));
    // Asking at two different times still gives one pointer, the same that Converted() returns.
    // The box hands that object out again, so a caller must not delete the result of a conversion.
    Object* first = box->ConvertToType(-20, triObjectClassID);
    Object* second = box->ConvertToType(160, triObjectClassID);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, box->Converted());
    EXPECT_EQ(static_cast<TriObject*>(first)->GetMesh().numFaces, 12);
    // Times are kept in call order, negative ones included, which lets other tests check when an
    // object was evaluated.
    EXPECT_EQ(box->ConvertTimes(), (std::vector<TimeValue>{-20, 160}));
}

TEST(MemoryHost, ConversionFailsWhenToldOrWithoutMesh) {
    MemScene scene;
    MemObject* failing = scene.MakeMeshObject(MakeBoxMesh(1));
    failing->SetConversionFails(true);
    EXPECT_EQ(failing->ConvertToType(0, triObjectClassID), nullptr);
    // A failed attempt is recorded too, so the list counts requests and not successes.
    EXPECT_EQ(failing->ConvertTimes().size(), 1u);
    EXPECT_EQ(scene.MakeCamera()->ConvertToType(0, triObjectClassID), nullptr);
    EXPECT_EQ(scene.MakeMeshObject(Mesh())->ConvertToType(0, Class_ID(0x1234, 0)), nullptr);
}

TEST(MemoryHost, TriObjectConvertsToItself) {
    MemScene scene;
    MemTriObject* tri = scene.MakeTriObject(MakeBoxMesh(1));
    // The result is the source object itself. Code that frees converted objects has to compare the
    // two pointers first, or it would destroy the scene's own object.
    EXPECT_EQ(tri->ConvertToType(30, triObjectClassID), tri);
    EXPECT_EQ(tri->ConvertTimes(), std::vector<TimeValue>{30});
}

struct ObjectKind {
    const char* label;
    // A pointer to a member function lets one loop call a different factory for each row on the
    // same scene.
    MemObject* (MemScene::*make)();
    SClass_ID superClass;
    Class_ID classId;
};

// Both ids are needed to tell the kinds apart: the two bones differ even in superclass, one being
// a helper and the other a geometry object, and the dummy shares its superclass with the old bone.
TEST(MemoryHost, ObjectKindsCarryTheirClasses) {
    const ObjectKind kinds[] = {
        {"camera", &MemScene::MakeCamera, CAMERA_CLASS_ID, Class_ID(0x1001, 0)},
        {"light", &MemScene::MakeLight, LIGHT_CLASS_ID, Class_ID(0x1011, 0)},
        {"dummy", &MemScene::MakeDummy, HELPER_CLASS_ID, DUMMY_CLASS_ID},
        {"old bone", &MemScene::MakeOldBone, HELPER_CLASS_ID, BONE_CLASS_ID},
        {"bone object", &MemScene::MakeBoneObject, GEOMOBJECT_CLASS_ID, BONE_OBJ_CLASSID},
    };
    MemScene scene;
    for (const ObjectKind& kind : kinds) {
        MemObject* object = (scene.*kind.make)();
        EXPECT_EQ(object->SuperClassID(), kind.superClass) << kind.label;
        EXPECT_TRUE(object->ClassID() == kind.classId) << kind.label;
    }
}

TEST(MemoryHost, HiddenNodesAreEvaluatedOnlyWithEvalHidden) {
    MemScene scene;
    MemObject* box = scene.MakeMeshObject(MakeBoxMesh(1));
    MemNode& node = scene.AddNode("Hidden").SetObject(box).SetHidden(true);
    // Leaving out the second argument acts like TRUE, so a caller that wants hidden nodes skipped
    // has to pass FALSE and be ready for a null obj.
    EXPECT_EQ(node.EvalWorldState(0).obj, box);
    EXPECT_EQ(node.EvalWorldState(0, FALSE).obj, nullptr);
    EXPECT_EQ(node.EvalWorldState(0, TRUE).obj, box);
}

TEST(MemoryHost, KeyedMaterialParametersInterpolateAndHold) {
    MemScene scene;
    MemStdMat* mat = scene.MakeStdMat("Skin");
    mat->SetDiffuseKey(100, Color(0, 0, 0)).SetDiffuseKey(200, Color(1, 0.5f, 0.25f));
    mat->SetOpacityKey(0, 1.0f).SetOpacityKey(100, 0.0f).SetShinStr(2.5f);

    // Time 150 lies halfway between the keys at 100 and 200, so each channel is half of (1, 0.5,
    // 0.25).
    Color mid = mat->GetDiffuse(150);
    EXPECT_FLOAT_EQ(mid.r, 0.5f);
    EXPECT_FLOAT_EQ(mid.g, 0.25f);
    EXPECT_FLOAT_EQ(mid.b, 0.125f);
    EXPECT_FLOAT_EQ(mat->GetDiffuse(-50).r, 0.0f); // held before the first key
    EXPECT_FLOAT_EQ(mat->GetDiffuse(900).g, 0.5f); // held after the last key
    // A quarter of the way from 1 down to 0 gives 1 - 0.25 = 0.75.
    EXPECT_FLOAT_EQ(mat->GetOpacity(25), 0.75f);
    // A parameter without keys has its constant at whatever time is asked, and 2.5 is not clamped
    // to 1.
    EXPECT_FLOAT_EQ(mat->GetShinStr(12345), 2.5f);

    mat->SetDiffuse(Color(0.1f, 0.2f, 0.3f)); // a constant drops the keys
    // The old keys would give 0.125 here, so 0.3 shows that they are gone.
    EXPECT_FLOAT_EQ(mat->GetDiffuse(150).b, 0.3f);
}

TEST(MemoryHost, SubTexmapSlotsHoldMapsById) {
    MemScene scene;
    MemBitmapTex* wood = scene.MakeBitmapTex("C:\\maps\\wood.jpg");
    MemBitmapTex* unnamed = scene.MakeBitmapTex(nullptr);
    MemStdMat* mat = scene.MakeStdMat("Wood");
    mat->SetSubTexmap(ID_DI, wood).SetSubTexmap(ID_OP, unnamed);
    EXPECT_EQ(mat->GetSubTexmap(ID_DI), wood);
    EXPECT_EQ(mat->GetSubTexmap(ID_OP), unnamed);
    // A slot that was never set reads as null.
    EXPECT_EQ(mat->GetSubTexmap(ID_AM), nullptr);
    EXPECT_STREQ(wood->GetMapName(), "C:\\maps\\wood.jpg");
    // A null name stays null and does not become an empty string, so users of GetMapName() must
    // check before reading it.
    EXPECT_EQ(unnamed->GetMapName(), nullptr);
    EXPECT_TRUE(scene.MakeTexmap()->ClassID() != BMTEX_CLASS_ID);

    MemMtl* multi = scene.MakeMtl("Multi");
    multi->AddSubMtl(mat).AddSubMtl(nullptr);
    EXPECT_TRUE(multi->ClassID() == MULTI_CLASS_ID);
    // The null entry is counted as well, so material positions do not shift and a loop over the
    // sub-materials can meet a null.
    EXPECT_EQ(multi->NumSubMtls(), 2);
    EXPECT_EQ(multi->GetSubMtl(0), mat);
}

} // namespace
