// The reader's parts one by one: names, welding, materials, the frame
// change and node mapping (through a whole export), the child-to-parent
// transfer, textures beside the output, and the command line around them.
// Mirrored nodes are here too: their triangles must still face outward.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <stb_image.h>

#include "import/hosting/frame_change.h"
#include "import/hosting/host_materials.h"
#include "import/hosting/host_mesh.h"
#include "import/hosting/host_scene.h"
#include "import/hosting/node_names.h"
#include "import/reading/png_encoding.h"
#include "import/reading/scene_transfer.h"
#include "support/ms3d_file_reader.h"
#include "plugin/dll_main.h"
#include "plugin/ms3d_exporter.h"
#include "support/test_support.h"
#include "tools/arguments.h"
#include "tools/dialog_clicks.h"
#include "tools/export_command.h"
#include "support/vec3_near.h"

namespace {

const std::string kModels = MS3D_MODELS_DIR;
// An integer dressed up as a module handle. No loaded module stands behind it, so it may be passed
// on and compared but not dereferenced.
const HINSTANCE kModule = reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x1a9));

// Exports scene with --geometry --materials to path; the boxes are recorded.
int ExportGeometry(MemScene& scene, const std::string& path) {
    // No loader attaches the plug-in here, so the attach call is made by hand before the exporter
    // exists.
    DllMain(kModule, DLL_PROCESS_ATTACH, nullptr);
    ExportOptions wanted;
    wanted.exportGeometry = true;
    wanted.exportMaterials = true;
    std::string error;
    // DoExport takes no options. They reach it as dialog clicks, which therefore have to be set
    // before the call.
    SetDialogActions(ClicksForOptions(wanted, false, &error));
    CMs3dExporter exporter;
    // The scene serves twice, as the source of the export interface and as the host interface.
    // Callers expect 1 for a finished export.
    return exporter.DoExport(path.c_str(), scene.GetExpInterface(), &scene);
}

