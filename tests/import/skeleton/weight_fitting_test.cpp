// Weight fitting: a vertex that more than four bones weigh on keeps at most
// four of its six strongest, weights in 0..1 summing to 1, as close to the
// source's own blend over the clips' poses as four can come, and never
// farther than the four strongest scaled up to the whole.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "import/skeleton/weight_fitting.h"
#include "support/imported_records.h"

namespace {

// root (0) and seven bones under it (1..7) at the origin; a clip of one
// second moves bone `mover` from there to (10, 0, 0). One mesh on the root,
// its vertex 0 at (0, 1, 0), offsets the identity.
struct Fan {
    ImportedScene scene;
    std::vector<PlacedClip> clips;
    explicit Fan(std::int32_t mover) {
        scene.nodes.push_back(Node("root", -1, {0}));
        for (int b = 1; b <= 7; ++b)
            scene.nodes.push_back(Node("b" + std::to_string(b), 0));
        scene.meshes = {Quad("skin")};
        for (int b = 1; b <= 7; ++b) {
            ImportedSkinBone bone;
            bone.name = scene.nodes[static_cast<std::size_t>(b)].name;
            bone.node = b;
            scene.meshes[0].skin.push_back(bone);
        }
        ImportedChannel moving;
        moving.node = mover;
        moving.positions = {{0, {0, 0, 0}}, {1, {10, 0, 0}}};
        scene.clips = {ImportedClip{"move", 1, {moving}, 30}};
        clips = {PlacedClip{0, 0, 1, 0, 30}};
    }
};

PlannedMesh Weighted(std::vector<std::vector<PlannedWeight>> weights) {
    PlannedMesh mesh;
    mesh.node = 0;
    mesh.mesh = 0;
    mesh.weights = std::move(weights);
    mesh.worldPositions.resize(mesh.weights.size());
    return mesh;
}

// Where the blend puts vertex 0 at each of the fit's 16 poses, in x (the
// only direction anything moves).
std::vector<double> BlendedX(const Fan& fan, const std::vector<PlannedWeight>& weights) {
    const SourcePose pose(fan.scene);
    std::vector<double> xs;
    for (int s = 0; s < 16; ++s) {
        const std::vector<Affine> world = pose.World(0, s / 15.0);
        double x = 0;
        for (const PlannedWeight& w : weights)
            x += w.weight * Apply(world[static_cast<std::size_t>(w.bone)], {0, 1, 0})[0];
        xs.push_back(x);
    }
    return xs;
}

double SquaredDistance(const std::vector<double>& a, const std::vector<double>& b) {
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        sum += (a[i] - b[i]) * (a[i] - b[i]);
    return sum;
}

float Total(const std::vector<PlannedWeight>& weights) {
    return std::accumulate(weights.begin(), weights.end(), 0.0f,
                           [](float sum, const PlannedWeight& w) { return sum + w.weight; });
}

const std::vector<PlannedWeight> kSix = {{1, 0.06f}, {2, 0.3f}, {3, 0.25f}, {4, 0.2f}, {5, 0.15f}, {6, 0.04f}};

} // namespace

// Without clips there is nothing to fit to: the four strongest, strongest
// first, scaled up to the whole. A vertex of four or fewer is left as it is.
TEST(WeightFitting, WithoutClipsTheFourStrongestScaledUp) {
    const Fan fan(5);
    const std::vector<PlannedWeight> four = {{4, 0.1f}, {1, 0.6f}, {2, 0.2f}, {3, 0.1f}};
    std::vector<PlannedMesh> meshes = {Weighted({kSix, four, {}, {{7, 1}}})};
    FitKeptWeights(fan.scene, SourcePose(fan.scene), {}, meshes);
    const std::vector<PlannedWeight>& kept = meshes[0].weights[0];
    ASSERT_EQ(kept.size(), 4u);
    const std::int32_t bones[] = {2, 3, 4, 5};
    const float weights[] = {0.3f, 0.25f, 0.2f, 0.15f};
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(kept[k].bone, bones[k]);
        EXPECT_FLOAT_EQ(kept[k].weight, weights[k] / 0.9f);
    }
    ASSERT_EQ(meshes[0].weights[1].size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(meshes[0].weights[1][k].bone, four[k].bone);
        EXPECT_EQ(meshes[0].weights[1][k].weight, four[k].weight);
    }
    EXPECT_TRUE(meshes[0].weights[2].empty());
    EXPECT_EQ(meshes[0].weights[3].size(), 1u);
}

