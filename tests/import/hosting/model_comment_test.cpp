// The model comment: the source's bare file name, then where each clip lies
// on the file's timeline, one line each, no name able to start a line.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "import/hosting/model_comment.h"
#include "support/test_support.h"

namespace {

struct CommentCase {
    const char* name;
    std::string inputPath;
    std::vector<ClipFrames> clips;
    std::string comment;
};

const CommentCase kComments[] = {
    {"BareName", "walk.fbx", {}, "Source: walk.fbx"},
    {"FoldersLeftOut", "/models/people/walk.fbx", {}, "Source: walk.fbx"},
    {"OneLinePerClip",
     "../in/run.glb",
     {{"'Run'", 0, 40}, {"(unnamed)", 41, 80}, {"'Jump'", 81, 81}},
     "Source: run.glb\nclip 'Run': frames 0-40\nclip (unnamed): frames 41-80\nclip 'Jump': frames 81-81"},
    {"ControlCharactersBecomeSpaces",
     "/in/a\nb\tc\x7f.fbx",
     {{"'x\ry\n'", 0, 9}},
     "Source: a b c .fbx\nclip 'x y ': frames 0-9"},
    {"OtherBytesStay",
     "/in/\xc3\xa4 \x80.x",
     {{"'\xe2\x82\xac'", 3, 4}},
     "Source: \xc3\xa4 \x80.x\nclip '\xe2\x82\xac': frames 3-4"},
};

class Comment : public ::testing::TestWithParam<CommentCase> {};

} // namespace

TEST_P(Comment, IsTheSourceThenEachClipsFrames) {
    EXPECT_EQ(ModelComment(GetParam().inputPath, GetParam().clips), GetParam().comment);
}

INSTANTIATE_TEST_SUITE_P(Table, Comment, ::testing::ValuesIn(kComments),
                         [](const ::testing::TestParamInfo<CommentCase>& info) { return TestName(info.param.name); });

// Whatever the names hold, the comment has exactly one line per clip after
// the source's.
TEST(ModelComment, HasOneLineForTheSourceAndOneForEachClip) {
    std::vector<ClipFrames> clips;
    for (int c = 0; c < 5; ++c)
        clips.push_back({"'a\nb\r\nc'", c * 10, c * 10 + 9});
    const std::string comment = ModelComment("dir/x\n.fbx", clips);
    EXPECT_EQ(std::count(comment.begin(), comment.end(), '\n'), 5);
    EXPECT_NE(comment.back(), '\n');
    EXPECT_EQ(comment.rfind("Source: x .fbx\n", 0), 0u) << comment;
}