Vec3 Minus(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
float Dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
// Right-handed: x cross y is +z. For a triangle a, b, c, Cross(b - a, c - a) thus points to the
// side from which the corners run counter-clockwise, which is how the winding is tested below.
Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// A source node's transform: translation t, axes scaled by s.
SourceMatrix Placed(float sx, float sy, float sz, float tx, float ty, float tz) {
    // The translation sits in the fourth column and points are columns to the right of the matrix:
    // x' = sx * x + tx. Placed(2, 2, 2, 1, 0, 0) takes (1, 4, 0) to (3, 8, 0). The host's Matrix3
    // works the other way round, with the point on the left.
    SourceMatrix m;
    const float rows[3][4] = {{sx, 0, 0, tx}, {0, sy, 0, ty}, {0, 0, sz, tz}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            m.m[r][c] = rows[r][c];
    return m;
}

// A unit quad in the source's XY plane facing +Z, as two triangles over four
// vertices, normals +Z, UVs the unit square.
ImportedMesh Quad(const std::string& name) {
    ImportedMesh mesh;
    mesh.name = name;
    mesh.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    mesh.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    mesh.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Both triangles run counter-clockwise seen from +Z, so their winding agrees with the normals
    // above. They share the diagonal from corner 0 to corner 2.
    mesh.triangles = {{0, 1, 2}, {0, 2, 3}};
    return mesh;
}

// The parent is an index into ImportedScene::nodes, -1 for a root, and meshes holds indices into
// ImportedScene::meshes. The transform and the camera flag keep their defaults; tests that need
// others set them afterwards.
ImportedNode Node(const std::string& name, std::int32_t parent, std::vector<std::uint32_t> meshes = {}) {
    ImportedNode node;
    node.name = name;
    node.parent = parent;
    node.meshes = std::move(meshes);
    return node;
}

} // namespace

// ---- mirrored nodes --------------------------------------------------------

// A box under a node mirrored in x: every face and corner normal in the file
// points away from the box's centre, and assimp reads it so.
TEST(MirroredNode, BoxFacesStayOutward) {
    MemScene scene;
    // One negative scale makes the determinant negative, which reverses the winding of each
    // triangle. The translation is set after the scale and is not mirrored itself, so the box ends
    // up around x = 5, not -5.
    Matrix3 mirrored = ScaleMatrix(Point3(-1, 1, 1));
    mirrored.SetTrans(Point3(5, 0, 0));
    scene.AddNode("Mirrored").SetObject(scene.MakeMeshObject(MakeBoxMesh(0.5f))).SetNodeTM(mirrored);
    TempDir dir;
    BoxRecorder boxes;
    ASSERT_EQ(ExportGeometry(scene, dir / "box.ms3d"), 1);
    const Ms3dFile file = ReadMs3dFile(dir / "box.ms3d");
    ASSERT_TRUE(file.read) << file.error;
    ASSERT_EQ(file.triangles.size(), 12u);
    const Vec3 centre{5, 0, 0}; // host (5, 0, 0) is file (5, 0, -0)
    for (const FileTriangle& t : file.triangles) {
        const Vec3 a = file.vertices[t.vertexIndices[0]].position;
        const Vec3 b = file.vertices[t.vertexIndices[1]].position;
        const Vec3 c = file.vertices[t.vertexIndices[2]].position;
        // From the box's centre to the triangle's middle. A box is convex, so this vector leaves
        // through the face, and the sign of a dot product is enough to tell outside from inside.
        const Vec3 outward = Minus({(a[0] + b[0] + c[0]) / 3, (a[1] + b[1] + c[1]) / 3, (a[2] + b[2] + c[2]) / 3},
                                   centre);
        // This checks the corner order alone. The length of the cross product is twice the
        // triangle's area, so just its sign is compared.
        EXPECT_GT(Dot(Cross(Minus(b, a), Minus(c, a)), outward), 0.0f);
        // The stored normals are separate data from the corner order, and one could be right while
        // the other is turned inward, so they get their own check.
        for (int k = 0; k < 3; ++k)
            EXPECT_GT(Dot(t.normals[k], Minus(file.vertices[t.vertexIndices[k]].position, centre)), 0.0f);
    }

    // With no post-processing flags assimp neither generates normals nor reorders corners in a
    // later step. The importer owns the scene it returns, so it has to outlive the uses of read.
    Assimp::Importer importer;
    const aiScene* read = importer.ReadFile(dir / "box.ms3d", 0);
    ASSERT_NE(read, nullptr) << importer.GetErrorString();
    ASSERT_EQ(read->mNumMeshes, 1u);
    const aiMesh& mesh = *read->mMeshes[0];
    ASSERT_NE(mesh.mNormals, nullptr);
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
        const aiFace& face = mesh.mFaces[f];
        const aiVector3D a = mesh.mVertices[face.mIndices[0]], b = mesh.mVertices[face.mIndices[1]],
                         c = mesh.mVertices[face.mIndices[2]];
        // In assimp's vector class ^ is the cross product and * between two vectors the dot
        // product, so the checks below repeat those made on the file's own records.
        const aiVector3D outward = (a + b + c) / 3.0f - aiVector3D(5, 0, 0);
        EXPECT_GT(((b - a) ^ (c - a)) * outward, 0.0f) << "face " << f;
        for (unsigned k = 0; k < 3; ++k)
            EXPECT_GT(mesh.mNormals[face.mIndices[k]] * outward, 0.0f) << "face " << f;
    }
}

// The texture corners turn with the vertex corners: each corner keeps the
// UV its vertex had.
TEST(MirroredNode, TextureCornersFollowTheirVertices) {
    MemScene scene;
    // The three texture vertices have six different numbers, so a corner that picked up another
    // corner's UV would show.
    scene.AddNode("Tri")
        .SetObject(scene.MakeMeshObject(MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2, 1}},
                                                 {{0.1f, 0.2f, 0}, {0.3f, 0.4f, 0}, {0.5f, 0.6f, 0}}, {{0, 1, 2}})))
        .SetNodeTM(ScaleMatrix(Point3(1, -1, 1)));
    TempDir dir;
    BoxRecorder boxes;
    ASSERT_EQ(ExportGeometry(scene, dir / "tri.ms3d"), 1);
    const Ms3dFile file = ReadMs3dFile(dir / "tri.ms3d");
    ASSERT_TRUE(file.read) << file.error;
    ASSERT_EQ(file.triangles.size(), 1u);
    const FileTriangle& t = file.triangles[0];
    // Mirroring in y swaps the last two corners, 0, 1, 2 to 0, 2, 1, which turns the face back
    // outward.
    EXPECT_EQ(t.vertexIndices, (std::array<std::uint16_t, 3>{0, 2, 1}));
    // The same swap applied to u: 0.1, 0.3, 0.5 becomes 0.1, 0.5, 0.3. Had the vertices alone been
    // swapped, the old order would still stand here.
    EXPECT_EQ(t.s, (std::array<float, 3>{0.1f, 0.5f, 0.3f}));
    // The file holds 1 - v. The expected values are written as that subtraction because the
    // comparison is exact and a rounded decimal could miss by a bit.
    EXPECT_EQ(t.t, (std::array<float, 3>{1 - 0.2f, 1 - 0.6f, 1 - 0.4f}));
}