// Bone 1 (weight 0.06, the fifth strongest) alone moves: the four strongest
// scaled up miss its pull entirely, a fit that keeps it follows the source
// exactly.
TEST(WeightFitting, TheFitFollowsTheSourcesBlendWhereTheStrongestFourCannot) {
    const Fan fan(1);
    std::vector<PlannedMesh> meshes = {Weighted({kSix})};
    FitKeptWeights(fan.scene, SourcePose(fan.scene), fan.clips, meshes);
    const std::vector<PlannedWeight>& kept = meshes[0].weights[0];
    ASSERT_LE(kept.size(), kKeptInfluences);
    ASSERT_GE(kept.size(), 1u);
    EXPECT_NEAR(Total(kept), 1.0f, 1e-6f);
    bool hasMover = false;
    for (const PlannedWeight& w : kept) {
        EXPECT_GE(w.weight, 0.0f);
        EXPECT_LE(w.weight, 1.0f);
        if (w.bone == 1) {
            hasMover = true;
            EXPECT_NEAR(w.weight, 0.06f, 1e-4f);
        }
    }
    EXPECT_TRUE(hasMover);
    const std::vector<double> source = BlendedX(fan, kSix);
    EXPECT_LT(SquaredDistance(BlendedX(fan, kept), source), 1e-6);
    const std::vector<PlannedWeight> strongest = {
        {2, 0.3f / 0.9f}, {3, 0.25f / 0.9f}, {4, 0.2f / 0.9f}, {5, 0.15f / 0.9f}};
    EXPECT_GT(SquaredDistance(BlendedX(fan, strongest), source), 1.0);
}

// Only the six strongest are candidates: bone 7, the seventh, is never
// kept, however much its motion would help.
TEST(WeightFitting, OnlyTheSixStrongestAreCandidates) {
    const Fan fan(7);
    std::vector<PlannedWeight> seven = kSix;
    seven.push_back({7, 0.01f});
    std::vector<PlannedMesh> meshes = {Weighted({seven})};
    FitKeptWeights(fan.scene, SourcePose(fan.scene), fan.clips, meshes);
    const std::vector<PlannedWeight>& kept = meshes[0].weights[0];
    ASSERT_LE(kept.size(), kKeptInfluences);
    for (const PlannedWeight& w : kept)
        EXPECT_NE(w.bone, 7);
    EXPECT_NEAR(Total(kept), 1.0f, 1e-6f);
}

// Whichever bone moves, the fit never lands farther from the source than the
// four strongest scaled up to the whole.
TEST(WeightFitting, NeverFartherThanTheStrongestFour) {
    const std::vector<PlannedWeight> strongest = {
        {2, 0.3f / 0.9f}, {3, 0.25f / 0.9f}, {4, 0.2f / 0.9f}, {5, 0.15f / 0.9f}};
    for (std::int32_t mover = 1; mover <= 6; ++mover) {
        const Fan fan(mover);
        std::vector<PlannedMesh> meshes = {Weighted({kSix})};
        FitKeptWeights(fan.scene, SourcePose(fan.scene), fan.clips, meshes);
        const std::vector<double> source = BlendedX(fan, kSix);
        EXPECT_LE(SquaredDistance(BlendedX(fan, meshes[0].weights[0]), source),
                  SquaredDistance(BlendedX(fan, strongest), source) + 1e-9)
            << "bone " << mover << " moving";
    }
}
