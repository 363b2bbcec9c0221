// assimp's bones and channels into the scene's records, from small assimp
// scenes built by hand: what each bone and key carries, which node it names,
// and what is left out.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <assimp/scene.h>

#include "import/reading/animation_reading.h"
#include "support/imported_records.h"

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// An assimp scene of the given meshes and animations, as the reader hands
// them over; the scene deletes them.
struct SourceScene {
    aiScene scene;
    void Meshes(std::vector<aiMesh*> meshes) {
        scene.mNumMeshes = static_cast<unsigned>(meshes.size());
        scene.mMeshes = new aiMesh*[meshes.size()];
        for (std::size_t m = 0; m < meshes.size(); ++m)
            scene.mMeshes[m] = meshes[m];
    }
    void Animations(std::vector<aiAnimation*> animations) {
        scene.mNumAnimations = static_cast<unsigned>(animations.size());
        scene.mAnimations = new aiAnimation*[animations.size()];
        for (std::size_t a = 0; a < animations.size(); ++a)
            scene.mAnimations[a] = animations[a];
    }
};

aiBone* Bone(const char* name, const aiMatrix4x4& offset, std::vector<aiVertexWeight> weights) {
    aiBone* bone = new aiBone;
    bone->mName.Set(name);
    bone->mOffsetMatrix = offset;
    bone->mNumWeights = static_cast<unsigned>(weights.size());
    bone->mWeights = new aiVertexWeight[weights.size()];
    for (std::size_t w = 0; w < weights.size(); ++w)
        bone->mWeights[w] = weights[w];
    return bone;
}

aiMesh* SkinnedMesh(std::vector<aiBone*> bones) {
    aiMesh* mesh = new aiMesh;
    mesh->mNumBones = static_cast<unsigned>(bones.size());
    mesh->mBones = new aiBone*[bones.size()];
    for (std::size_t b = 0; b < bones.size(); ++b)
        mesh->mBones[b] = bones[b];
    return mesh;
}

template <class Key>
Key* Keys(const std::vector<Key>& keys) {
    Key* array = new Key[keys.size()];
    for (std::size_t k = 0; k < keys.size(); ++k)
        array[k] = keys[k];
    return array;
}

aiNodeAnim* Channel(const char* node, std::vector<aiVectorKey> positions, std::vector<aiQuatKey> rotations = {},
                    std::vector<aiVectorKey> scales = {}) {
    aiNodeAnim* channel = new aiNodeAnim;
    channel->mNodeName.Set(node);
    channel->mNumPositionKeys = static_cast<unsigned>(positions.size());
    channel->mPositionKeys = Keys(positions);
    channel->mNumRotationKeys = static_cast<unsigned>(rotations.size());
    channel->mRotationKeys = Keys(rotations);
    channel->mNumScalingKeys = static_cast<unsigned>(scales.size());
    channel->mScalingKeys = Keys(scales);
    return channel;
}

aiAnimation* Animation(double ticksPerSecond, double duration, std::vector<aiNodeAnim*> channels) {
    aiAnimation* animation = new aiAnimation;
    animation->mTicksPerSecond = ticksPerSecond;
    animation->mDuration = duration;
    animation->mNumChannels = static_cast<unsigned>(channels.size());
    animation->mChannels = new aiNodeAnim*[channels.size()];
    for (std::size_t c = 0; c < channels.size(); ++c)
        animation->mChannels[c] = channels[c];
    return animation;
}

// Root, Hip under it, Arm under Hip, and a second node named Arm under Root.
ImportedScene ReadNodes(std::size_t meshes, std::size_t clips) {
    ImportedScene scene;
    scene.nodes = {Node("Root", -1, {0}), Node("Hip", 0), Node("Arm", 1), Node("Arm", 0)};
    scene.meshes.resize(meshes);
    for (ImportedMesh& mesh : scene.meshes)
        mesh.positions.resize(3);
    scene.clips.resize(clips);
    return scene;
}

} // namespace