// ---- names -----------------------------------------------------------------

TEST(NodeNames, UniqueShortAndCutOnCharacterBoundaries) {
    // The object remembers the names it has given, so each result depends on the calls before it.
    NodeNames names;
    EXPECT_EQ(names.Take("Body", "Node"), "Body");
    EXPECT_EQ(names.Take("Body", "Node"), "Body_2");
    EXPECT_EQ(names.Take("Body", "Node"), "Body_3");
    // An empty name takes the fallback, which is then subject to the same uniqueness rule as a
    // wanted name.
    EXPECT_EQ(names.Take("", "Node"), "Node");
    EXPECT_EQ(names.Take("", "Node"), "Node_2");
    const std::string long40(40, 'x');
    EXPECT_EQ(names.Take(long40, "Node"), std::string(31, 'x'));
    // The suffix counts towards the limit of 31 bytes: the base is cut to 29 to make room for the
    // two bytes of _2.
    EXPECT_EQ(names.Take(long40, "Node"), std::string(29, 'x') + "_2");
    // 15 two-byte characters (30 bytes) and a third one would end at byte 32.
    std::string umlauts;
    for (int i = 0; i < 16; ++i)
        umlauts += "\xc3\xa4";
    // The string has 32 bytes. A plain cut at 31 would keep half of the sixteenth character, so
    // the cut falls back to 30.
    EXPECT_EQ(names.Take(umlauts, "Node"), umlauts.substr(0, 30));
    // Five bytes against a limit of 4: two of the sign's three bytes would fit, so the whole sign
    // goes and two bytes remain.
    EXPECT_EQ(CutUtf8("ab\xe2\x82\xac", 4), "ab"); // the euro sign's three bytes go together
    EXPECT_EQ(CutUtf8("abc", 31), "abc");
}

// A suffix is the first free one in order, whatever other names took some
// of them before or between the requests, and whatever the cut.
TEST(NodeNames, FirstFreeSuffixAmongNamesTakenInBetween) {
    NodeNames names;
    const std::string x31(31, 'x');
    // The rows build on each other. Since a_3 was asked for directly, the third a skips it and
    // gets a_4. A wanted a_2 that is already taken becomes a_2_2: the suffix is added to the whole
    // name, its number is not counted up.
    const std::vector<std::pair<std::string, std::string>> wantedAndGiven = {
        {"a", "a"},     {"a_3", "a_3"},   {"a", "a_2"},     {"a", "a_4"},   {"a_5", "a_5"},
        {"a", "a_6"},   {"a_2", "a_2_2"}, {"a_7", "a_7"},   {"a", "a_8"},   {x31, x31},
        {x31, std::string(29, 'x') + "_2"}, {std::string(29, 'x') + "_4", std::string(29, 'x') + "_4"},
        {x31, std::string(29, 'x') + "_3"}, {x31, std::string(29, 'x') + "_5"},
    };
    for (const auto& [wanted, given] : wantedAndGiven)
        EXPECT_EQ(names.Take(wanted, "Node"), given) << wanted;
    for (int n = 6; n <= 9; ++n)
        EXPECT_EQ(names.Take(x31, "Node"), std::string(29, 'x') + "_" + std::to_string(n));
    // A two-digit suffix takes three bytes, so the base shrinks to 28, and the result is still 31
    // bytes long.
    EXPECT_EQ(names.Take(x31, "Node"), std::string(28, 'x') + "_10");
}

// ---- welding ---------------------------------------------------------------

