// A vertex's strongest bones: the order the bindings rank them in, the
// short sort of the usual vertex and the long way of the rest agreeing.
#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "skeleton/strongest_bones.h"

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();

struct StrongestCase {
    const char* name;
    std::vector<BoneWeight<int>> candidates;
    std::size_t count;
    std::vector<int> bones; // expected, strongest first
};

void PrintTo(const StrongestCase& c, std::ostream* os) { *os << c.name; }

class Strongest : public ::testing::TestWithParam<StrongestCase> {};

TEST_P(Strongest, BonesComeAsRepeatedPassesForTheFirstHeaviestFindThem) {
    const StrongestCase& c = GetParam();
    std::vector<BoneWeight<int>> candidates = c.candidates;
    StrongestBoneList<int> strongest;
    strongest.push_back({99, 9.0f}); // emptied first
    StrongestBones(candidates, c.count, strongest);
    std::vector<int> bones;
    for (std::size_t i = 0; i < strongest.size; ++i)
        bones.push_back(strongest[i].bone);
    EXPECT_EQ(bones, c.bones);
}

// A pass keeps the first candidate unless a later one is heavier, and a
// comparison with a weight that is not a number is never true: so such a
// weight at the front stays the best, one further back is passed over.
INSTANTIATE_TEST_SUITE_P(
    Table, Strongest,
    ::testing::Values(
        StrongestCase{"none", {}, 4, {}},
        StrongestCase{"sorted", {{0, 0.4f}, {1, 0.3f}, {2, 0.2f}, {3, 0.1f}}, 4, {0, 1, 2, 3}},
        StrongestCase{"unsorted", {{0, 0.1f}, {1, 0.4f}, {2, 0.2f}, {3, 0.3f}}, 4, {1, 3, 2, 0}},
        StrongestCase{"ties keep their order", {{0, 0.2f}, {1, 0.4f}, {2, 0.2f}, {3, 0.4f}}, 4, {1, 3, 0, 2}},
        StrongestCase{"fewer asked for", {{0, 0.1f}, {1, 0.4f}, {2, 0.4f}}, 1, {1}},
        StrongestCase{"more than four", {{0, 0.1f}, {1, 0.5f}, {2, 0.2f}, {3, 0.3f}, {4, 0.6f}}, 4, {4, 1, 3, 2}},
        StrongestCase{"negative and zero", {{0, -1.0f}, {1, 0.0f}, {2, -0.5f}}, 4, {1, 2, 0}},
        StrongestCase{"not a number first", {{0, kNaN}, {1, 0.5f}, {2, 0.7f}}, 4, {0, 2, 1}},
        StrongestCase{"not a number between", {{0, 0.5f}, {1, kNaN}, {2, 0.7f}}, 4, {2, 0, 1}},
        StrongestCase{"not a number alone", {{0, kNaN}}, 1, {0}}),
    [](const ::testing::TestParamInfo<StrongestCase>& info) { return TestName(info.param.name); });

} // namespace
