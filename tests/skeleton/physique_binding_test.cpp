// Physique binding: rigid vertices bound to their bone, rigid blended ones to
// their strongest bone with one warning when the first vertex is blended,
// other types reported one box each, the exact vertex-count rule, and every
// interface, context and vertex interface given back on every path. What it
// does alike with the Skin binding is in binding_behaviour_test.cpp.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "geometry/mesh_conversion.h"
#include "memhost/memory_scene.h"
#include "model/axis_conversion.h"
#include "model/export_model.h"
#include "model/export_options.h"
#include "skeleton/physique_binding.h"
#include "support/points_mesh.h"
#include "support/bound_mesh_scene.h"
#include "support/test_support.h"

namespace {

const char kMismatch[] = "Vertex number mismatch! Ignoring physique modifier.\nResult may be undefined.";
const char kBlended[] = "Found blended vertices!, Not allowed in the ms3d format-> These vertices will be "
                        "converted to rigid. Result may be undefined.";
const char kUnknown[] = "Found unknown vertex type! Result may be undefined.";

// A test makes a mesh node, hangs a Physique modifier on it with Deform, fills the returned
// context one vertex at a time in mesh order, and then calls Convert. Results are read from
// Entries, the recorded boxes and the modifier's counters.
class PhysiqueBinding : public BoundMeshScene {
protected:
    // body deformed by a new Physique modifier; the test fills its context.
    MemPhyContext& Deform(MemNode& body) {
        // A later call replaces this pointer, so counters read through it belong to the newest
        // modifier. The test that converts two meshes checks the model instead.
        physique = scene.MakePhysique();
        body.AddModifier(physique);
        return physique->Context(&body);
    }
    void ExpectWarnings(const std::vector<std::string>& texts, UINT icon) {
        // A failed count check leaves this helper before the loop can index past the recorded
        // boxes, but the calling test carries on.
        ASSERT_EQ(boxes.Boxes().size(), texts.size());
        for (std::size_t k = 0; k < texts.size(); ++k) {
            EXPECT_EQ(boxes.Boxes()[k].text, texts[k]);
            EXPECT_EQ(boxes.Boxes()[k].caption, "Warning");
            EXPECT_EQ(boxes.Boxes()[k].type, icon);
        }
    }

    MemPhysique* physique = nullptr;
};

TEST_F(PhysiqueBinding, RigidVerticesAreBoundToTheirBones) {
    MemNode& body = scene.AddNode("Body").SetObject(scene.MakeMeshObject(MakeBoxMesh(1)));
    Deform(body).AddRigidVertices(4, &hip).AddRigidVertices(4, &spine);
    Convert(body);

    EXPECT_EQ(Entries(), (std::vector<std::string>{"Hip", "Hip", "Hip", "Hip", "Spine", "Spine", "Spine", "Spine"}));
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(physique->Context(&body).Calls(), (std::vector<std::string>{"ConvertToRigid(1)", "AllowBlending(1)"}));
    // One interface per vertex, 4 + 4 = 8, and as many returned, while the context and the
    // Physique interface go back once for the whole mesh.
    EXPECT_EQ(physique->Counters().vertexInterfacesGiven, 8);
    EXPECT_EQ(physique->Counters().vertexInterfacesReleased, 8);
    EXPECT_EQ(physique->Counters().contextsReleased, 1);
    EXPECT_EQ(physique->Counters().interfacesReleased, 1);
}

class CountMismatch : public PhysiqueBinding, public ::testing::WithParamInterface<int> {};

TEST_P(CountMismatch, AnyOtherCountShowsTheBoxAfterEverythingIsBackAndBindsNothing) {
    MemNode& body = scene.AddNode("Body").SetObject(scene.MakeMeshObject(MakeBoxMesh(1)));
    Deform(body).AddRigidVertices(GetParam(), &hip);
    // Outstanding objects are counted inside the presenter because a count taken after Convert
    // could not tell whether they went back before or after the box.
    std::vector<int> outstandingAtBox;
    const MessageBoxPresenter previous = SetMessageBoxPresenter([&](const char* text, const char* caption, UINT type) {
        outstandingAtBox.push_back(scene.Counters().Outstanding());
        EXPECT_STREQ(text, kMismatch);
        EXPECT_STREQ(caption, "Warning");
        EXPECT_EQ(type, MB_ICONERROR);
    });
    Convert(body);
    // The presenter captures locals of this test by reference, so the earlier one has to be back
    // before they go out of scope.
    SetMessageBoxPresenter(previous);

    EXPECT_EQ(outstandingAtBox, std::vector<int>{0});
    EXPECT_EQ(Entries(), std::vector<std::string>(8, ""));
    EXPECT_EQ(physique->Counters().contextsGiven, 1);
    // The context is needed to learn the count, yet no vertex is asked for: the mismatch is
    // settled before the first vertex, so all eight entries stay empty although the context's
    // vertices name Hip.
    EXPECT_EQ(physique->Counters().vertexInterfacesGiven, 0);
    EXPECT_EQ(physique->Context(&body).Calls(), (std::vector<std::string>{"ConvertToRigid(1)", "AllowBlending(1)"}));
}

// One below and one above the mesh's eight, so neither a short nor a long context may pass as a
// match.
INSTANTIATE_TEST_SUITE_P(SevenOrNineForEight, CountMismatch, ::testing::Values(7, 9),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "Vertices";
                         });