TEST(HostMesh, WeldsUvSeamsAndKeepsHardEdges) {
    // Six corners of two triangles, split at a UV seam (same normal) along
    // the shared edge: welded to four vertices, UVs kept per corner.
    ImportedMesh seam;
    seam.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    seam.normals.assign(6, {0, 0, 1});
    seam.uvs = {{0, 0}, {1, 0}, {1, 1}, {0.5f, 0}, {0.5f, 1}, {0, 1}};
    seam.triangles = {{0, 1, 2}, {3, 4, 5}};
    const Mesh welded = MakeHostMesh(seam);
    EXPECT_EQ(welded.numVerts, 4);
    ASSERT_EQ(welded.numFaces, 2);
    // Corner 3 lies on corner 0 and corner 4 on corner 2, so the second face has to name the first
    // face's vertices there.
    EXPECT_EQ(welded.faces[1].v[0], welded.faces[0].v[0]);
    EXPECT_EQ(welded.faces[1].v[1], welded.faces[0].v[2]);
    // Both faces are in one smoothing group, in which corners on a shared vertex are averaged. A
    // hard edge therefore depends on its vertices staying apart, as in the crease below.
    EXPECT_EQ(welded.faces[0].smGroup, 1u);
    EXPECT_EQ(welded.faces[1].smGroup, 1u);
    // Texture vertices are not welded: the corners at a seam share a position but differ in u,
    // here 0 for corner 0 and 0.5 for corner 3.
    ASSERT_EQ(welded.numTVerts, 6);
    EXPECT_EQ(welded.tVerts[welded.tvFace[1].t[0]].x, 0.5f);

    // The same corners with a crease: the second triangle's normals differ,
    // so no vertex is shared. -0 and +0 count as the same.
    ImportedMesh crease = seam;
    for (int v = 3; v < 6; ++v)
        crease.normals[v] = {0, 1, 0};
    crease.positions[5] = {-0.0f, 1, 0};
    crease.positions[0] = {0.0f, 0, 0};
    EXPECT_EQ(MakeHostMesh(crease).numVerts, 6);
    ImportedMesh signedZero = seam;
    // Corner 3 has to weld with corner 0, whose zeros are positive. A comparison of the bits would
    // keep the two apart and give five vertices.
    signedZero.positions[3] = {-0.0f, 0, -0.0f};
    EXPECT_EQ(MakeHostMesh(signedZero).numVerts, 4);

    // Without normals, position alone decides; without UVs, no texture
    // vertices.
    ImportedMesh bare = seam;
    // An empty array means that the source has no such data, which is different from an array of
    // zeros.
    bare.normals.clear();
    bare.uvs.clear();
    const Mesh plain = MakeHostMesh(bare);
    EXPECT_EQ(plain.numVerts, 4);
    EXPECT_EQ(plain.numTVerts, 0);
}

TEST(HostMesh, NamesWhatIsNotFinite) {
    ImportedMesh mesh = Quad("q");
    EXPECT_EQ(NonFiniteParts(mesh), "");
    mesh.uvs[1][0] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(NonFiniteParts(mesh), "texture coordinates");
    mesh.positions[2][1] = std::numeric_limits<float>::infinity();
    // Positions are named first although the texture coordinates were spoilt first: the order of
    // the words is fixed.
    EXPECT_EQ(NonFiniteParts(mesh), "positions and texture coordinates");
}

// ---- materials -------------------------------------------------------------

TEST(HostMaterials, ShininessComesOutAsTheClampedExponent) {
    // The list covers whole and fractional exponents, both ends of the range 0 to 128, and values
    // beyond each end.
    const float exponents[] = {0, 1, 2.5f, 10, 25.6f, 50, 96, 100.3f, 127.9f, 128, 500, -3};
    for (float exponent : exponents) {
        const float level = SpecularLevelFor(exponent);
        // This replays how the exporter turns a level into the file's shininess, 128 * (1 -
        // level). An exponent of 96 needs the level 0.25, and 500 is held at 128, level 0.
        float dull = 1.0f - level;
        if (dull < 0.0f)
            dull = 0.0f;
        const float wanted = std::min(std::max(exponent, 0.0f), 128.0f);
        // Exact where a float level allows it, which whole exponents do.
        if (exponent == std::floor(exponent))
            EXPECT_EQ(dull * 128.0f, wanted) << exponent;
        else
            EXPECT_FLOAT_EQ(dull * 128.0f, wanted) << exponent;
    }
    // NaN fails each comparison with a bound, so its result is pinned separately: level 1, which
    // comes out as exponent 0.
    EXPECT_EQ(SpecularLevelFor(std::numeric_limits<float>::quiet_NaN()), 1.0f);
}

