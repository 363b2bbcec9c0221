// Node names as the host gets them: unique, at most 31 bytes, cut on
// character boundaries, suffixed with the first free number.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "import/hosting/node_names.h"

TEST(NodeNames, UniqueShortAndCutOnCharacterBoundaries) {
    NodeNames names;
    EXPECT_EQ(names.Take("Body", "Node"), "Body");
    EXPECT_EQ(names.Take("Body", "Node"), "Body_2");
    EXPECT_EQ(names.Take("Body", "Node"), "Body_3");
    EXPECT_EQ(names.Take("", "Node"), "Node");
    EXPECT_EQ(names.Take("", "Node"), "Node_2");
    const std::string long40(40, 'x');
    EXPECT_EQ(names.Take(long40, "Node"), std::string(31, 'x'));
    EXPECT_EQ(names.Take(long40, "Node"), std::string(29, 'x') + "_2");
    // 15 two-byte characters (30 bytes) and a third one would end at byte 32.
    std::string umlauts;
    for (int i = 0; i < 16; ++i)
        umlauts += "\xc3\xa4";
    EXPECT_EQ(names.Take(umlauts, "Node"), umlauts.substr(0, 30));
    EXPECT_EQ(CutUtf8("ab\xe2\x82\xac", 4), "ab"); // the euro sign's three bytes go together
    EXPECT_EQ(CutUtf8("abc", 31), "abc");
}

// A suffix is the first free one in order, whatever other names took some
// of them before or between the requests, and whatever the cut.
TEST(NodeNames, FirstFreeSuffixAmongNamesTakenInBetween) {
    NodeNames names;
    const std::string x31(31, 'x');
    const std::vector<std::pair<std::string, std::string>> wantedAndGiven = {
        {"a", "a"},
        {"a_3", "a_3"},
        {"a", "a_2"},
        {"a", "a_4"},
        {"a_5", "a_5"},
        {"a", "a_6"},
        {"a_2", "a_2_2"},
        {"a_7", "a_7"},
        {"a", "a_8"},
        {x31, x31},
        {x31, std::string(29, 'x') + "_2"},
        {std::string(29, 'x') + "_4", std::string(29, 'x') + "_4"},
        {x31, std::string(29, 'x') + "_3"},
        {x31, std::string(29, 'x') + "_5"},
    };
    for (const auto& [wanted, given] : wantedAndGiven)
        EXPECT_EQ(names.Take(wanted, "Node"), given) << wanted;
    for (int n = 6; n <= 9; ++n)
        EXPECT_EQ(names.Take(x31, "Node"), std::string(29, 'x') + "_" + std::to_string(n));
    EXPECT_EQ(names.Take(x31, "Node"), std::string(28, 'x') + "_10");
}