// Vertex 0 goes to Spine since 0.6 beats 0.4, and vertex 3 to Hip since 0.7 beats 0.3. Vertex 3 is
// blended as well but raises no second box.
TEST_F(PhysiqueBinding, BlendedFirstVertexWarnsOnceThenEveryVertexIsBound) {
    MemNode& body = MeshNode("Body", 5);
    Deform(body)
        .AddBlendedVertex({{&hip, 0.4f}, {&spine, 0.6f}})
        .AddRigidVertex(&hip)
        .AddRigidVertex(&spine)
        .AddBlendedVertex({{&hip, 0.7f}, {&spine, 0.3f}})
        .AddRigidVertex(&hip);
    std::vector<std::string> entriesAtBox;
    const MessageBoxPresenter previous = SetMessageBoxPresenter([&](const char* text, const char* caption, UINT type) {
        // Each box overwrites this snapshot, so a second one shown after vertex 0 was bound would
        // leave a non-empty entry and fail the check below.
        entriesAtBox = Entries();
        EXPECT_STREQ(text, kBlended);
        EXPECT_STREQ(caption, "Warning");
        EXPECT_EQ(type, MB_ICONWARNING);
    });
    Convert(body);
    SetMessageBoxPresenter(previous);

    // The warning comes before vertex 0 is bound, and only once.
    EXPECT_EQ(entriesAtBox, std::vector<std::string>(5, ""));
    EXPECT_EQ(Entries(), (std::vector<std::string>{"Spine", "Hip", "Spine", "Hip", "Hip"}));
}

// With vertex weights blended vertices stay blended, so nothing is
// converted and no box says so; each keeps its four strongest bones.
TEST_F(PhysiqueBinding, WithVertexWeightsBlendedVerticesKeepTheirFourStrongestBones) {
    options.exportVertexWeights = true;
    MemNode& c = scene.AddNode("C").SetObject(scene.MakeBoneObject());
    MemNode& d = scene.AddNode("D").SetObject(scene.MakeBoneObject());
    MemNode& e = scene.AddNode("E").SetObject(scene.MakeBoneObject());
    MemNode& body = MeshNode("Body", 3);
    // Vertex 0 has five bones for four places: Spine at 0.4, C and D at 0.2, then Hip at 0.1,
    // which ties with E and is kept because it is listed earlier.
    Deform(body)
        .AddBlendedVertex({{&hip, 0.1f}, {&spine, 0.4f}, {&c, 0.2f}, {&d, 0.2f}, {&e, 0.1f}})
        .AddRigidVertex(&c)
        .AddBlendedVertex({{&e, 0.5f}, {&hip, 0.5f}});
    Convert(body);

    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(Entries(), (std::vector<std::string>{"Spine", "C", "E"}));
    ASSERT_EQ(model.vertexInfluences.size(), 3u);
    // The bones of an influence are indices into influenceBoneNames; at() throws on an index
    // outside that list instead of reading past its end.
    auto name = [this](std::uint32_t bone) {
        return bone == kNoInfluence ? std::string("-") : std::string(model.influenceBoneNames.at(bone).name);
    };
    const VertexInfluences& first = model.vertexInfluences[0];
    EXPECT_EQ(name(first.bones[0]), "C");
    EXPECT_EQ(name(first.bones[1]), "D");
    EXPECT_EQ(name(first.bones[2]), "Hip");
    // Weights are shifted by one against bones: weights[0] belongs to the bone in the vertex's own
    // entry, Spine, and weights[k + 1] to bones[k]. The four add up to 0.9, so dropping E does not
    // rescale the rest.
    EXPECT_EQ(std::vector<float>(first.weights, first.weights + 4), (std::vector<float>{0.4f, 0.2f, 0.2f, 0.1f}));
    const VertexInfluences& rigid = model.vertexInfluences[1];
    EXPECT_EQ(rigid.bones[0], kNoInfluence);
    EXPECT_EQ(rigid.weights[0], 1.0f);
    const VertexInfluences& tie = model.vertexInfluences[2];
    EXPECT_EQ(name(tie.bones[0]), "Hip");
    EXPECT_EQ(name(tie.bones[1]), "-");
}