TEST(HostMaterials, IdenticalMaterialsMergeAndOthersStayApart) {
    ImportedScene source;
    ImportedMaterial red;
    red.name = "Red";
    red.diffuse = {1, 0, 0};
    red.texture = "C:\\maps\\red.png";
    ImportedMaterial other = red;
    // The copy keeps the name, colour and texture of red and differs in specular alone, so merging
    // by name would wrongly join the two.
    other.specular = {0.5f, 0.5f, 0.5f};
    source.materials = {red, red, other};
    MemScene scene;
    const HostMaterials materials(source, scene);
    EXPECT_EQ(materials.For(0), materials.For(1));
    EXPECT_NE(materials.For(0), materials.For(2));
    // Each distinct material is listed by the index of its first appearance. Index 1 has merged
    // into 0 and is absent.
    EXPECT_EQ(materials.Distinct(), (std::vector<std::uint32_t>{0, 2}));
    MemStdMat* host = materials.For(0);
    EXPECT_STREQ(static_cast<const char*>(host->GetName()), "Red");
    EXPECT_EQ(host->GetDiffuse(0).r, 1.0f);
    Texmap* map = host->GetSubTexmap(ID_DI);
    ASSERT_NE(map, nullptr);
    EXPECT_STREQ(static_cast<BitmapTex*>(map)->GetMapName(), "C:\\maps\\red.png");
}

// ---- node mapping and the frame change -------------------------------------

TEST(HostScene, NodesMeshesDummiesAndNames) {
    ImportedScene source;
    source.materials.resize(1);
    source.meshes = {Quad("a"), Quad("b"), Quad("nan"), Quad("points")};
    source.meshes[2].positions[0][0] = std::numeric_limits<float>::quiet_NaN();
    // A mesh without triangles is left out silently; the single warning expected below belongs to
    // the NaN mesh.
    source.meshes[3].triangles.clear();
    source.nodes = {Node("Root", -1), Node("Two", 0, {0, 1}), Node("Cam", 0), Node("", 2, {0}),
                    Node("Bad", 0, {2, 3})};
    // The flagged node gets no host node, so its unnamed child has to move up to Root.
    source.nodes[2].cameraOrLight = true;
    MemScene scene;
    const HostSceneSummary summary = BuildHostScene(source, scene);

    // The list counts uses, not source meshes: quad a appears under Two and again under the
    // unnamed node. A host node holds one object, so the second mesh of Two gets a node of its
    // own.
    ASSERT_EQ(summary.meshes.size(), 3u);
    EXPECT_EQ(summary.meshes[0].name, "Two");
    EXPECT_EQ(summary.meshes[1].name, "Two_2");
    EXPECT_EQ(summary.meshes[2].name, "Node"); // unnamed, under the camera's parent
    EXPECT_EQ(summary.meshes[0].vertices, 4);
    EXPECT_EQ(summary.meshes[0].triangles, 2);
    ASSERT_EQ(summary.warnings.size(), 1u);
    EXPECT_EQ(summary.warnings[0], "mesh 'nan' left out: its positions are not finite");

    // Root and Bad are dummies; Two_2 hangs under Two; no node for Cam.
    MemNode& root = static_cast<MemNode&>(*scene.GetRootNode());
    ASSERT_EQ(root.Children().size(), 1u);
    MemNode& rootNode = *root.Children()[0];
    EXPECT_STREQ(rootNode.GetName(), "Root");
    EXPECT_EQ(rootNode.EvalWorldState(0).obj->ClassID(), DUMMY_CLASS_ID);
    ASSERT_EQ(rootNode.Children().size(), 3u);
    EXPECT_STREQ(rootNode.Children()[0]->GetName(), "Two");
    ASSERT_EQ(rootNode.Children()[0]->Children().size(), 1u);
    EXPECT_STREQ(rootNode.Children()[0]->Children()[0]->GetName(), "Two_2");
    EXPECT_STREQ(rootNode.Children()[1]->GetName(), "Node");
    EXPECT_STREQ(rootNode.Children()[2]->GetName(), "Bad");
    // Bad has lost both its meshes but keeps its place in the hierarchy as a dummy.
    EXPECT_EQ(rootNode.Children()[2]->EvalWorldState(0).obj->ClassID(), DUMMY_CLASS_ID);
}