// Each bone keeps its offset matrix's top three rows, its weights as the file
// gives them (also those planning will drop) and the node of its name.
TEST(AnimationReading, SkinBonesKeepOffsetWeightsAndTheirNode) {
    SourceScene source;
    const aiMatrix4x4 offset(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0, 0, 0, 1);
    source.Meshes(
        {SkinnedMesh({Bone("Hip", offset, {{0, 0.25f}, {2, kNaN}, {9, -1}}), Bone("Ghost", aiMatrix4x4(), {{1, 1}})})});
    ImportedScene scene = ReadNodes(1, 0);
    ReadSkinsAndChannels(source.scene, scene);
    ASSERT_EQ(scene.meshes[0].skin.size(), 2u);
    const ImportedSkinBone& hip = scene.meshes[0].skin[0];
    EXPECT_EQ(hip.name, "Hip");
    EXPECT_EQ(hip.node, 1);
    EXPECT_EQ(hip.meshToBone, (std::array<float, 12>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    ASSERT_EQ(hip.weights.size(), 3u);
    EXPECT_EQ(hip.weights[0].vertex, 0u);
    EXPECT_EQ(hip.weights[0].weight, 0.25f);
    EXPECT_TRUE(std::isnan(hip.weights[1].weight));
    EXPECT_EQ(hip.weights[2].vertex, 9u);
    EXPECT_EQ(hip.weights[2].weight, -1.0f);
    EXPECT_EQ(scene.meshes[0].skin[1].name, "Ghost");
    EXPECT_EQ(scene.meshes[0].skin[1].node, -1);
    EXPECT_TRUE(scene.warnings.empty());
}

// Ticks become seconds at the clip's rate (25 a second when the file gives
// none); each list is put in time order, of two keys at one time the file's
// order kept; keys past the clip's end stay.
TEST(AnimationReading, KeysInSecondsInTimeOrder) {
    SourceScene source;
    source.Animations({Animation(10, 20,
                                 {Channel("Hip", {{40, {1, 0, 0}}, {5, {2, 0, 0}}, {5, {3, 0, 0}}},
                                          {{10, aiQuaternion(0.5f, 0.5f, 0.5f, 0.5f)}, {0, aiQuaternion(1, 0, 0, 0)}},
                                          {{0, {2, 3, 4}}})}),
                       Animation(0, 50, {Channel("Hip", {{50, {0, 0, 1}}})})});
    ImportedScene scene = ReadNodes(0, 2);
    ReadSkinsAndChannels(source.scene, scene);
    ASSERT_EQ(scene.clips[0].channels.size(), 1u);
    const ImportedChannel& hip = scene.clips[0].channels[0];
    EXPECT_EQ(hip.node, 1);
    ASSERT_EQ(hip.positions.size(), 3u);
    EXPECT_EQ(hip.positions[0].seconds, 0.5);
    EXPECT_EQ(hip.positions[0].value, (std::array<float, 3>{2, 0, 0}));
    EXPECT_EQ(hip.positions[1].seconds, 0.5);
    EXPECT_EQ(hip.positions[1].value, (std::array<float, 3>{3, 0, 0}));
    EXPECT_EQ(hip.positions[2].seconds, 4.0);
    ASSERT_EQ(hip.rotations.size(), 2u);
    EXPECT_EQ(hip.rotations[0].seconds, 0.0);
    EXPECT_EQ(hip.rotations[1].seconds, 1.0);
    EXPECT_EQ(hip.rotations[1].wxyz, (std::array<float, 4>{0.5f, 0.5f, 0.5f, 0.5f}));
    ASSERT_EQ(hip.scales.size(), 1u);
    EXPECT_EQ(hip.scales[0].value, (std::array<float, 3>{2, 3, 4}));
    ASSERT_EQ(scene.clips[1].channels.size(), 1u);
    EXPECT_EQ(scene.clips[1].channels[0].positions[0].seconds, 2.0); // 50 ticks at 25 a second
}

// The k-th channel of a name stands for the k-th node of it; a channel for a
// node that already has one, or naming no node, is left out.
TEST(AnimationReading, OneChannelPerNodeAndNoneForAMissingNode) {
    SourceScene source;
    source.Animations({Animation(1, 1,
                                 {Channel("Arm", {{0, {1, 0, 0}}}), Channel("Nobody", {{0, {2, 0, 0}}}),
                                  Channel("Arm", {{0, {3, 0, 0}}}), Channel("Hip", {{0, {4, 0, 0}}}),
                                  Channel("Arm", {{0, {5, 0, 0}}}), Channel("Hip", {{0, {6, 0, 0}}})})});
    ImportedScene scene = ReadNodes(0, 1);
    ReadSkinsAndChannels(source.scene, scene);
    const std::vector<ImportedChannel>& channels = scene.clips[0].channels;
    ASSERT_EQ(channels.size(), 3u);
    EXPECT_EQ(channels[0].node, 2);
    EXPECT_EQ(channels[0].positions[0].value[0], 1.0f);
    EXPECT_EQ(channels[1].node, 3);
    EXPECT_EQ(channels[1].positions[0].value[0], 3.0f);
    EXPECT_EQ(channels[2].node, 1);
    EXPECT_EQ(channels[2].positions[0].value[0], 4.0f);
}

// A key whose time or any value is not a finite number is left out; all of
// them together give one warning.
TEST(AnimationReading, KeysThatAreNotNumbersAreLeftOutWithOneWarning) {
    const double inf = std::numeric_limits<double>::infinity();
    SourceScene source;
    source.Animations({Animation(1, 5,
                                 {Channel("Hip", {{0, {1, 0, 0}}, {1, {kNaN, 0, 0}}, {inf, {0, 0, 0}}},
                                          {{2, aiQuaternion(kNaN, 0, 0, 0)}, {3, aiQuaternion(1, 0, 0, 0)}})}),
                       Animation(1, 5, {Channel("Hip", {}, {}, {{std::nan(""), {1, 1, 1}}, {4, {1, 1, 1}}})})});
    ImportedScene scene = ReadNodes(0, 2);
    scene.warnings = {"earlier"};
    ReadSkinsAndChannels(source.scene, scene);
    const ImportedChannel& first = scene.clips[0].channels[0];
    ASSERT_EQ(first.positions.size(), 1u);
    EXPECT_EQ(first.positions[0].seconds, 0.0);
    ASSERT_EQ(first.rotations.size(), 1u);
    EXPECT_EQ(first.rotations[0].seconds, 3.0);
    ASSERT_EQ(scene.clips[1].channels[0].scales.size(), 1u);
    EXPECT_EQ(scene.clips[1].channels[0].scales[0].seconds, 4.0);
    EXPECT_EQ(scene.warnings,
              (std::vector<std::string>{"earlier", "4 animation keys left out: their time or value is not a number"}));
}

TEST(AnimationReading, TicksPerSecondAre25WhenTheFileGivesNone) {
    aiAnimation animation;
    EXPECT_EQ(TicksPerSecond(animation), 25.0);
    animation.mTicksPerSecond = -3;
    EXPECT_EQ(TicksPerSecond(animation), 25.0);
    animation.mTicksPerSecond = 4800;
    EXPECT_EQ(TicksPerSecond(animation), 4800.0);
}
