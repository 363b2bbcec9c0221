// Mesh conversion: records in the file frame, the count limits, the vertex
// and texture index checks, smoothing bytes, material indices, groups and the
// bone-name slots; and one export of a textured box through the plug-in.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "support/assimp_oracle.h"
#include "memhost/memory_scene.h"
#include "geometry/mesh_conversion.h"
#include "model/axis_conversion.h"
#include "model/export_model.h"
#include "model/export_options.h"
#include "plugin/dll_main.h"
#include "plugin/ms3d_exporter.h"
#include "plugin/options_dialog.h"
#include "support/test_support.h"

namespace {

// Packed record fields are read by value: the test macros take references,
// which must not bind to a misaligned member.
template <class T>
T ByValue(T value) {
    return value;
}

// Compares two records of one type bit for bit, including the bytes behind a terminator. Floats
// get no tolerance, and 0.0 differs from -0.0, so an expected record has to be computed the way
// the conversion does it.
template <class Record>
::testing::AssertionResult SameBytes(const Record& actual, const Record& expected) {
    const auto* a = reinterpret_cast<const unsigned char*>(&actual);
    const auto* e = reinterpret_cast<const unsigned char*>(&expected);
    for (std::size_t i = 0; i < sizeof(Record); ++i) {
        if (a[i] != e[i])
            return ::testing::AssertionFailure()
                   << "first difference at byte " << i << ": " << int(a[i]) << ", expected " << int(e[i]);
    }
    return ::testing::AssertionSuccess();
}

// numVerts vertices along x; face f is (f, f + 1, f + 2) wrapped into the
// vertex range, in smoothing group 1.
Mesh StripMesh(int numVerts, int numFaces) {
    // Needs at least 3 vertices, since the start of a face is taken modulo numVerts - 2. With 3
    // vertices each face is (0, 1, 2), which lets a test have 65535 faces on a tiny mesh. The
    // points lie on one line, as only counts and indices matter.
    Mesh mesh;
    mesh.setNumVerts(numVerts);
    for (int k = 0; k < numVerts; ++k)
        mesh.verts[k] = Point3(float(k), 0, 0);
    mesh.setNumFaces(numFaces);
    for (int f = 0; f < numFaces; ++f) {
        const DWORD first = DWORD(f % (numVerts - 2));
        mesh.faces[f].v[0] = first;
        mesh.faces[f].v[1] = first + 1;
        mesh.faces[f].v[2] = first + 2;
        mesh.faces[f].smGroup = 1;
    }
    return mesh;
}

// The smallest mesh with a face. Without the optional arguments it has no texture vertices, so its
// corners get zero coordinates.
Mesh OneTriangle(std::initializer_list<UVVert> tVerts = {}, std::initializer_list<MeshTVTri> tvFaces = {},
                 DWORD smGroup = 1) {
    return MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2, smGroup}}, tVerts, tvFaces);
}

// The product the conversion is defined by: node transform, then the axis
// conversion, one after the other.
ExportVertex ExpectedVertex(const Point3& p, const Matrix3& nodeToWorld) {
    // The steps are applied one at a time. Multiplying the two matrices first could round
    // differently, and the tests compare the results bit for bit.
    const Point3 q = (p * nodeToWorld) * AxisConversion();
    ExportVertex v;
    v.position[0] = q.x;
    v.position[1] = q.y;
    v.position[2] = q.z;
    return v;
}

// A top object counting every call, so a test can tell whether anyone looked
// for modifiers on the node.
class CountingDerivedObject : public IDerivedObject {
public:
    // Each override below adds one to this through the comma operator before it returns its
    // harmless answer. Having no modifiers and a null object below it, the object gives a search
    // nothing further to follow.
    int calls = 0;
    Class_ID ClassID() override { return ++calls, Class_ID(1, 0); }
    SClass_ID SuperClassID() override { return ++calls, GEN_DERIVOB_CLASS_ID; }
    int CanConvertToType(Class_ID) override { return ++calls, 0; }
    Object* ConvertToType(TimeValue, Class_ID) override { return ++calls, nullptr; }
    int NumModifiers() override { return ++calls, 0; }
    Modifier* GetModifier(int) override { return ++calls, nullptr; }
    Object* GetObjRef() override { return ++calls, nullptr; }
};

// Tests build nodes in the scene and pass them to Convert one by one, each call adding to the same
// model. Vertices, triangles and groups therefore pile up in call order, which is what the tests
// on offsets and limits rely on.
class MeshConversion : public ::testing::Test {
protected:
    void SetUp() override { options.exportGeometry = true; }

    MemNode& MeshNode(const std::string& name, const Mesh& mesh) {
        return scene.AddNode(name).SetObject(scene.MakeMeshObject(mesh));
    }
    // What the scene walk does for a geometric node.
    void Convert(MemNode& node) { Convert(node, model); }
    // The node's object is fetched at time 0, while the time of the mesh conversion is left to
    // AddMesh, which takes the start of the animation range.
    void Convert(MemNode& node, ExportModel& into) {
        AddMesh(into, node.EvalWorldState(0).obj, &node, options, axisConversion);
    }