// Source positions reach the file unchanged: the frame change and the
// exporter's own turn cancel, through a chain of node transforms.
TEST(HostScene, FileShowsTheSourcesWorldPositions) {
    ImportedScene source;
    source.materials.resize(1);
    source.meshes = {Quad("q")};
    source.nodes = {Node("Root", -1), Node("Arm", 0), Node("Hand", 1, {0})};
    // Unequal steps show the order of the chain. Corner (1, 1, 0) goes through Hand to (1, 4, 0),
    // then through Arm to (3, 8, 0); the other order would give (3, 5, 0).
    source.nodes[1].nodeToParent = Placed(2, 2, 2, 1, 0, 0);
    source.nodes[2].nodeToParent = Placed(1, 1, 1, 0, 3, 0);
    MemScene scene;
    BuildHostScene(source, scene);
    TempDir dir;
    BoxRecorder boxes;
    ASSERT_EQ(ExportGeometry(scene, dir / "q.ms3d"), 1);
    const Ms3dFile file = ReadMs3dFile(dir / "q.ms3d");
    ASSERT_TRUE(file.read) << file.error;
    ASSERT_EQ(file.vertices.size(), 4u);
    // Arm * Hand: x' = 2 (x + 0) + 1, y' = 2 (y + 3), z' = 2 z.
    const Vec3 expected[4] = {{1, 6, 0}, {3, 6, 0}, {3, 8, 0}, {1, 8, 0}};
    for (int v = 0; v < 4; ++v)
        EXPECT_TRUE(Near(file.vertices[v].position, expected[v])) << v;
    // The quad faces +Z in the source, so it does in the file.
    for (const FileTriangle& t : file.triangles)
        EXPECT_TRUE(Near(t.normals[0], {0, 0, 1}));
}

TEST(HostScene, NonFiniteTransformLeavesTheMeshOut) {
    ImportedScene source;
    source.materials.resize(1);
    source.meshes = {Quad("q")};
    source.nodes = {Node("Root", -1, {}), Node("Far", 0, {0})};
    // One infinite translation is enough. The quad itself is finite, so the warning has to come
    // from the transform.
    source.nodes[1].nodeToParent.m[0][3] = std::numeric_limits<float>::infinity();
    MemScene scene;
    const HostSceneSummary summary = BuildHostScene(source, scene);
    EXPECT_TRUE(summary.meshes.empty());
    // The source still has two nodes, so nodes without a mesh do not count as content.
    EXPECT_FALSE(summary.HasContent());
    ASSERT_EQ(summary.warnings.size(), 1u);
    EXPECT_NE(summary.warnings[0].find("'Far' has a transform that is not finite"), std::string::npos);
}

TEST(FrameChange, SourceYUpBecomesHostZUp) {
    // The matrix takes points in the node's own source axes to the host's world, so mesh points
    // need no turn of their own. (0, 1, 0) moves to (1, 3, 3), and (x, y, z) then becomes (x, -z,
    // y), giving (1, -3, 3).
    const Matrix3 tm = SourceToHostNodeTM(Placed(1, 1, 1, 1, 2, 3));
    const Point3 p = Point3(0, 1, 0) * tm; // source (1, 3, 3)
    EXPECT_EQ(p.x, 1.0f);
    EXPECT_EQ(p.y, -3.0f);
    EXPECT_EQ(p.z, 3.0f);
}

// ---- the child's message ---------------------------------------------------

