// Which clips a conversion takes: by name (a name wins over an index), by
// index, all, or the first; an unknown one is refused with the file's list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/skeleton/clip_choice.h"

TEST(ClipChoice, ByNameIndexAllOrTheFirst) {
    const std::vector<ImportedClip> clips = {{"Run", 1, {}}, {"Walk", 2, {}}, {"2", 3, {}}};
    std::vector<int> chosen;
    std::string error;
    EXPECT_TRUE(ChooseClips("", clips, &chosen, &error));
    EXPECT_EQ(chosen, (std::vector<int>{0}));
    EXPECT_TRUE(ChooseClips("Walk", clips, &chosen, &error));
    EXPECT_EQ(chosen, (std::vector<int>{1}));
    EXPECT_TRUE(ChooseClips("1", clips, &chosen, &error));
    EXPECT_EQ(chosen, (std::vector<int>{1}));
    EXPECT_TRUE(ChooseClips("2", clips, &chosen, &error)); // a name wins over an index
    EXPECT_EQ(chosen, (std::vector<int>{2}));
    EXPECT_TRUE(ChooseClips("all", clips, &chosen, &error));
    EXPECT_EQ(chosen, (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(ChooseClips("Jump", clips, &chosen, &error));
    EXPECT_EQ(error, "no clip 'Jump'; the file's clips: 0 'Run', 1 'Walk', 2 '2'");
    EXPECT_FALSE(ChooseClips("3", clips, &chosen, &error));
    EXPECT_FALSE(ChooseClips("0", {}, &chosen, &error));
    EXPECT_EQ(error, "no clip '0'; the file has no clips");
    EXPECT_TRUE(ChooseClips("", {}, &chosen, &error));
    EXPECT_TRUE(chosen.empty());
}