    void ExpectOneBox(const char* text, const char* caption, UINT type) {
        // A failed ASSERT leaves only this helper and not the test that called it; it is here so
        // that the index below is not used on an empty list.
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].text, text);
        EXPECT_EQ(boxes.Boxes()[0].caption, caption);
        EXPECT_EQ(boxes.Boxes()[0].type, type);
    }

    BoxRecorder boxes;
    // Must stay ahead of the model, which is initialised with the scene's address.
    MemScene scene;
    ExportModel model{&scene};
    ExportOptions options;
    const Matrix3 axisConversion = AxisConversion();
};

TEST_F(MeshConversion, VerticesArePlacedByTheNodeAndTurnedIntoTheFileFrame) {
    // Rotation, then scale, then translation: with the translation last, the node's position stays
    // at (10, 20, 30) and is not doubled by the scale.
    Matrix3 nodeToWorld = RotateZMatrix(0.5f);
    nodeToWorld.Scale(Point3(2, 2, 2));
    nodeToWorld.Translate(Point3(10, 20, 30));
    MemNode& node = MeshNode("Box", MakeMesh({{1, 2, 3}, {-1, 0, 0.5f}, {0, 0, 0}}, {{0, 1, 2, 1}}));
    node.SetNodeTM(nodeToWorld);
    Convert(node);

    ASSERT_EQ(model.vertices.size(), 3u);
    EXPECT_TRUE(SameBytes(model.vertices[0], ExpectedVertex(Point3(1, 2, 3), nodeToWorld)));
    EXPECT_TRUE(SameBytes(model.vertices[1], ExpectedVertex(Point3(-1, 0, 0.5f), nodeToWorld)));
    // The origin lands on the node's position, Z up turned into Y up.
    EXPECT_NEAR(ByValue(model.vertices[2].position[0]), 10.0f, 1e-5f);
    // The host's (x, y, z) becomes (x, z, -y) in the file, so (10, 20, 30) turns into (10, 30,
    // -20).
    EXPECT_NEAR(ByValue(model.vertices[2].position[1]), 30.0f, 1e-5f);
    EXPECT_NEAR(ByValue(model.vertices[2].position[2]), -20.0f, 1e-5f);
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(MeshConversion, SecondMeshTrianglesAndGroupFollowTheFirst) {
    Convert(MeshNode("First", OneTriangle()));
    // The first mesh brought 3 vertices and 1 triangle. The second one's vertex indices are
    // therefore shifted by 3 and its triangles start at 1 in the model's list.
    MemNode& second =
        MeshNode("Second", MakeMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 0x5}, {2, 3, 0, 0x100}},
                                    {{0.5f, 0.25f, 0.9f}, {1, 0, 0}, {0.125f, 1, 0}}, {{0, 1, 2}, {2, 0, 1}}));
    Convert(second);

    ASSERT_EQ(model.triangles.size(), 3u);
    ExportTriangle first;
    // The mesh's face (0, 1, 2) moved up by the 3 vertices already present.
    first.vertexIndices[0] = 3;
    first.vertexIndices[1] = 4;
    first.vertexIndices[2] = 5;
    first.s[0] = 0.5f;
    first.s[1] = 1.0f;
    first.s[2] = 0.125f;
    // The vertical texture coordinate is turned over as 1 - v: 0.25 becomes 0.75, 0 becomes 1 and
    // 1 becomes 0. The third component, 0.9 on the first texture vertex, has no place in the
    // record.
    first.t[0] = 0.75f;
    first.t[1] = 1.0f;
    first.t[2] = 0.0f;
    first.smoothingGroup = 5;
    first.groupIndex = 1;
    EXPECT_TRUE(SameBytes(model.triangles[1], first));

    ExportTriangle next;
    // The face (2, 3, 0) plus 3. Its texture face is (2, 0, 1), so the coordinates follow their
    // own indices and not those of the vertices.
    next.vertexIndices[0] = 5;
    next.vertexIndices[1] = 6;
    next.vertexIndices[2] = 3;
    next.s[0] = 0.125f;
    next.s[1] = 0.5f;
    next.s[2] = 1.0f;
    next.t[0] = 0.0f;
    next.t[1] = 0.75f;
    next.t[2] = 1.0f;
    // The mask 0x100 has no bit in the low byte, which is the part the record keeps.
    next.smoothingGroup = 0;
    next.groupIndex = 1;
    EXPECT_TRUE(SameBytes(model.triangles[2], next));

    ASSERT_EQ(model.groups.size(), 2u);
    const ExportGroup& group = model.groups[1];
    ExportGroupHeader header;
    std::strcpy(header.name, "Second");
    header.numTriangles = 2;
    // Only the header part is compared as bytes; the group also holds a vector, whose bytes are
    // pointers and say nothing about its content.
    EXPECT_TRUE(SameBytes(static_cast<const ExportGroupHeader&>(group), header));
    // These are positions in the model's whole triangle list, so they begin at 1 and not at 0 for
    // the second mesh.
    EXPECT_EQ(group.triangleIndices, (std::vector<std::uint16_t>{1, 2}));
    EXPECT_EQ(group.materialIndex, 0);
    for (const ExportVertex& v : model.vertices)
        EXPECT_EQ(v.boneId, 255);
    EXPECT_TRUE(boxes.Boxes().empty());
}

// The prior counts stand for meshes converted earlier, because the limits apply to the model's
// totals and not to one mesh.
struct LimitCase {
    const char* name;
    int priorVertices, priorTriangles; // already in the model
    int meshVertices, meshFaces;
    const char* box; // nullptr: the mesh is taken
};

