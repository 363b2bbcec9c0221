// What the Skin and the Physique binding do alike, tested once over both:
// entries start at the mesh's first vertex, a long bone name fills its entry
// without a terminator, a modifier without its interface or without a
// context for the node binds nothing and shows nothing, and a modifier of
// another class (or none) is ignored.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "geometry/mesh_conversion.h"
#include "memhost/memory_scene.h"
#include "model/axis_conversion.h"
#include "model/export_model.h"
#include "model/export_options.h"
#include "skeleton/physique_binding.h"
#include "skeleton/skin_binding.h"
#include "support/points_mesh.h"
#include "support/bound_mesh_scene.h"
#include "support/test_support.h"

namespace {

// Each binding: its modifier, made to bind point k wholly to bones[k]; the
// modifier made to offer no interface or to hold only another node's
// points; its entry routine; and how often it gave its interface.
struct SkinKind {
    using Made = MemSkin;
    static MemSkin* Make(MemScene& scene, INode* pointsOf, const std::vector<MemNode*>& bones) {
        MemSkin* skin = scene.MakeSkin();
        std::vector<int> index;
        for (MemNode* bone : bones)
            index.push_back(skin->AddBone(bone));
        MemSkinContext& points = skin->Context(pointsOf);
        for (int b : index)
            points.AddPoint({{b, 1.0f}});
        return skin;
    }
    static void Bind(ExportModel& model, INode* node, Modifier* modifier, int firstVertex) {
        BindSkin(model, node, modifier, firstVertex);
    }
    static int InterfacesGiven(const MemSkin* skin) { return skin->Counters().interfacesGiven; }
    // The Skin's context data is no interface the binding gives back.
    static const bool kCountsContexts = false;
    static int ContextsGiven(const MemSkin* skin) { return skin->Counters().contextsGiven; }
};

// Odd points are blended vertices of one bone at weight 1, even ones rigid:
// both kinds take their bone (the first vertex rigid, so no blended box).
struct PhysiqueKind {
    using Made = MemPhysique;
    static MemPhysique* Make(MemScene& scene, INode* pointsOf, const std::vector<MemNode*>& bones) {
        MemPhysique* physique = scene.MakePhysique();
        MemPhyContext& vertices = physique->Context(pointsOf);
        for (std::size_t k = 0; k < bones.size(); ++k) {
            if (k % 2)
                vertices.AddBlendedVertex({{bones[k], 1.0f}});
            else
                vertices.AddRigidVertex(bones[k]);
        }
        return physique;
    }
    static void Bind(ExportModel& model, INode* node, Modifier* modifier, int firstVertex) {
        BindPhysique(model, node, modifier, firstVertex);
    }
    static int InterfacesGiven(const MemPhysique* physique) { return physique->Counters().interfacesGiven; }
    static const bool kCountsContexts = true;
    static int ContextsGiven(const MemPhysique* physique) { return physique->Counters().contextsGiven; }
};

template <class Kind>
struct OtherKind;
template <>
struct OtherKind<SkinKind> {
    using Type = PhysiqueKind;
};
template <>
struct OtherKind<PhysiqueKind> {
    using Type = SkinKind;
};

template <class Kind>
class BindingBehaviour : public BoundMeshScene {
protected:
    // A modifier on Body that offers its interface or not, and holds Body's
    // points or, when not, the hip's.
    void ExpectSilent(bool offersInterface, bool hasContext) {
        MemNode& body = MeshNode("Body", 3);
        typename Kind::Made* modifier = Kind::Make(scene, hasContext ? &body : &hip, {&hip, &hip, &hip});
        modifier->SetOffersInterface(offersInterface);
        body.AddModifier(modifier);
        Convert(body);

        EXPECT_EQ(Entries(), std::vector<std::string>(3, ""));
        EXPECT_TRUE(boxes.Boxes().empty());
        EXPECT_EQ(Kind::InterfacesGiven(modifier), offersInterface ? 1 : 0);
        if (Kind::kCountsContexts) {
            EXPECT_EQ(Kind::ContextsGiven(modifier), 0);
        }
    }
};

// Test names name the binding: BindingBehaviour/Skin, BindingBehaviour/Physique.
class KindNames {
public:
    template <class Kind>
    static std::string GetName(int) {
        return std::is_same<Kind, SkinKind>::value ? "Skin" : "Physique";
    }
};

using Kinds = ::testing::Types<SkinKind, PhysiqueKind>;
TYPED_TEST_SUITE(BindingBehaviour, Kinds, KindNames);

} // namespace

TYPED_TEST(BindingBehaviour, EntriesStartAtTheMeshsFirstVertex) {
    MemNode& plain = this->MeshNode("Plain", 3);
    MemNode& body = this->MeshNode("Body", 4);
    body.AddModifier(TypeParam::Make(this->scene, &body, {&this->hip, &this->spine, &this->spine, &this->hip}));
    this->Convert(plain);
    this->Convert(body);

    EXPECT_EQ(this->Entries(), (std::vector<std::string>{"", "", "", "Hip", "Spine", "Spine", "Hip"}));
    EXPECT_TRUE(this->boxes.Boxes().empty());
}

TYPED_TEST(BindingBehaviour, LongBoneNameFillsTheEntryWithoutTerminator) {
    const std::string forty = "ThisBoneNameIsFortyCharactersLongXXXXXXX";
    ASSERT_EQ(forty.size(), 40u);
    MemNode& longBone = this->scene.AddNode(forty).SetObject(this->scene.MakeBoneObject());
    MemNode& body = this->MeshNode("Body", 3);
    body.AddModifier(TypeParam::Make(this->scene, &body, {&longBone, &longBone, &longBone}));
    this->Convert(body);

    ASSERT_EQ(this->model.vertexBoneNames.size(), 3u);
    for (const VertexBoneName& entry : this->model.vertexBoneNames)
        EXPECT_EQ(std::memcmp(entry.name, forty.data(), 32), 0);
}

TYPED_TEST(BindingBehaviour, NothingIsBoundAndNothingShownWithoutTheInterface) { this->ExpectSilent(false, true); }

TYPED_TEST(BindingBehaviour, NothingIsBoundAndNothingShownWithoutAContextForTheNode) {
    this->ExpectSilent(true, false);
}

// The other binding's modifier, one of an unknown class, and none: the
// binding asks none of them for its interface.
TYPED_TEST(BindingBehaviour, ModifierOfAnotherClassOrNoneIsIgnored) {
    using Other = typename OtherKind<TypeParam>::Type;
    MemNode& body = this->MeshNode("Body", 3);
    this->Convert(body);
    typename Other::Made* other = Other::Make(this->scene, &body, {&this->hip, &this->hip, &this->hip});
    TypeParam::Bind(this->model, &body, other, 0);
    TypeParam::Bind(this->model, &body, this->scene.MakeModifier(Class_ID(0x1234, 0x5678)), 0);
    TypeParam::Bind(this->model, &body, nullptr, 0);

    EXPECT_EQ(this->Entries(), std::vector<std::string>(3, ""));
    EXPECT_TRUE(this->boxes.Boxes().empty());
    EXPECT_EQ(Other::InterfacesGiven(other), 0);
}
