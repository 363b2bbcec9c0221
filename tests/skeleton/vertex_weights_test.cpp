// Vertex weights: a vertex's influences as the extension's record, byte for
// byte, and what the readers' rules make of those bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <ostream>
#include <vector>

#include "support/reference_quantisation.h"
#include "support/test_support.h"
#include "skeleton/vertex_weights.h"

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();

struct QuantiseCase {
    const char* name;
    int boneId;                          // the vertex record's joint, -1 for none
    std::vector<JointWeight> influences; // strongest first; [0] on boneId
    std::array<int, 3> boneIds;          // expected record
    std::array<int, 3> weights;
    std::map<int, int> parts; // expected parts of 255 per joint
};

void PrintTo(const QuantiseCase& c, std::ostream* os) { *os << c.name; }

// The published reading: each weight its byte over 255, and boneIds[2] what
// is left of the whole; ids of -1 name nothing. MilkShape 3D reads the
// records so, and Irrlicht too (it also skips weights of 0, and gives the
// vertex wholly to boneId when nothing else is assigned).
std::map<int, int> PublishedParts(int boneId, const ExportVertexWeights& record) {
    std::map<int, int> parts;
    const int ids[4] = {boneId, record.boneIds[0], record.boneIds[1], record.boneIds[2]};
    int given = 0;
    for (int k = 0; k < 3; ++k) {
        if (ids[k] >= 0 && record.weights[k] > 0)
            parts[ids[k]] += record.weights[k];
        given += record.weights[k];
    }
    if (ids[3] >= 0 && 255 - given > 0)
        parts[ids[3]] += 255 - given;
    if (parts.empty() && boneId >= 0)
        parts[boneId] = 255;
    return parts;
}

class Quantise : public ::testing::TestWithParam<QuantiseCase> {};

TEST_P(Quantise, GivesTheRecordAndTheReadersTheShares) {
    const QuantiseCase& c = GetParam();
    std::vector<JointWeight> influences = c.influences;
    influences[0].joint = c.boneId;
    const ExportVertexWeights record = QuantiseWeights(influences.data(), influences.size());
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(int(record.boneIds[k]), c.boneIds[k]) << "boneIds[" << k << "]";
        EXPECT_EQ(int(record.weights[k]), c.weights[k]) << "weights[" << k << "]";
    }
    EXPECT_EQ(PublishedParts(c.boneId, record), c.parts);
    // Whatever is read adds up to the whole.
    int total = 0;
    for (const auto& part : PublishedParts(c.boneId, record))
        total += part.second;
    EXPECT_EQ(total, c.boneId >= 0 || c.parts.size() > 0 ? 255 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Quantise,
    ::testing::Values(
        QuantiseCase{"one", 3, {{3, 0.9f}}, {-1, -1, -1}, {255, 0, 0}, {{3, 255}}},
        // 191.25 and 63.75: the larger remainder takes the byte left over.
        QuantiseCase{"two", 0, {{0, 0.75f}, {1, 0.25f}}, {1, -1, -1}, {191, 64, 0}, {{0, 191}, {1, 64}}},
        // 127.5, 95.625 and 31.875: the two bytes left over go to the
        // largest remainders.
        QuantiseCase{
            "three", 0, {{0, 0.5f}, {1, 0.375f}, {2, 0.125f}}, {1, 2, -1}, {127, 96, 32}, {{0, 127}, {1, 96}, {2, 32}}},
        // The fourth joint's part is what is left of 255.
        QuantiseCase{"four",
                     0,
                     {{0, 0.4f}, {1, 0.3f}, {2, 0.2f}, {3, 0.1f}},
                     {1, 2, 3},
                     {102, 77, 51},
                     {{0, 102}, {1, 77}, {2, 51}, {3, 25}}},
        // 63.75 four times: of the equal remainders the earlier win.
        QuantiseCase{"four tied",
                     5,
                     {{5, 0.25f}, {6, 0.25f}, {7, 0.25f}, {8, 0.25f}},
                     {6, 7, 8},
                     {64, 64, 64},
                     {{5, 64}, {6, 64}, {7, 64}, {8, 63}}},
        QuantiseCase{"not summing to one", 0, {{0, 2.0f}, {1, 1.0f}}, {1, -1, -1}, {170, 85, 0}, {{0, 170}, {1, 85}}},
        // Parts that come out 0 are left out.
        QuantiseCase{"tiny", 0, {{0, 0.998f}, {1, 0.001f}, {2, 0.001f}}, {-1, -1, -1}, {255, 0, 0}, {{0, 255}}},
        // An unbound vertex's own part is 0; the others share the whole.
        QuantiseCase{
            "unbound strongest", -1, {{-1, 0.6f}, {1, 0.3f}, {2, 0.1f}}, {1, 2, -1}, {0, 191, 64}, {{1, 191}, {2, 64}}},
        // Joints past the 128th cannot be named by a vertex.
        QuantiseCase{"unbindable joint", 0, {{0, 0.5f}, {200, 0.5f}}, {-1, -1, -1}, {255, 0, 0}, {{0, 255}}},
        QuantiseCase{"one joint twice",
                     0,
                     {{0, 0.5f}, {1, 0.25f}, {1, 0.25f}},
                     {1, -1, -1},
                     {128, 127, 0},
                     {{0, 128}, {1, 127}}},
        QuantiseCase{"the strongest's joint again",
                     0,
                     {{0, 0.5f}, {0, 0.25f}, {1, 0.25f}},
                     {1, -1, -1},
                     {191, 64, 0},
                     {{0, 191}, {1, 64}}},
        QuantiseCase{"not numbers and negative",
                     0,
                     {{0, 0.6f}, {1, -0.2f}, {2, kNaN}, {3, 0.4f}},
                     {3, -1, -1},
                     {153, 102, 0},
                     {{0, 153}, {3, 102}}},
        QuantiseCase{"nothing to weigh", 0, {{0, 0.0f}}, {-1, -1, -1}, {255, 0, 0}, {{0, 255}}},
        QuantiseCase{"unbound with nothing", -1, {{-1, 0.0f}}, {-1, -1, -1}, {0, 0, 0}, {}}),
    [](const ::testing::TestParamInfo<QuantiseCase>& info) { return TestName(info.param.name); });