class MeshLimits : public MeshConversion, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(MeshLimits, MeshIsTakenWholeOrSkippedWithTheFirstLimitMessage) {
    const LimitCase& c = GetParam();
    options.exportMaterials = true;
    options.exportBones = true;
    // Filled with blank records instead of real meshes, as only the sizes enter the limit check.
    // The bone names are resized along with the vertices because the two lists run in parallel
    // while bones are exported.
    model.vertices.resize(std::size_t(c.priorVertices));
    model.vertexBoneNames.resize(std::size_t(c.priorVertices));
    model.triangles.resize(std::size_t(c.priorTriangles));
    MemNode& node = MeshNode("Big", StripMesh(c.meshVertices, c.meshFaces));
    // The material is there so that a skipped mesh can be shown not to have listed it.
    node.SetMaterial(scene.MakeStdMat("Paint"));
    Convert(node);

    if (!c.box) {
        EXPECT_TRUE(boxes.Boxes().empty());
        EXPECT_EQ(model.vertices.size(), std::size_t(c.priorVertices + c.meshVertices));
        EXPECT_EQ(model.triangles.size(), std::size_t(c.priorTriangles + c.meshFaces));
        EXPECT_EQ(model.groups.size(), 1u);
        return;
    }
    ExpectOneBox(c.box, "Big", MB_ICONWARNING);
    // The check comes before anything is added, so a refused mesh leaves all the lists at their
    // earlier sizes instead of half filled.
    EXPECT_EQ(model.vertices.size(), std::size_t(c.priorVertices));
    EXPECT_EQ(model.vertexBoneNames.size(), std::size_t(c.priorVertices));
    EXPECT_EQ(model.triangles.size(), std::size_t(c.priorTriangles));
    EXPECT_TRUE(model.groups.empty());
    EXPECT_TRUE(model.materials.empty());
}

const char kVertexLimit[] = "Vertexcount limit reached!, skipping object";
const char kFaceLimit[] = "Facecount limit reached!, skipping object";

// 65534 is still allowed for both totals: 65000 + 534 is taken, 65000 + 535 = 65535 is refused. A
// mesh over both limits brings up one box, the vertex one, because the vertices are checked first.
INSTANTIATE_TEST_SUITE_P(Table, MeshLimits,
                         ::testing::Values(LimitCase{"VerticesReachTheLimit", 0, 0, 65534, 1, nullptr},
                                           LimitCase{"OneVertexOver", 0, 0, 65535, 1, kVertexLimit},
                                           LimitCase{"PriorAndMeshVerticesReachTheLimit", 65000, 0, 534, 1, nullptr},
                                           LimitCase{"PriorAndMeshVerticesOneOver", 65000, 0, 535, 1, kVertexLimit},
                                           LimitCase{"FacesReachTheLimit", 0, 0, 3, 65534, nullptr},
                                           LimitCase{"OneFaceOver", 0, 0, 3, 65535, kFaceLimit},
                                           LimitCase{"PriorAndMeshFacesOneOver", 0, 65000, 3, 535, kFaceLimit},
                                           LimitCase{"OverBothLimitsGetsTheVertexMessageOnly", 0, 0, 65535, 65535,
                                                     kVertexLimit}),
                         [](const ::testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

TEST_F(MeshConversion, SkippedMeshLeavesNoTraceAndASmallerLaterMeshIsTaken) {
    options.exportMaterials = true;
    options.exportBones = true;
    Convert(MeshNode("Large", StripMesh(65000, 10)));
    // 65000 + 535 is one past the limit, so this mesh is refused. The total stays at 65000, and
    // the next one with 534 vertices fits exactly.
    MemNode& over = MeshNode("Over", StripMesh(535, 1));
    over.SetMaterial(scene.MakeStdMat("Lost"));
    Convert(over);
    MemNode& fits = MeshNode("Fits", StripMesh(534, 1));
    Mtl* kept = scene.MakeStdMat("Kept");
    fits.SetMaterial(kept);
    Convert(fits);

    ExpectOneBox(kVertexLimit, "Over", MB_ICONWARNING);
    EXPECT_EQ(model.vertices.size(), 65534u);
    EXPECT_EQ(model.vertexBoneNames.size(), 65534u);
    EXPECT_EQ(model.triangles.size(), 11u);
    ASSERT_EQ(model.groups.size(), 2u);
    EXPECT_STREQ(model.groups[1].name, "Fits");
    // Lost was never listed, so Kept is the first entry. The group index of 1 below likewise shows
    // that no number was used up by the refused mesh.
    EXPECT_EQ(model.groups[1].materialIndex, 0);
    EXPECT_EQ(model.triangles[10].groupIndex, 1);
    // The vertices of Fits start right behind the 65000 of Large. The index needs all 16 bits, as
    // it is beyond the range of a signed 16-bit number.
    EXPECT_EQ(ByValue(model.triangles[10].vertexIndices[0]), 65000);
    EXPECT_EQ(model.materials, std::vector<Mtl*>{kept});
}

struct VertexIndexCase {
    const char* name;
    DWORD index; // put into corner 2 of the second face of a 4-vertex mesh
    bool valid;
};

class VertexIndices : public MeshConversion, public ::testing::WithParamInterface<VertexIndexCase> {};

TEST_P(VertexIndices, MeshWithAnIndexPastItsVerticesIsSkippedWhole) {
    const VertexIndexCase& c = GetParam();
    options.exportMaterials = true;
    options.exportBones = true;
    Mesh mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 1}, {2, 3, 0, 1}});
    // The bad index sits in the last corner of the last face, so the test fails if faces are added
    // as they are checked: the first, valid face would then be left in the model.
    mesh.faces[1].v[2] = c.index;
    MemNode& node = MeshNode("Broken", mesh);
    node.SetMaterial(scene.MakeStdMat("Paint"));
    Convert(node);
    Convert(MeshNode("After", OneTriangle()));

    if (c.valid) {
        EXPECT_TRUE(boxes.Boxes().empty());
        EXPECT_EQ(model.groups.size(), 2u);
        // 4 vertices of this mesh and 3 of the one after it.
        EXPECT_EQ(model.vertices.size(), 7u);
        return;
    }
    ExpectOneBox("Found invalid vertex index!, skipping object", "Broken", MB_ICONWARNING);
    // The walk goes on: the next mesh is converted as if the broken one
    // had never been there.
    ASSERT_EQ(model.groups.size(), 1u);
    EXPECT_STREQ(model.groups[0].name, "After");
    EXPECT_EQ(model.vertices.size(), 3u);
    EXPECT_EQ(model.vertexBoneNames.size(), 3u);
    EXPECT_EQ(model.triangles.size(), 1u);
    EXPECT_EQ(model.triangles[0].groupIndex, 0);
    EXPECT_TRUE(model.materials.empty());
}