// Every mesh deformed by one bone shares that bone's entry.
TEST_F(PhysiqueBinding, WithVertexWeightsMeshesShareTheEntriesOfTheirBones) {
    options.exportVertexWeights = true;
    for (const char* mesh : {"Arm", "Leg"}) {
        MemNode& node = MeshNode(mesh, 3);
        Deform(node)
            .AddBlendedVertex({{&hip, 0.7f}, {&spine, 0.3f}})
            .AddBlendedVertex({{&spine, 0.6f}, {&hip, 0.4f}})
            .AddRigidVertex(&hip);
        Convert(node);
    }
    // Names are listed when first used as an influence: vertex 0 belongs to Hip and adds Spine,
    // vertex 1 belongs to Spine and adds Hip. The second mesh adds nothing.
    ASSERT_EQ(model.influenceBoneNames.size(), 2u);
    EXPECT_STREQ(model.influenceBoneNames[0].name, "Spine");
    EXPECT_STREQ(model.influenceBoneNames[1].name, "Hip");
    ASSERT_EQ(model.vertexInfluences.size(), 6u);
    for (std::size_t mesh = 0; mesh < 2; ++mesh) {
        EXPECT_EQ(model.vertexInfluences[3 * mesh].bones[0], 0u);
        EXPECT_EQ(model.vertexInfluences[3 * mesh + 1].bones[0], 1u);
    }
}

// The blended warning depends on vertex 0 alone: the blended vertex at index 3 still goes to its
// stronger bone, Spine at 0.8, without a box.
TEST_F(PhysiqueBinding, BlendedVertexAfterTheFirstIsBoundWithoutWarning) {
    MemNode& body = MeshNode("Body", 5);
    Deform(body)
        .AddRigidVertex(&hip)
        .AddRigidVertex(&hip)
        .AddRigidVertex(&hip)
        .AddBlendedVertex({{&hip, 0.2f}, {&spine, 0.8f}})
        .AddRigidVertex(&hip);
    Convert(body);

    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(Entries(), (std::vector<std::string>{"Hip", "Hip", "Hip", "Spine", "Hip"}));
}

// A blended vertex's bones by number: 0 Hip, 1 Spine, 2 no node.
struct BlendCase {
    const char* name;
    // With 1 the second bone is not used, and with 0 neither is, but both indices must still be
    // valid because the test looks them up in any case.
    int count; // bones used, 0 to 2
    int firstBone;
    float firstWeight;
    int secondBone;
    float secondWeight;
    const char* bound; // "" for none
};

void PrintTo(const BlendCase& c, std::ostream* os) { *os << c.name; }

class BlendedChoice : public PhysiqueBinding, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(BlendedChoice, BlendedVertexFollowsItsStrongestBone) {
    const BlendCase& c = GetParam();
    INode* bones[] = {&hip, &spine, nullptr};
    INode* first = bones[c.firstBone];
    INode* second = bones[c.secondBone];
    MemNode& body = MeshNode("Body", 3);
    // A rigid first vertex keeps the blended warning away, and the rigid one added last shows that
    // an unbound vertex does not stop the walk.
    MemPhyContext& context = Deform(body).AddRigidVertex(&spine);
    if (c.count == 0)
        context.AddBlendedVertex({});
    else if (c.count == 1)
        context.AddBlendedVertex({{first, c.firstWeight}});
    else
        context.AddBlendedVertex({{first, c.firstWeight}, {second, c.secondWeight}});
    context.AddRigidVertex(&hip);
    Convert(body);

    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(Entries(), (std::vector<std::string>{"Spine", c.bound, "Hip"}));
}