TEST(SceneTransfer, RoundTripsAndRefusesCutMessages) {
    ImportedScene scene;
    scene.nodes = {Node("Root", -1, {0}), Node("Child", 0)};
    scene.nodes[1].cameraOrLight = true;
    scene.nodes[1].nodeToParent = Placed(1, 2, 3, 4, 5, 6);
    scene.meshes = {Quad("q")};
    scene.meshes[0].bones = {"Hip", "Spine"};
    scene.materials.resize(2);
    scene.materials[1].name = "M";
    scene.materials[1].texture = "t.png";
    // An index into embeddedTextures, so 0 is a real reference here and not an absence.
    scene.materials[1].embeddedTexture = 0;
    scene.embeddedTextures = {EmbeddedTexture{"t.png", {1, 2, 3}}};
    scene.meshes[0].skin = {ImportedSkinBone{"Hip", 0, {2, 0, 0, 1, 0, 2, 0, 0, 0, 0, 2, 3}, {{0, 0.25f}, {3, 1}}}};
    ImportedChannel walking;
    walking.node = 1;
    walking.positions = {{0.5, {1, 2, 3}}};
    walking.rotations = {{0, {0, 1, 0, 0}}, {1.5, {1, 0, 0, 0}}};
    walking.scales = {{1, {2, 2, 2}}};
    scene.clips = {ImportedClip{"Walk", 1.5, {walking}, 30}};
    scene.warnings = {"one", "two"};
    const std::vector<std::uint8_t> bytes = SerializeScene(scene);

    ImportedScene back;
    ASSERT_TRUE(DeserializeScene(bytes, back));
    // Comparing the bytes covers all that the serializer writes. A field dropped by both
    // directions would still pass, which is why single fields are checked as well.
    EXPECT_EQ(SerializeScene(back), bytes);
    EXPECT_EQ(back.nodes[1].name, "Child");
    EXPECT_TRUE(back.nodes[1].cameraOrLight);
    EXPECT_EQ(back.nodes[1].nodeToParent.m[2][3], 6.0f);
    EXPECT_EQ(back.meshes[0].triangles, scene.meshes[0].triangles);
    EXPECT_EQ(back.meshes[0].bones, scene.meshes[0].bones);
    EXPECT_EQ(back.embeddedTextures[0].bytes, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(back.clips[0].durationSeconds, 1.5);
    EXPECT_EQ(back.clips[0].ticksPerSecond, 30);
    EXPECT_EQ(back.warnings, scene.warnings);

    // The cuts start at 0, so the empty message is refused too, and a step of 7 lets them fall at
    // varying places within the fields.
    for (std::size_t cut = 0; cut < bytes.size(); cut += 7) {
        ImportedScene partial;
        EXPECT_FALSE(DeserializeScene(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + cut), partial))
            << cut;
    }
    // A surplus byte is refused as well: the message has to end exactly where the scene does.
    std::vector<std::uint8_t> longer = bytes;
    longer.push_back(0);
    ImportedScene extra;
    EXPECT_FALSE(DeserializeScene(longer, extra));
}

// ---- textures --------------------------------------------------------------

TEST(Textures, PngFromRawPixelsDecodesToThem) {
    // Two rows of four pixels, with differing alpha values, so a lost alpha channel or swapped
    // rows would show.
    const std::vector<std::uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 40,
                                            1,   2, 3, 4,   5, 6,   7, 8,   9, 10, 11, 12, 13, 14, 15, 16};
    const std::vector<std::uint8_t> png = EncodePng(4, 2, rgba);
    ASSERT_FALSE(png.empty());
    int w = 0, h = 0, channels = 0;
    // The last argument asks for four channels whatever the PNG holds, so the buffer has the size
    // of rgba. It belongs to stb_image and is released with stbi_image_free after the copy.
    stbi_uc* pixels = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &channels, 4);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(std::vector<std::uint8_t>(pixels, pixels + rgba.size()), rgba);
    stbi_image_free(pixels);
    // Four by three pixels need 48 bytes and there are 32, so the encoder returns nothing.
    EXPECT_TRUE(EncodePng(4, 3, rgba).empty());
}

// ---- the command line ------------------------------------------------------

TEST(ConverterCommand, ParsesInputOutputAndInfo) {
    Arguments two = ParseArguments({"--geometry", "in.glb", "out.ms3d"});
    EXPECT_EQ(two.request, Arguments::Request::Export);
    EXPECT_EQ(two.inputPath, "in.glb");
    EXPECT_EQ(two.outputPath, "out.ms3d");
    // A single path is the output. The empty input stands for the demo scene, and with no part
    // named everything is exported.
    Arguments one = ParseArguments({"out.ms3d"});
    EXPECT_EQ(one.inputPath, "");
    EXPECT_TRUE(one.all);
    Arguments info = ParseArguments({"--info", "in.fbx"});
    EXPECT_EQ(info.request, Arguments::Request::Info);
    EXPECT_EQ(info.inputPath, "in.fbx");
    EXPECT_EQ(ParseArguments({"--info"}).request, Arguments::Request::Invalid);
    EXPECT_EQ(ParseArguments({"--info", "a", "b"}).request, Arguments::Request::Invalid);
    EXPECT_EQ(ParseArguments({"a", "b", "c"}).request, Arguments::Request::Invalid);
    // An empty input given explicitly is refused, since it would otherwise look the same as no
    // input.
    EXPECT_EQ(ParseArguments({"", "b.ms3d"}).request, Arguments::Request::Invalid);
}