// With 4 vertices, 3 is the last valid index and 4 the first invalid one. 0xFFFFFFFF read as a
// signed number would be -1 and pass a plain less-than test, so the comparison has to be unsigned.
INSTANTIATE_TEST_SUITE_P(Table, VertexIndices,
                         ::testing::Values(VertexIndexCase{"LastVertex", 3, true},
                                           VertexIndexCase{"EqualToVertexCount", 4, false},
                                           VertexIndexCase{"HighestIndex", 0xFFFFFFFFu, false}),
                         [](const ::testing::TestParamInfo<VertexIndexCase>& info) {
                             return std::string(info.param.name);
                         });

// The mesh breaks both rules, with 65535 vertices and a corner at 70000. A single box with the
// limit text shows that the limit check ends the work before the faces are looked at.
TEST_F(MeshConversion, LimitMessageComesBeforeTheVertexIndexCheck) {
    Mesh mesh = StripMesh(65535, 1);
    mesh.faces[0].v[0] = 70000;
    Convert(MeshNode("Both", mesh));
    ExpectOneBox(kVertexLimit, "Both", MB_ICONWARNING);
}

// s and t are the values expected in the record, with t already turned over; box tells whether a
// message is due.
struct TexCoordCase {
    const char* name;
    MeshTVTri tvFace;
    float s[3], t[3];
    bool box;
};

class TextureCoordinates : public MeshConversion, public ::testing::WithParamInterface<TexCoordCase> {};

TEST_P(TextureCoordinates, InvalidIndexZeroesThatCornerAndTheLaterOnes) {
    const TexCoordCase& c = GetParam();
    // Three texture vertices: index 3 is the first invalid one.
    Convert(MeshNode("Textured", OneTriangle({{0.5f, 0.25f, 0.3f}, {1, 0, 0}, {0.125f, 1, 0}}, {c.tvFace})));

    ASSERT_EQ(model.triangles.size(), 1u);
    // The first corner's vertex index is not set because it is 0, as in a new record.
    ExportTriangle expected;
    expected.vertexIndices[1] = 1;
    expected.vertexIndices[2] = 2;
    expected.smoothingGroup = 1;
    for (int k = 0; k < 3; ++k) {
        expected.s[k] = c.s[k];
        expected.t[k] = c.t[k];
    }
    EXPECT_TRUE(SameBytes(model.triangles[0], expected));
    if (c.box)
        ExpectOneBox("Found invalid tCoord index!", "Textured", MB_ICONERROR);
    else
        EXPECT_TRUE(boxes.Boxes().empty());
    // A bad texture index costs only coordinates: unlike a bad vertex index, it does not cause the
    // mesh to be skipped.
    EXPECT_EQ(model.groups.size(), 1u);
}

// In MiddleEqualsCount the first corner is read as (0.5, 1 - 0.25), the index 3 stops the reading,
// and the last corner stays zero though its index 1 is valid. In TwoInvalidOneMessage the reading
// stops at 5, so 7 is not reached and there is one box.
INSTANTIATE_TEST_SUITE_P(
    Table, TextureCoordinates,
    ::testing::Values(TexCoordCase{"AllValid", {0, 1, 2}, {0.5f, 1, 0.125f}, {0.75f, 1, 0}, false},
                      TexCoordCase{"MiddleEqualsCount", {0, 3, 1}, {0.5f, 0, 0}, {0.75f, 0, 0}, true},
                      TexCoordCase{"FirstHighest", {0xFFFFFFFFu, 1, 2}, {0, 0, 0}, {0, 0, 0}, true},
                      TexCoordCase{"TwoInvalidOneMessage", {2, 5, 7}, {0.125f, 0, 0}, {0, 0, 0}, true},
                      TexCoordCase{"LastInvalid", {1, 0, 4}, {1, 0.5f, 0}, {1, 0.75f, 0}, true}),
    [](const ::testing::TestParamInfo<TexCoordCase>& info) { return std::string(info.param.name); });

