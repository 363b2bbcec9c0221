// Skin modifier binding and the modifier search: the strongest named bone of
// each point, the notes for points without a usable bone, the point-count
// rule, where on the stacks a modifier is found, and the Skin interface given
// back on every path. What it does alike with the Physique binding (names
// cut at 32 bytes among it) is in binding_behaviour_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "geometry/mesh_conversion.h"
#include "memhost/memory_scene.h"
#include "model/axis_conversion.h"
#include "model/export_model.h"
#include "model/export_options.h"
#include "skeleton/skin_binding.h"
#include "skeleton/modifier_search.h"
#include "support/points_mesh.h"
#include "support/bound_mesh_scene.h"
#include "support/test_support.h"

namespace {

const char kMismatch12For10[] =
    "Vertex number mismatch! Ignoring skin modifier.\nResult may be undefined.\nMesh has 10 vertices\nModifier 12\n";

std::string InvalidIndexNote(const std::string& node, int vertex, int best, int bones) {
    return node + " Skinmodifier:\nVertex " + std::to_string(vertex) + " has invalid bone index (" +
           std::to_string(best) + " / " + std::to_string(bones) +
           ")\nNot assigning vertex to any bone. Results may be undefined!";
}

// A Skin modifier whose bone names a test scripts, for host answers the
// in-memory Skin never gives: a name for an index past the bone list, or a
// name that is gone when asked for a second time. Every point has one
// assignment of weight 1.
class ScriptedSkin : public Modifier, public ISkin, public ISkinContextData {
public:
    int numBones = 2;
    std::vector<int> pointBones;                         // the assigned bone of each point
    std::map<int, std::vector<const char*>> nameAnswers; // successive answers; the last repeats
    int given = 0;
    int released = 0;
    int badReleases = 0;