TEST(ConverterCommand, InfoListsWhatTheReaderFound) {
    std::ostringstream out, err;
    ASSERT_EQ(RunExportCommand({"--info", kModels + "/gltf/BoxTextured.glb"}, out, err), kExitWritten) << err.str();
    // The whole text is compared, column widths included. The box keeps 24 vertices, four for each
    // of its six sides, because corners with different normals are not welded.
    EXPECT_EQ(out.str(),
              "Meshes: 1\n"
              "   name      vertices  triangles  material\n"
              "   nodes[1]        24         12  Texture\n"
              "Total: 24 vertices, 12 triangles, within the file's 65534\n"
              "Materials: 1\n"
              "   name     texture\n"
              "   Texture  BoxTextured_0.png\n"
              "Bones: 0\n"
              "Clips: 0\n"
              "Skinned vertices: 0\n");
    EXPECT_EQ(err.str(), "");

    std::ostringstream out2, err2;
    ASSERT_EQ(RunExportCommand({"--info", kModels + "/gltf/simple_skin.gltf"}, out2, err2), kExitWritten);
    EXPECT_NE(out2.str().find("Bones: 2\n   name\n   nodes[1]\n   nodes[2]\n"), std::string::npos) << out2.str();
    EXPECT_NE(out2.str().find("Clips: 1\n"), std::string::npos);
    EXPECT_NE(out2.str().find("5.500 s"), std::string::npos);

    // How many of the source's bones weigh on each skinned vertex (the file
    // keeps four), counted over the vertices the file holds: the source's
    // 4224 vertices weld into 4220.
    std::ostringstream out4, err4;
    ASSERT_EQ(RunExportCommand({"--info", kModels + "/fbx/animation_with_skeleton.fbx"}, out4, err4), kExitWritten);
    EXPECT_NE(out4.str().find("Total: 4220 vertices"), std::string::npos) << out4.str();
    // The three rows add up to 4220, so no vertex here hangs on just one or two bones.
    EXPECT_NE(out4.str().find("Skinned vertices: 4220\n"
                              "         bones  vertices\n"
                              "             3       628\n"
                              "             4       713\n"
                              "   more than 4      2879\n"),
              std::string::npos)
        << out4.str();

    // assimp reads past its arrays on this file: it crashes, or reads what
    // lies there (its skin's bone, the root node, then makes a scene of it).
    std::ostringstream out3, err3;
    // Either outcome passes, but each has its form: a successful run has to print a listing. rfind
    // from position 0 tests how the text begins.
    if (RunExportCommand({"--info", kModels + "/bad/malformed_skinweights_oob.x"}, out3, err3) == kExitWritten) {
        EXPECT_EQ(out3.str().rfind("Meshes: ", 0), 0u) << out3.str();
        return;
    }
    // After a failure nothing may have reached the normal output, and the message has to come from
    // the command itself even if the reader crashed.
    EXPECT_EQ(out3.str(), "");
    EXPECT_EQ(err3.str().rfind("ms3dexport: cannot read '", 0), 0u) << err3.str();
}

// The demo scene still needs no input, and an input converts with the
// summary and the textures beside the output.
TEST(ConverterCommand, ConvertsWithSummaryAndTextures) {
    TempDir dir;
    std::ostringstream out, err;
    ASSERT_EQ(RunExportCommand({kModels + "/fbx/spider.fbx", dir / "Spider.ms3d"}, out, err), kExitWritten)
        << err.str();
    EXPECT_NE(out.str().find("number of objects:\t19"), std::string::npos) << out.str();
    // The full listing is compared, so a stray file fails the test. The output's name is written
    // in lower case while the textures keep theirs, and capitals sort first.
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"SpiderTex.jpg", "drkwood2.jpg", "engineflare1.jpg",
                                                       "spider.ms3d", "wal67ar_small.jpg"}));
}