TEST_F(MeshConversion, OneInvalidTextureMessagePerAffectedTriangle) {
    // One texture vertex makes 0 the only valid index. The first face fails at its first corner,
    // the second is valid, and the third fails at 2 without reaching 9, hence two boxes for three
    // faces.
    Convert(MeshNode("Faces", MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 1, 2}, {0, 1, 2}},
                                       {{0, 0, 0}}, {{1, 0, 0}, {0, 0, 0}, {0, 2, 9}})));
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    for (const ShownBox& box : boxes.Boxes()) {
        EXPECT_EQ(box.text, "Found invalid tCoord index!");
        EXPECT_EQ(box.caption, "Faces");
        EXPECT_EQ(box.type, MB_ICONERROR);
    }
    EXPECT_EQ(model.triangles.size(), 3u);
}

// Missing texture vertices are a normal case and not an error, so the zeros come without the
// message that an invalid index would bring.
TEST_F(MeshConversion, MeshWithoutTextureVerticesGetsZeroCoordinatesSilently) {
    Convert(MeshNode("Plain", OneTriangle()));
    ASSERT_EQ(model.triangles.size(), 1u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(ByValue(model.triangles[0].s[k]), 0.0f);
        EXPECT_EQ(ByValue(model.triangles[0].t[k]), 0.0f);
    }
    EXPECT_TRUE(boxes.Boxes().empty());
}

struct SmoothingCase {
    DWORD mask;
    std::uint8_t byte;
};

class SmoothingByte : public MeshConversion, public ::testing::WithParamInterface<SmoothingCase> {};

TEST_P(SmoothingByte, KeepsGroupsOneToEight) {
    Convert(MeshNode("Smooth", OneTriangle({}, {}, GetParam().mask)));
    ASSERT_EQ(model.triangles.size(), 1u);
    EXPECT_EQ(model.triangles[0].smoothingGroup, GetParam().byte);
}

// The record's field is one byte and takes the low 8 bits of the host's 32-bit mask: 0x80000081
// keeps 0x81, and a face in groups 9 to 32 alone ends up with 0.
INSTANTIATE_TEST_SUITE_P(Table, SmoothingByte,
                         ::testing::Values(SmoothingCase{0x5, 5},            // groups 1 and 3
                                           SmoothingCase{0xFFFFFF00u, 0},    // only groups 9..32
                                           SmoothingCase{0x80000081u, 0x81}, // 1, 8 and 32
                                           SmoothingCase{0, 0}));

TEST_F(MeshConversion, MaterialsAreListedOnceInOrderOfFirstUse) {
    options.exportMaterials = true;
    Mtl* wood = scene.MakeStdMat("Wood");
    Mtl* stone = scene.MakeMtl("Stone");
    Convert(MeshNode("A", OneTriangle()).SetMaterial(wood));
    Convert(MeshNode("B", OneTriangle()).SetMaterial(stone));
    Convert(MeshNode("C", OneTriangle()).SetMaterial(wood));
    // A node without a material gets index 0, the same number as Wood's group, so the index alone
    // does not tell the two cases apart.
    Convert(MeshNode("D", OneTriangle()));

    EXPECT_EQ(model.materials, (std::vector<Mtl*>{wood, stone}));
    ASSERT_EQ(model.groups.size(), 4u);
    EXPECT_EQ(model.groups[0].materialIndex, 0);
    EXPECT_EQ(model.groups[1].materialIndex, 1);
    EXPECT_EQ(model.groups[2].materialIndex, 0);
    EXPECT_EQ(model.groups[3].materialIndex, 0);
}

// exportMaterials is left clear. The node's material is then neither looked up nor added, and 0 is
// written even though entry 0 is a different material.
TEST_F(MeshConversion, MaterialsClearGivesIndexZeroAndLeavesTheListAlone) {
    Mtl* listed = scene.MakeStdMat("Listed");
    model.materials.push_back(listed);
    Convert(MeshNode("A", OneTriangle()).SetMaterial(scene.MakeStdMat("Unlisted")));
    EXPECT_EQ(model.materials, std::vector<Mtl*>{listed});
    ASSERT_EQ(model.groups.size(), 1u);
    EXPECT_EQ(model.groups[0].materialIndex, 0);
}