    // Animatable
    Class_ID ClassID() override { return SKIN_CLASSID; }
    SClass_ID SuperClassID() override { return OSM_CLASS_ID; }
    void* GetInterface(ULONG id) override {
        if (id != I_SKIN)
            return nullptr;
        ++given;
        return static_cast<ISkin*>(this);
    }
    void ReleaseInterface(ULONG id, void* i) override {
        if (id == I_SKIN && i == static_cast<void*>(static_cast<ISkin*>(this)) && released < given)
            ++released;
        else
            ++badReleases;
    }
    // ISkin
    int GetNumBones() override { return numBones; }
    INode* GetBone(int) override { return nullptr; }
    const MCHAR* GetBoneName(int idx) override {
        auto found = nameAnswers.find(idx);
        if (found == nameAnswers.end() || found->second.empty())
            return nullptr;
        int& asked = timesAsked[idx];
        const std::size_t answer = std::min<std::size_t>(std::size_t(asked++), found->second.size() - 1);
        return found->second[answer];
    }
    ISkinContextData* GetContextInterface(INode*) override { return this; }
    // ISkinContextData
    int GetNumPoints() override { return int(pointBones.size()); }
    int GetNumAssignedBones(int) override { return 1; }
    int GetAssignedBone(int vertexIdx, int) override { return pointBones.at(std::size_t(vertexIdx)); }
    float GetBoneWeight(int, int) override { return 1.0f; }

private:
    std::map<int, int> timesAsked;
};

// A top object that says it is no derived object, yet would answer as one:
// the search must not treat it as a stack.
class NotADerivedObject : public IDerivedObject {
public:
    explicit NotADerivedObject(Modifier* m) : modifier(m) {}
    int stackCalls = 0;
    Class_ID ClassID() override { return Class_ID(0x10, 0); }
    SClass_ID SuperClassID() override { return GEOMOBJECT_CLASS_ID; }
    int CanConvertToType(Class_ID) override { return 0; }
    Object* ConvertToType(TimeValue, Class_ID) override { return nullptr; }
    int NumModifiers() override { return ++stackCalls, 1; }
    Modifier* GetModifier(int) override { return ++stackCalls, modifier; }
    Object* GetObjRef() override { return ++stackCalls, nullptr; }

private:
    Modifier* modifier;
};

// A derived object over a fixed list that counts how often its size is asked.
class CountingStack : public IDerivedObject {
public:
    explicit CountingStack(std::vector<Modifier*> m) : modifiers(std::move(m)) {}
    int countReads = 0;
    Class_ID ClassID() override { return Class_ID(0x20, 0); }
    SClass_ID SuperClassID() override { return GEN_DERIVOB_CLASS_ID; }
    int CanConvertToType(Class_ID) override { return 0; }
    Object* ConvertToType(TimeValue, Class_ID) override { return nullptr; }
    int NumModifiers() override { return ++countReads, int(modifiers.size()); }
    Modifier* GetModifier(int i) override { return modifiers.at(std::size_t(i)); }
    Object* GetObjRef() override { return nullptr; }

private:
    std::vector<Modifier*> modifiers;
};

class SkinBinding : public BoundMeshScene {};

// One point's assignments by bone: 0 Hip, 1 Spine, 2 a bone the modifier
// gives no name, 7 an index past the bone list.
struct StrongestCase {
    const char* name;
    int count; // assignments used, 1 or 2
    MemSkinAssignment first;
    MemSkinAssignment second;
    const char* bound;
};

void PrintTo(const StrongestCase& c, std::ostream* os) { *os << c.name; }

class StrongestBone : public SkinBinding, public ::testing::WithParamInterface<StrongestCase> {};

TEST_P(StrongestBone, EveryPointIsBoundToItsStrongestNamedBone) {
    const StrongestCase& c = GetParam();
    MemSkin* skin = scene.MakeSkin();
    ASSERT_EQ(skin->AddBone(&hip), 0);
    ASSERT_EQ(skin->AddBone(&spine), 1);
    ASSERT_EQ(skin->AddUnnamedBone(&spine), 2);
    MemNode& body = MeshNode("Body", 3);
    if (c.count == 1)
        skin->Context(&body).AddPoints(3, {c.first});
    else
        skin->Context(&body).AddPoints(3, {c.first, c.second});
    body.AddModifier(skin);
    Convert(body);

    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(Entries(), std::vector<std::string>(3, c.bound));
    EXPECT_EQ(skin->Counters().interfacesGiven, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StrongestBone,
    ::testing::Values(StrongestCase{"StrongerSecond", 2, {0, 0.3f}, {1, 0.7f}, "Spine"},
                      StrongestCase{"StrongerFirst", 2, {1, 0.9f}, {0, 0.1f}, "Spine"},
                      StrongestCase{"TieKeepsTheFirst", 2, {0, 0.5f}, {1, 0.5f}, "Hip"},
                      StrongestCase{"TieKeepsTheFirstInEitherOrder", 2, {1, 0.5f}, {0, 0.5f}, "Spine"},
                      StrongestCase{"LoneZeroWeightBinds", 1, {0, 0.0f}, {}, "Hip"},
                      StrongestCase{"WeightsAreNotNormalised", 2, {0, -1.0f}, {1, -0.5f}, "Spine"},
                      StrongestCase{"UnnamedBoneIsSkippedThoughStronger", 2, {2, 0.9f}, {0, 0.1f}, "Hip"},
                      StrongestCase{"IndexPastTheBonesIsSkipped", 2, {7, 0.9f}, {1, 0.1f}, "Spine"}),
    [](const ::testing::TestParamInfo<StrongestCase>& info) { return std::string(info.param.name); });

// With vertex weights a point keeps its four strongest named bones: the
// strongest, the one a single-joint file binds to, then the next, equal
// weights in assignment order; weights as the modifier gives them.
TEST_F(SkinBinding, WithVertexWeightsThePointsFourStrongestBonesAreKept) {
    options.exportVertexWeights = true;
    std::vector<MemNode*> bones = {&hip, &spine};
    for (const char* name : {"C", "D", "E", "F"})
        bones.push_back(&scene.AddNode(name).SetObject(scene.MakeBoneObject()));
    MemSkin* skin = scene.MakeSkin();
    for (MemNode* bone : bones)
        skin->AddBone(bone);
    const int unnamed = skin->AddUnnamedBone(&spine);
    MemNode& body = MeshNode("Body", 3);
    skin->Context(&body)
        // Six bones: Hip 0.1, Spine 0.3, C 0.2, D 0.05, E 0.3, F 0.05.
        .AddPoint({{0, 0.1f}, {1, 0.3f}, {2, 0.2f}, {3, 0.05f}, {4, 0.3f}, {5, 0.05f}})
        .AddPoint({{unnamed, 0.9f}, {1, 1.0f}})
        .AddPoint({{4, 0.25f}, {2, 0.75f}});
    body.AddModifier(skin);
    Convert(body);

    EXPECT_EQ(Entries(), (std::vector<std::string>{"Spine", "Spine", "C"}));
    ASSERT_EQ(model.vertexInfluences.size(), 3u);
    auto names = [this](const VertexInfluences& influences) {
        std::vector<std::string> found;
        for (std::uint32_t bone : influences.bones)
            found.push_back(bone == kNoInfluence ? "-" : model.influenceBoneNames.at(bone).name);
        return found;
    };
    auto weights = [](const VertexInfluences& influences) {
        return std::vector<float>(influences.weights, influences.weights + 4);
    };
    EXPECT_EQ(names(model.vertexInfluences[0]), (std::vector<std::string>{"E", "C", "Hip"}));
    EXPECT_EQ(weights(model.vertexInfluences[0]), (std::vector<float>{0.3f, 0.3f, 0.2f, 0.1f}));
    EXPECT_EQ(names(model.vertexInfluences[1]), (std::vector<std::string>{"-", "-", "-"}));
    EXPECT_EQ(weights(model.vertexInfluences[1]), (std::vector<float>{1.0f, 0, 0, 0}));
    EXPECT_EQ(names(model.vertexInfluences[2]), (std::vector<std::string>{"E", "-", "-"}));
    EXPECT_EQ(weights(model.vertexInfluences[2]), (std::vector<float>{0.75f, 0.25f, 0, 0}));
    // Each bone the modifier names is listed once, however many points name
    // it (none name D or F).
    EXPECT_EQ(model.influenceBoneNames.size(), 6u);
    EXPECT_TRUE(boxes.Boxes().empty());
}

// Meshes skinned to one skeleton share the entries of its bone names: a
// later Skin reuses an earlier one's entry for a bone of the same index and
// name, and makes its own where the index names another bone.
TEST_F(SkinBinding, WithVertexWeightsLaterSkinsReuseEntriesOfTheSameBones) {
    options.exportVertexWeights = true;
    MemNode& chest = scene.AddNode("Chest").SetObject(scene.MakeBoneObject());
    auto skinned = [&](const char* mesh, std::vector<MemNode*> bones) {
        MemSkin* skin = scene.MakeSkin();
        for (MemNode* bone : bones)
            skin->AddBone(bone);
        MemNode& node = MeshNode(mesh, 3);
        skin->Context(&node).AddPoints(3, {{0, 0.5f}, {1, 0.3f}, {2, 0.2f}});
        node.AddModifier(skin);
        Convert(node);
    };
    skinned("A", {&hip, &spine, &chest});
    skinned("B", {&hip, &spine, &chest});
    skinned("C", {&hip, &chest, &spine});
    EXPECT_EQ(Entries(), std::vector<std::string>(9, "Hip"));
    ASSERT_EQ(model.vertexInfluences.size(), 9u);
    for (std::size_t v = 0; v < 9; ++v) {
        const VertexInfluences& influences = model.vertexInfluences[v];
        const std::string second = model.influenceBoneNames.at(influences.bones[0]).name;
        const std::string third = model.influenceBoneNames.at(influences.bones[1]).name;
        EXPECT_EQ(second, v < 6 ? "Spine" : "Chest") << "vertex " << v;
        EXPECT_EQ(third, v < 6 ? "Chest" : "Spine") << "vertex " << v;
        EXPECT_EQ(influences.bones[2], kNoInfluence);
    }
    // Hip, Spine and Chest for A and B; Chest and Spine again for C's
    // swapped indices.
    EXPECT_EQ(model.influenceBoneNames.size(), 5u);
    EXPECT_TRUE(boxes.Boxes().empty());
}

// The entries by bone index are shared from skin to skin: a later skin
// whose index names no bone, or lies past its list, never takes the entry an
// earlier skin made for that index.
TEST_F(SkinBinding, WithVertexWeightsALaterSkinsUnnamedIndexTakesNoEarlierEntry) {
    options.exportVertexWeights = true;
    MemNode& chest = scene.AddNode("Chest").SetObject(scene.MakeBoneObject());
    MemNode& neck = scene.AddNode("Neck").SetObject(scene.MakeBoneObject());
    MemSkin* first = scene.MakeSkin();
    for (MemNode* bone : {&hip, &spine, &chest, &neck})
        first->AddBone(bone);
    MemNode& a = MeshNode("A", 3);
    first->Context(&a).AddPoints(3, {{3, 0.4f}, {2, 0.3f}, {1, 0.2f}, {0, 0.1f}});
    a.AddModifier(first);
    Convert(a);

    MemSkin* second = scene.MakeSkin();
    second->AddBone(&spine);
    second->AddBone(&hip);
    const int unnamed = second->AddUnnamedBone(&chest);
    MemNode& b = MeshNode("B", 3);
    second->Context(&b).AddPoints(3, {{unnamed, 0.9f}, {0, 0.5f}, {1, 0.25f}});
    b.AddModifier(second);
    Convert(b);

    EXPECT_EQ(Entries(), (std::vector<std::string>{"Neck", "Neck", "Neck", "Spine", "Spine", "Spine"}));
    ASSERT_EQ(model.vertexInfluences.size(), 6u);
    const VertexInfluences& later = model.vertexInfluences[4];
    EXPECT_EQ(model.influenceBoneNames.at(later.bones[0]).name, std::string("Hip"));
    EXPECT_EQ(later.bones[1], kNoInfluence);
    EXPECT_EQ(later.bones[2], kNoInfluence);
    EXPECT_EQ(std::vector<float>(later.weights, later.weights + 4), (std::vector<float>{0.5f, 0.25f, 0, 0}));
    // Neck, Chest, Spine, Hip; then Spine and Hip again at swapped indices.
    EXPECT_EQ(model.influenceBoneNames.size(), 6u);
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(SkinBinding, PointsWithoutUsableBoneGetTheInvalidIndexNoteAndStayEmpty) {
    MemSkin* skin = scene.MakeSkin();
    const int b0 = skin->AddBone(&hip);
    const int unnamed = skin->AddUnnamedBone(&spine);
    MemNode& body = MeshNode("Body", 5);
    skin->Context(&body)
        .AddPoint({{b0, 1.0f}})
        .AddPoint({})                // no assignment
        .AddPoint({{unnamed, 0.8f}}) // only a bone without a name
        .AddPoint({{5, 1.0f}})       // only an index past the bone list
        .AddPoint({{b0, 0.2f}});
    body.AddModifier(skin);
    Convert(body);

    EXPECT_EQ(Entries(), (std::vector<std::string>{"Hip", "", "", "", "Hip"}));
    ASSERT_EQ(boxes.Boxes().size(), 3u);
    EXPECT_EQ(boxes.Boxes()[0].text, InvalidIndexNote("Body", 1, -1, 2));
    EXPECT_EQ(boxes.Boxes()[1].text, InvalidIndexNote("Body", 2, -1, 2));
    EXPECT_EQ(boxes.Boxes()[2].text, InvalidIndexNote("Body", 3, -1, 2));
    for (const ShownBox& box : boxes.Boxes()) {
        EXPECT_EQ(box.caption, "Note");
        EXPECT_EQ(box.type, MB_OK);
    }
}

TEST_F(SkinBinding, NamedIndexPastTheBoneCountGetsTheInvalidIndexNote) {
    ScriptedSkin skin;
    skin.numBones = 2;
    skin.pointBones = {0, 5, 1};
    skin.nameAnswers = {{0, {"Hip"}}, {1, {"Spine"}}, {5, {"Ghost"}}};
    MemNode& body = MeshNode("Body", 3).AddModifier(&skin);
    Convert(body);

    EXPECT_EQ(Entries(), (std::vector<std::string>{"Hip", "", "Spine"}));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, InvalidIndexNote("Body", 1, 5, 2));
    EXPECT_EQ(boxes.Boxes()[0].caption, "Note");
    EXPECT_EQ(skin.given, 1);
    EXPECT_EQ(skin.released, 1);
    EXPECT_EQ(skin.badReleases, 0);
}

TEST_F(SkinBinding, NameGoneWhenAskedAgainGetsTheInvalidNameNote) {
    ScriptedSkin skin;
    skin.pointBones = {1, 0};
    skin.nameAnswers = {{0, {"Hip"}}, {1, {"Spine", nullptr}}};
    MemNode& body = scene.AddNode("Body");
    model.vertices.resize(4); // an earlier mesh without bones
    model.vertexBoneNames.resize(4);
    BindSkin(model, &body, &skin, 2);

    EXPECT_EQ(Entries(), (std::vector<std::string>{"", "", "", "Hip"}));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text,
              "<Body>\nSkinmodifier:\nVertex 0 has invalid bone name!\nboneIndex=1\n(should never happen)");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Note");
    EXPECT_EQ(skin.released, 1);
    EXPECT_EQ(skin.badReleases, 0);
}

TEST_F(SkinBinding, FewerPointsThanVerticesBindTheFirstSilently) {
    MemSkin* skin = scene.MakeSkin();
    const int b0 = skin->AddBone(&hip);
    MemNode& body = MeshNode("Body", 12);
    skin->Context(&body).AddPoints(10, {{b0, 1.0f}});
    body.AddModifier(skin);
    Convert(body);

    std::vector<std::string> expected(10, "Hip");
    expected.resize(12);
    EXPECT_EQ(Entries(), expected);
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(SkinBinding, MorePointsThanVerticesGiveTheMismatchNoteAfterTheInterfaceIsBack) {
    MemSkin* skin = scene.MakeSkin();
    const int b0 = skin->AddBone(&hip);
    MemNode& body = MeshNode("Body", 10);
    skin->Context(&body).AddPoints(12, {{b0, 1.0f}});
    body.AddModifier(skin);
    std::vector<int> outstandingAtBox;
    const MessageBoxPresenter previous = SetMessageBoxPresenter([&](const char* text, const char* caption, UINT type) {
        outstandingAtBox.push_back(scene.Counters().Outstanding());
        EXPECT_STREQ(text, kMismatch12For10);
        EXPECT_STREQ(caption, "Note");
        EXPECT_EQ(type, MB_OK);
    });
    Convert(body);
    SetMessageBoxPresenter(previous);

    EXPECT_EQ(outstandingAtBox, std::vector<int>{0});
    EXPECT_EQ(Entries(), std::vector<std::string>(10, ""));
    EXPECT_EQ(skin->Counters().interfacesGiven, 1);
}

TEST_F(SkinBinding, LongNodeNameGivesANoteOfAtMost255Characters) {
    const std::string name(300, 'n');
    MemSkin* skin = scene.MakeSkin();
    skin->AddBone(&hip);
    MemNode& body = MeshNode(name, 3);
    skin->Context(&body).AddPoint({});
    body.AddModifier(skin);
    Convert(body);

    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, name.substr(0, 255));
    EXPECT_EQ(boxes.Boxes()[0].caption, "Note");
}

// ---- where the modifier is found ------------------------------------------

TEST_F(SkinBinding, SkinBeneathAnotherModifierIsFoundAndBinds) {
    MemSkin* skin = scene.MakeSkin();
    const int b1 = skin->AddBone(&spine);
    MemNode& body = MeshNode("Body", 3);
    skin->Context(&body).AddPoints(3, {{b1, 1.0f}});
    body.AddModifier(skin).AddModifier(scene.MakeModifier(Class_ID(0x1234, 0x5678)));

    EXPECT_EQ(FindSkinModifier(&body), skin);
    EXPECT_EQ(FindPhysiqueModifier(&body), nullptr);
    Convert(body);
    EXPECT_EQ(Entries(), std::vector<std::string>(3, "Spine"));
}

TEST_F(SkinBinding, OfTwoSkinModifiersTheUpperOneBinds) {
    MemNode& body = MeshNode("Body", 3);
    MemSkin* lower = scene.MakeSkin();
    lower->Context(&body).AddPoints(3, {{lower->AddBone(&hip), 1.0f}});
    MemSkin* upper = scene.MakeSkin();
    upper->Context(&body).AddPoints(3, {{upper->AddBone(&spine), 1.0f}});
    body.AddModifier(lower).AddModifier(upper);

    EXPECT_EQ(FindSkinModifier(&body), upper);
    Convert(body);
    EXPECT_EQ(Entries(), std::vector<std::string>(3, "Spine"));
    EXPECT_EQ(lower->Counters().interfacesGiven, 0);
}

TEST_F(SkinBinding, SkinOfAnInnerDerivedObjectIsFoundAfterTheOuterStack) {
    MemObject* box = scene.MakeMeshObject(PointsMesh(3));
    MemSkin* inner = scene.MakeSkin();
    MemDerivedObject* innerStack = scene.MakeDerivedObject(box);
    innerStack->AddModifierOnTop(inner);
    MemDerivedObject* outerStack = scene.MakeDerivedObject(innerStack);
    outerStack->AddModifierOnTop(scene.MakeModifier(Class_ID(0x1234, 0x5678)));
    MemNode& body = scene.AddNode("Body").SetObject(box).SetObjectRef(outerStack);
    inner->Context(&body).AddPoints(3, {{inner->AddBone(&hip), 1.0f}});

    EXPECT_EQ(FindSkinModifier(&body), inner);
    Convert(body);
    EXPECT_EQ(Entries(), std::vector<std::string>(3, "Hip"));

    // A Skin anywhere on the outer stack, even at its bottom, comes first.
    MemSkin* outer = scene.MakeSkin();
    outerStack->AddModifierAtBottom(outer);
    EXPECT_EQ(FindSkinModifier(&body), outer);
}

TEST_F(SkinBinding, SearchReadsTheModifierCountBeforeEveryStep) {
    MemModifier* bend = scene.MakeModifier(Class_ID(0x1234, 0x5678));
    MemModifier* twist = scene.MakeModifier(Class_ID(0x1234, 0x5679));
    CountingStack stack({bend, twist});
    MemNode& body = scene.AddNode("Body").SetObjectRef(&stack);

    EXPECT_EQ(FindSkinModifier(&body), nullptr);
    EXPECT_EQ(stack.countReads, 3);
}

TEST_F(SkinBinding, SearchFindsNothingWithoutAStack) {
    MemNode& plain = MeshNode("Plain", 3);
    MemNode& empty = scene.AddNode("Empty");
    MemDerivedObject* bottomless = scene.MakeDerivedObject(nullptr);
    MemNode& stackOverNothing = scene.AddNode("Bottomless").SetObjectRef(bottomless);
    MemSkin* skin = scene.MakeSkin();
    NotADerivedObject pretender(skin);
    MemNode& other = scene.AddNode("Pretender").SetObjectRef(&pretender);

    EXPECT_EQ(FindSkinModifier(&plain), nullptr);
    EXPECT_EQ(FindSkinModifier(&empty), nullptr);
    EXPECT_EQ(FindPhysiqueModifier(&stackOverNothing), nullptr);
    EXPECT_EQ(FindSkinModifier(&other), nullptr);
    EXPECT_EQ(pretender.stackCalls, 0);
}

TEST_F(SkinBinding, NodeWithSkinAndPhysiqueIsBoundThroughSkinAlone) {
    MemNode& body = MeshNode("Body", 3);
    MemPhysique* physique = scene.MakePhysique();
    physique->Context(&body).AddRigidVertices(3, &hip);
    MemSkin* skin = scene.MakeSkin();
    skin->Context(&body).AddPoints(3, {{skin->AddBone(&spine), 1.0f}});
    body.AddModifier(skin).AddModifier(physique); // Physique on top

    EXPECT_EQ(FindPhysiqueModifier(&body), physique);
    Convert(body);
    EXPECT_EQ(Entries(), std::vector<std::string>(3, "Spine"));
    EXPECT_EQ(physique->Counters().interfacesGiven, 0);
    EXPECT_EQ(skin->Counters().interfacesReleased, 1);
}

} // namespace
