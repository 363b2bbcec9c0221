// assimp's warnings summed up by kind, its placeholders dropped, ours as
// they are; all of them with --verbose.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/warning_lines.h"

TEST(WarningLines, AssimpsWarningsOfOneKindBecomeOneLineWhereTheFirstStood) {
    // The three Face warnings differ only in a number and count as one kind. The two Collada ones
    // differ in their quoted names and stay apart, each printed whole.
    const std::vector<std::string> warnings = {
        "assimp: Face 12 is not parallel to its plane",
        "mesh 'a' left out: its positions are not finite",
        "assimp: <add reason>",
        "assimp: Face 13 is not parallel to its plane",
        "assimp: Collada: No material for 'Box001' in <Box001-lib>",
        "assimp: Face 9000 is not parallel to its plane",
        "assimp: Collada: No material for 'Lid' in <Lid-lib>",
        "assimp: Unknown data object in frame",
        "texture 'x.png' not found; the file names it all the same",
    };
    // Nine warnings go in and six come out: the two later Face lines are folded into the first
    // one's place, and the placeholder is dropped.
    EXPECT_EQ(WarningLines(warnings, false), (std::vector<std::string>{
                                                 "assimp: 3 warnings like \"Face 12 is not parallel to its plane\"",
                                                 "mesh 'a' left out: its positions are not finite",
                                                 "assimp: Collada: No material for 'Box001' in <Box001-lib>",
                                                 "assimp: Collada: No material for 'Lid' in <Lid-lib>",
                                                 "assimp: Unknown data object in frame",
                                                 "texture 'x.png' not found; the file names it all the same",
                                             }));
    // With true nothing is counted or dropped; even "<add reason>" comes back.
    EXPECT_EQ(WarningLines(warnings, true), warnings);
}

TEST(WarningLines, PlaceholdersAloneGiveNothing) {
    // Spaces around the text after the prefix do not make it a message, so an empty one and a
    // padded placeholder both vanish.
    EXPECT_TRUE(WarningLines({"assimp: <add reason>", "assimp: ", "assimp:  <none> "}, false).empty());
    // Our own warnings are never summed, however alike.
    EXPECT_EQ(WarningLines({"bone 'a' moved", "bone 'b' moved"}, false).size(), 2u);
}
