// The command line's frame rate: the file's time base is 4800 ticks a
// second, so a rate must divide it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tools/arguments.h"

TEST(Arguments, FramesPerSecondMustDivide4800) {
    for (const char* good : {"24", "25", "30", "60", "1", "4800"}) {
        const Arguments parsed = ParseArguments({"--fps", good, "in.x", "out.ms3d"});
        EXPECT_EQ(parsed.request, Arguments::Request::Export) << good;
        EXPECT_EQ(parsed.framesPerSecond, std::atoi(good));
    }
    for (const char* bad : {"7", "0", "-30", "30.5", "", "abc", "9600"}) {
        const Arguments parsed = ParseArguments({"--fps", bad, "in.x", "out.ms3d"});
        EXPECT_EQ(parsed.request, Arguments::Request::Invalid) << bad;
    }
}