TEST_F(MeshConversion, MaterialsPastTheSignedByteAreListedAgain) {
    options.exportMaterials = true;
    // Fills the indices 0 to 127, the whole non-negative range of a signed byte, so that the next
    // new material is the first one past it.
    for (int i = 0; i < 128; ++i)
        model.materials.push_back(scene.MakeStdMat("M" + std::to_string(i)));
    Mtl* fifth = model.materials[5];
    Mtl* last = model.materials[127];
    Mtl* extra = scene.MakeStdMat("Extra");

    // Extra lands at 128, which as a signed byte is -128. A negative result counts as not found,
    // so the following call lists the same material again at 129, stored as 0x81. Entries 5 and
    // 127 are still found.
    Convert(MeshNode("New", OneTriangle()).SetMaterial(extra));
    Convert(MeshNode("Again", OneTriangle()).SetMaterial(extra));
    Convert(MeshNode("Fifth", OneTriangle()).SetMaterial(fifth));
    Convert(MeshNode("Last", OneTriangle()).SetMaterial(last));

    ASSERT_EQ(model.groups.size(), 4u);
    EXPECT_EQ(model.groups[0].materialIndex, 0x80);
    // Its first listing sits at a negative byte: listed once more.
    EXPECT_EQ(model.groups[1].materialIndex, 0x81);
    EXPECT_EQ(model.groups[2].materialIndex, 5);
    EXPECT_EQ(model.groups[3].materialIndex, 127);
    // 128 materials from the start plus the two listings of Extra.
    ASSERT_EQ(model.materials.size(), 130u);
    EXPECT_EQ(model.materials[128], extra);
    EXPECT_EQ(model.materials[129], extra);
}

TEST_F(MeshConversion, ObjectOffsetIsNotApplied) {
    Matrix3 nodeToWorld(TRUE);
    nodeToWorld.SetTrans(Point3(1, 2, 3));
    MemNode& plain = MeshNode("Plain", OneTriangle()).SetNodeTM(nodeToWorld);
    // The two nodes differ in the object offset alone, so equal vertices mean that it plays no
    // part in placing the mesh.
    MemNode& offset = MeshNode("Offset", OneTriangle()).SetNodeTM(nodeToWorld).SetObjectOffset(Point3(5, 6, 7));
    Convert(plain);
    Convert(offset);
    ASSERT_EQ(model.vertices.size(), 6u);
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(SameBytes(model.vertices[3 + k], model.vertices[k])) << "vertex " << k;
}

TEST_F(MeshConversion, ConvertedAtAnimStartButPlacedAtTimeZero) {
    // With the range starting at 320 the two times differ, and each can be told from the other in
    // the result.
    scene.SetTime(160, 30, 320, 960);
    ExportModel late(&scene);
    MemNode& node = scene.AddNode("Moving");
    MemObject* object = scene.MakeMeshObject(OneTriangle());
    node.SetObject(object).SetPositionKey(0, Point3(0, 0, 0)).SetPositionKey(320, Point3(100, 0, 0));
    Convert(node, late);

    // One entry means the object was converted a single time, at the start of the range.
    EXPECT_EQ(object->ConvertTimes(), std::vector<TimeValue>{320});
    ASSERT_EQ(late.vertices.size(), 3u);
    // The node is at the origin at time 0 and at x = 100 at 320. The vertex at x = 1 therefore
    // stays at 1; placed at the start of the range it would be at 101.
    EXPECT_TRUE(SameBytes(late.vertices[1], ExpectedVertex(Point3(1, 0, 0), node.GetNodeTM(0))));
    EXPECT_NEAR(ByValue(late.vertices[1].position[0]), 1.0f, 1e-6f);
}

// The node does have a mesh object, but the conversion to triangles is made to fail. The box
// carries the node's name, and neither vertices nor a group remain.
TEST_F(MeshConversion, ConversionFailureSkipsTheNode) {
    MemObject* object = scene.MakeMeshObject(OneTriangle());
    object->SetConversionFails(true);
    MemNode& node = scene.AddNode("Nurbs").SetObject(object);
    Convert(node);
    ExpectOneBox("Could not get triangle mesh!, skipping object", "Nurbs", MB_ICONWARNING);
    EXPECT_TRUE(model.vertices.empty());
    EXPECT_TRUE(model.groups.empty());
}

// An empty face list is not a reason to skip: the vertices are kept and the group is written with
// a count of 0.
TEST_F(MeshConversion, MeshWithoutFacesStillGivesAGroup) {
    Convert(MeshNode("Points", MakeMesh({{0, 0, 0}, {1, 1, 1}}, {})));
    EXPECT_EQ(model.vertices.size(), 2u);
    EXPECT_TRUE(model.triangles.empty());
    ASSERT_EQ(model.groups.size(), 1u);
    EXPECT_EQ(ByValue(model.groups[0].numTriangles), 0);
    EXPECT_TRUE(model.groups[0].triangleIndices.empty());
}

// The triangle's group index is one byte, so group 256 is stored as 0, the same as the first
// group. The group's own triangle list has 16-bit entries and still holds 256, so the triangle can
// be found from there.
TEST_F(MeshConversion, GroupIndexWrapsAfter256Groups) {
    const Mesh mesh = OneTriangle();
    for (int i = 0; i < 257; ++i)
        Convert(MeshNode("N" + std::to_string(i), mesh));
    ASSERT_EQ(model.groups.size(), 257u);
    EXPECT_EQ(model.triangles[255].groupIndex, 255);
    EXPECT_EQ(model.triangles[256].groupIndex, 0);
    EXPECT_EQ(model.groups[256].triangleIndices, std::vector<std::uint16_t>{256});
}

// The 40-character name fills the field and has no terminator; the 31-character one leaves the
// last byte zero.
TEST_F(MeshConversion, GroupNameKeepsAtMost32Characters) {
    const std::string forty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd";
    const std::string thirtyOne = forty.substr(0, 31);
    Convert(MeshNode(forty, OneTriangle()));
    Convert(MeshNode(thirtyOne, OneTriangle()));
    ASSERT_EQ(model.groups.size(), 2u);
    EXPECT_EQ(std::memcmp(model.groups[0].name, forty.data(), 32), 0);
    char expected[32] = {};
    std::memcpy(expected, thirtyOne.data(), 31);
    EXPECT_EQ(std::memcmp(model.groups[1].name, expected, 32), 0);
}