// LoneZeroWeightBinds rules out a search that starts from weight zero and asks for more than that.
// A missing node is passed over whatever its weight: at 0.9 it still loses to Hip at 0.1.
INSTANTIATE_TEST_SUITE_P(Table, BlendedChoice,
                         ::testing::Values(BlendCase{"StrongerSecond", 2, 0, 0.4f, 1, 0.6f, "Spine"},
                                           BlendCase{"StrongerFirst", 2, 1, 0.9f, 0, 0.1f, "Spine"},
                                           BlendCase{"TieKeepsTheFirst", 2, 0, 0.5f, 1, 0.5f, "Hip"},
                                           BlendCase{"TieKeepsTheFirstInEitherOrder", 2, 1, 0.5f, 0, 0.5f, "Spine"},
                                           BlendCase{"LoneZeroWeightBinds", 1, 0, 0.0f, 0, 0.0f, "Hip"},
                                           BlendCase{"MissingNodeIsSkippedThoughStronger", 2, 2, 0.9f, 0, 0.1f, "Hip"},
                                           BlendCase{"OnlyAMissingNodeLeavesTheEntryEmpty", 1, 2, 1.0f, 0, 0.0f, ""},
                                           BlendCase{"NoBonesLeaveTheEntryEmpty", 0, 0, 0.0f, 0, 0.0f, ""}),
                         [](const ::testing::TestParamInfo<BlendCase>& info) { return std::string(info.param.name); });

TEST_F(PhysiqueBinding, OtherVertexTypesShowOneBoxEachAndStayEmpty) {
    MemNode& body = MeshNode("Body", 8);
    Deform(body)
        .AddRigidVertex(&hip)
        .AddVertexOfType(DEFORMABLE_TYPE)
        .AddRigidVertex(&spine)
        .AddVertexOfType(FLOATING_TYPE)
        .AddVertexOfType(RIGID_NON_BLENDED_TYPE)
        .AddVertexOfType(BLENDED_TYPE)
        .AddVertexOfType(DEFORMABLE_BLENDED_TYPE)
        .AddRigidVertex(&hip);
    Convert(body);

    // The five other types stand at 1, 3, 4, 5 and 6. Their interfaces are handed out and returned
    // like those of the rigid vertices, hence 8 and 8 below.
    ExpectWarnings(std::vector<std::string>(5, kUnknown), MB_ICONWARNING);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"Hip", "", "Spine", "", "", "", "", "Hip"}));
    EXPECT_EQ(physique->Counters().vertexInterfacesGiven, 8);
    EXPECT_EQ(physique->Counters().vertexInterfacesReleased, 8);
}

TEST_F(PhysiqueBinding, UnknownFirstVertexGetsNoBlendedWarning) {
    MemNode& body = MeshNode("Body", 3);
    // The blended vertex comes second here, so it is bound to Spine without the blended warning;
    // the one box is for vertex 0.
    Deform(body).AddVertexOfType(DEFORMABLE_TYPE).AddBlendedVertex({{&spine, 1.0f}}).AddRigidVertex(&hip);
    Convert(body);

    ExpectWarnings({kUnknown}, MB_ICONWARNING);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"", "Spine", "Hip"}));
}

TEST_F(PhysiqueBinding, VerticesWithoutInterfaceOrBoneAreSkipped) {
    MemNode& body = MeshNode("Body", 4);
    Deform(body).AddRigidVertex(&hip).AddVertexWithoutInterface().AddRigidVertex(nullptr).AddRigidVertex(&spine);
    Convert(body);

    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(Entries(), (std::vector<std::string>{"Hip", "", "", "Spine"}));
    // Vertex 1 hands out no interface and adds to neither counter. Vertex 2 has an interface but
    // no bone, and it must still be released, which makes 3 for 4 vertices.
    EXPECT_EQ(physique->Counters().vertexInterfacesGiven, 3);
    EXPECT_EQ(physique->Counters().vertexInterfacesReleased, 3);
}

} // namespace