// Every share is within a part of 255 of the normalised weight, over many
// random vertices: the bytes lose nothing but their rounding.
TEST(QuantiseShares, StayWithinAPartOfTheWeights) {
    std::uint32_t state = 12345;
    auto next = [&state]() {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1u << 24);
    };
    for (int round = 0; round < 5000; ++round) {
        const int count = 1 + round % 4;
        std::vector<float> weights;
        float total = 0;
        for (int k = 0; k < count; ++k) {
            weights.push_back(0.05f + next());
            total += weights.back();
        }
        std::sort(weights.begin(), weights.end(), [](float a, float b) { return a > b; });
        std::vector<JointWeight> influences;
        for (int k = 0; k < count; ++k)
            influences.push_back({k, weights[std::size_t(k)]});
        const ExportVertexWeights record = QuantiseWeights(influences.data(), influences.size());
        const std::map<int, int> parts = PublishedParts(0, record);
        for (const JointWeight& influence : influences) {
            const auto part = parts.find(influence.joint);
            const double share = part == parts.end() ? 0.0 : part->second / 255.0;
            ASSERT_NEAR(share, influence.weight / total, 1.0 / 255.0) << "round " << round;
        }
    }
}

// Byte for byte the plain way's record, over many random vertices of one to
// four influences: ties, joints twice, unbound and unbindable joints, weights
// that are not numbers, negative, zero, tiny or huge.
TEST(QuantiseShares, MatchThePlainWayByteForByte) {
    std::mt19937 random(7);
    const float kWeights[] = {0.0f, -0.5f,    kNaN, std::numeric_limits<float>::infinity(), 1e-40f, 3.4e38f, 0.25f,
                              0.5f, 1.0f / 3, 1.0f};
    auto weight = [&]() {
        const unsigned pick = random() % 20;
        return pick < 10 ? kWeights[pick] : float(random() % 1000) / 997.0f;
    };
    auto joint = [&]() {
        const unsigned pick = random() % 16;
        return pick == 0 ? -1 : pick == 1 ? 200 : int(random() % (pick < 6 ? 3 : 130));
    };
    for (int round = 0; round < 200000; ++round) {
        JointWeight influences[4];
        const std::size_t count = 1 + random() % 4;
        for (std::size_t k = 0; k < count; ++k)
            influences[k] = {joint(), weight()};
        const ExportVertexWeights record = QuantiseWeights(influences, count);
        const ExportVertexWeights expected = ReferenceQuantisation(influences, count);
        for (int k = 0; k < 3; ++k) {
            ASSERT_EQ(int(record.boneIds[k]), int(expected.boneIds[k])) << "round " << round << ", id " << k;
            ASSERT_EQ(int(record.weights[k]), int(expected.weights[k])) << "round " << round << ", weight " << k;
        }
    }
}

} // namespace