TEST_F(MeshConversion, BoneSlotsAndModifierSearchOnlyWhileBonesAreExported) {
    // Placed on the node as its object reference, where a search for modifiers has to begin. The
    // mesh itself comes from the evaluated object, so it converts as before.
    CountingDerivedObject top;
    MemNode& node = MeshNode("Skinned", OneTriangle()).SetObjectRef(&top);
    Convert(node);
    EXPECT_TRUE(model.vertexBoneNames.empty());
    EXPECT_EQ(top.calls, 0);

    options.exportBones = true;
    Convert(node);
    EXPECT_GT(top.calls, 0);
    // The model now holds 6 vertices but 3 slots, since the first conversion ran with bones off
    // and added none.
    ASSERT_EQ(model.vertexBoneNames.size(), 3u);
    // No modifier was found, so the slots are there but hold no bone name: a vertex without a
    // binding still needs its place in the list.
    const VertexBoneName empty;
    for (const VertexBoneName& slot : model.vertexBoneNames)
        EXPECT_TRUE(SameBytes(slot, empty));
}

struct BindingCase {
    const char* name;
    bool skin, physique;
    const char* bone; // what every vertex of the mesh is bound to; "" for none
};

class Binding : public MeshConversion, public ::testing::WithParamInterface<BindingCase> {};

