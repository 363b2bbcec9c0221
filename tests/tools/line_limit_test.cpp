// Printed lines fit in 300 characters: a quoted text is cut first where the
// line is about a long name, the line's end where it quotes at length
// after a short one; UTF-8 characters stay whole.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tools/line_limit.h"

TEST(LineLimit, ShortLinesStayAsTheyAre) {
    EXPECT_EQ(FittedLine(""), "");
    // The limit is inclusive: a line of exactly 300 characters comes back whole, without dots.
    const std::string full(300, 'x');
    EXPECT_EQ(FittedLine(full), full);
}

TEST(LineLimit, ALongNameLosesItsEndAndTheRestStays) {
    const std::string name(400, 'n');
    // The text around the name takes 25 + 28 = 53 characters, which leaves 247 of the 300 for the
    // name: 244 n's and "...".
    const std::string line = "ms3dexport: cannot read '" + name + "': No such file or directory";
    const std::string fitted = FittedLine(line);
    EXPECT_EQ(fitted.size(), 300u);
    EXPECT_EQ(fitted.rfind("ms3dexport: cannot read 'nnn", 0), 0u);
    EXPECT_NE(fitted.find("n...': No such file or directory"), std::string::npos) << fitted;
}

TEST(LineLimit, AShortNameStaysAndTheQuotedFileLosesTheLinesEnd) {
    std::string quoted;
    // Seven characters a round, 28000 in all, with quotation marks inside the quoted text itself.
    for (int i = 0; i < 4000; ++i)
        quoted += "\"C\",12,";
    const std::string line = "ms3dexport: cannot read 'in.fbx': The string \"" + quoted + "\" cannot be converted";
    const std::string fitted = FittedLine(line);
    EXPECT_EQ(fitted.size(), 300u);
    EXPECT_EQ(fitted.rfind("ms3dexport: cannot read 'in.fbx': The string \"\"C\",12,", 0), 0u) << fitted;
    EXPECT_EQ(fitted.substr(297), "...");
}

TEST(LineLimit, NeverCutsAUtf8Character) {
    std::string line;
    for (int i = 0; i < 200; ++i)
        line += "\xC3\xA9"; // é
    // The line is 400 bytes of two-byte characters. A plain cut at 297, an odd number, would split
    // one, so the result may be shorter than 300.
    const std::string fitted = FittedLine(line);
    EXPECT_LE(fitted.size(), 300u);
    EXPECT_EQ(fitted.substr(fitted.size() - 3), "...");
    EXPECT_EQ((fitted.size() - 3) % 2, 0u);
}

TEST(LineLimit, TheStreamFitsEveryLineAndPassesTheLastOnAtTheEnd) {
    std::ostringstream target;
    {
        // The inner block ends the buffer's life before target is read: "no break" has no newline
        // to send it on.
        LineLimit limit(target);
        std::ostream out(&limit);
        out << std::string(500, 'a') << '\n'
            << "short\n"
            << "no break";
    }
    EXPECT_EQ(target.str(), std::string(297, 'a') + "...\nshort\nno break");
}