TEST_P(Binding, SkinIsPreferredToPhysique) {
    const BindingCase& c = GetParam();
    options.exportBones = true;
    MemNode& hip = scene.AddNode("Hip").SetObject(scene.MakeBoneObject());
    MemNode& spine = scene.AddNode("Spine").SetObject(scene.MakeBoneObject());
    // An unbound mesh first, so Body's slots begin at 3. Names written from the start of the list
    // would show up in this mesh's slots.
    Convert(MeshNode("Before", OneTriangle()));
    MemNode& body = MeshNode("Body", OneTriangle());
    // Physique is added before Skin, and the row with both still expects Hip, the bone that only
    // the skin binds.
    if (c.physique) {
        MemPhysique* physique = scene.MakePhysique();
        physique->Context(&body).AddRigidVertices(3, &spine);
        body.AddModifier(physique);
    }
    if (c.skin) {
        MemSkin* skin = scene.MakeSkin();
        const int hipIndex = skin->AddBone(&hip);
        // Three points, one for each vertex of the triangle, each bound to Hip with full weight.
        skin->Context(&body).AddPoints(3, {{hipIndex, 1.0f}});
        body.AddModifier(skin);
    }
    Convert(body);

    ASSERT_EQ(model.vertexBoneNames.size(), 6u);
    VertexBoneName expected;
    std::memcpy(expected.name, c.bone, std::strlen(c.bone)); // short names: zero padded
    const VertexBoneName empty;
    for (int v = 0; v < 3; ++v) {
        EXPECT_TRUE(SameBytes(model.vertexBoneNames[v], empty)) << "vertex " << v;
        EXPECT_TRUE(SameBytes(model.vertexBoneNames[3 + v], expected)) << "vertex " << 3 + v;
    }
    // Whatever the binding search took from the modifiers must have been given back by now, in the
    // row with both as well as in the one with neither.
    EXPECT_EQ(scene.Counters().Outstanding(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Binding,
    ::testing::Values(BindingCase{"SkinOnly", true, false, "Hip"}, BindingCase{"PhysiqueOnly", false, true, "Spine"},
                      BindingCase{"Both", true, true, "Hip"}, BindingCase{"Neither", false, false, ""}),
    [](const ::testing::TestParamInfo<BindingCase>& info) { return std::string(info.param.name); });

// The scene of the usual first export: one box with a textured standard
// material, each side in its own smoothing group as the host's box makes it.
void AddBody(MemScene& scene) {
    Mesh box = MakeBoxMesh(1.0f);
    // Faces come in pairs, two for each side, so f / 2 runs from 0 to 5 and the sides get bits 1
    // to 6. These all lie in the low byte, so the separate groups survive into the file and keep
    // the normals of neighbouring sides from blending.
    for (int f = 0; f < box.numFaces; ++f)
        box.faces[f].smGroup = 1u << (f / 2 + 1);
    MemStdMat* skin = scene.MakeStdMat("Skin");
    skin->SetShinStr(0.25f).SetSubTexmap(ID_DI, scene.MakeBitmapTex("C:\\textures\\body.png"));
    Matrix3 nodeToWorld(TRUE);
    // One unit up in the host, which is y = 1 in the file; the normal check below subtracts it
    // again.
    nodeToWorld.SetTrans(Point3(0, 0, 1));
    scene.AddNode("Body").SetObject(scene.MakeMeshObject(box)).SetMaterial(skin).SetNodeTM(nodeToWorld);
}

// The file stores the low byte first. Reading through at() throws on a file that is too short, so
// the test fails instead of reading past the end.
std::uint16_t U16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint16_t(b.at(at) | b.at(at + 1) << 8);
}
float F32(const std::vector<std::uint8_t>& b, std::size_t at) {
    const std::uint32_t bits = std::uint32_t(b.at(at)) | std::uint32_t(b.at(at + 1)) << 8 |
                               std::uint32_t(b.at(at + 2)) << 16 | std::uint32_t(b.at(at + 3)) << 24;
    float f;
    // Copying the four bytes is the defined way to reinterpret an integer's bits as a float; a
    // pointer cast would break the aliasing rules.
    std::memcpy(&f, &bits, 4);
    return f;
}
Point3 P3(const std::vector<std::uint8_t>& b, std::size_t at) {
    return Point3(F32(b, at), F32(b, at + 4), F32(b, at + 8));
}

TEST(MeshConversionExport, TexturedBoxReachesTheFileWithSideNormals) {
    // Only the address of this variable matters: it serves as a module handle that is not null.
    static char module;
    DllMain(reinterpret_cast<HINSTANCE>(&module), DLL_PROCESS_ATTACH, nullptr);
    MemScene scene;
    AddBody(scene);
    TempDir dir;
    const std::string path = dir / "demo.ms3d";
    BoxRecorder boxes;
    // The clicks are laid down before the export, because DoExport opens the options dialog and
    // does not return until it is closed.
    SetDialogActions({ClickOn(IDC_GEOMETRY), ClickOn(IDC_MATERIALS), ClickOn(IDC_EXPORT)});
    CMs3dExporter exporter;
    EXPECT_EQ(exporter.DoExport(path.c_str(), scene.GetExpInterface(), &scene), 1);

    const std::vector<std::uint8_t> b = ReadFileBytes(path);
    // The offset is moved from section to section, each starting with a 16-bit count. The first
    // one, the vertices, follows a header of 14 bytes.
    std::size_t at = 14;
    ASSERT_EQ(U16(b, at), 8);
    std::vector<Point3> positions;
    // A vertex takes 15 bytes, and its position starts after one leading byte.
    for (int i = 0; i < 8; ++i)
        positions.push_back(P3(b, at + 2 + 15 * i + 1));
    at += 2 + 8 * 15;
    ASSERT_EQ(U16(b, at), 12);
    for (int i = 0; i < 12; ++i) {
        // A triangle takes 70 bytes: its three vertex indices start at byte 2, the three corner
        // normals at byte 8 with 12 bytes each.
        const std::size_t tri = at + 2 + 70 * i;
        // The side's outward direction: the centre of the triangle, shifted
        // by the node's position (z = 1 in the host, y = 1 in the file),
        // lies on the side's axis.
        Point3 centre(0, 0, 0);
        for (int k = 0; k < 3; ++k)
            centre += positions.at(U16(b, tri + 2 + 2 * k));
        centre = centre / 3.0f - Point3(0, 1, 0);
        Point3 outward(0, 0, 0);
        int axis = 0;
        // The largest component names the side. For a triangle on the top of a box reaching h from
        // its centre, the average is h along the side's axis and h / 3 in size along the others,
        // so the choice is clear.
        for (int a = 1; a < 3; ++a)
            if (std::fabs(centre[a]) > std::fabs(centre[axis]))
                axis = a;
        outward[axis] = centre[axis] > 0 ? 1.0f : -1.0f;
        for (int k = 0; k < 3; ++k) {
            const Point3 n = P3(b, tri + 8 + 12 * k);
            EXPECT_NEAR(n.x, outward.x, 1e-6f) << "triangle " << i << " corner " << k;
            EXPECT_NEAR(n.y, outward.y, 1e-6f) << "triangle " << i << " corner " << k;
            EXPECT_NEAR(n.z, outward.z, 1e-6f) << "triangle " << i << " corner " << k;
        }
    }
    at += 2 + 12 * 70;
    ASSERT_EQ(U16(b, at), 1);
    // The name comes after the 2-byte count and one leading byte of the group. The triangle count
    // at 35 follows its 32 bytes.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b.at(at + 3))), "Body");
    EXPECT_EQ(U16(b, at + 35), 12);
    EXPECT_EQ(b.at(at + 37 + 24), 0); // materialIndex
    // Steps over the count (2), the group's fixed part (35), 12 triangle indices of 2 bytes (24)
    // and the material index (1).
    at += 2 + 35 + 24 + 1;
    ASSERT_EQ(U16(b, at), 1);
    const std::size_t material = at + 2;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b.at(material))), "Skin");
    // Diffuse starts at 48, after 32 bytes of name and 16 of ambient colour. It is white because
    // the material has a diffuse bitmap.
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(F32(b, material + 48 + 4 * c), 1.0f) << "diffuse " << c;
    // The specular level 0.25 gives 96. That the offset is 96 too is chance: 32 bytes of name plus
    // four colours of 16.
    EXPECT_EQ(F32(b, material + 96), 96.0f);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b.at(material + 105))), "body.png");

    AssimpView view;
    // Assimp reads the same file on its own, so a layout error shared by the exporter and the
    // offsets above would still show up.
    ASSERT_TRUE(AssimpAccepts(path, &view));
    ASSERT_EQ(view.meshes.size(), 1u);
    EXPECT_EQ(view.meshes[0].triangles, 12u);
    ASSERT_EQ(view.materials.size(), 1u);
    EXPECT_EQ(view.materials[0].name, "Skin");
    EXPECT_EQ(view.materials[0].texture, "body.png");
}

} // namespace
