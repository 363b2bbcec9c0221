// A model of more objects than the file's 255 groups through the program:
// objects of one material are joined, every triangle kept and named by its
// group, and Irrlicht (which puts a triangle in the buffer its group byte
// names) reads every index in range.
#include <gtest/gtest.h>

#include <string>

#include "support/irrlicht_oracle.h"
#include "support/large_model.h"
#include "support/ms3d_file_reader.h"
#include "support/program_run.h"
#include "support/test_support.h"
#include "tools/export_command.h"

namespace {

// 300 boxes in 10 materials.
TEST(ManyObjects, ReadWholeInIrrlicht) {
    TempDir dir;
    const LargeModelFile model = WriteManyObjectsModel(dir.Path());
    const ProgramRun run = RunProgram({"--all", model.path, dir / "many.ms3d"});
    ASSERT_EQ(run.status, kExitWritten) << run.err;
    EXPECT_NE(run.err.find("ms3dexport: warning: 300 objects are past the file's 255 groups: joined "),
              std::string::npos)
        << run.err;
    const Ms3dFile file = ReadMs3dFile(dir / "many.ms3d");
    ASSERT_TRUE(file.read) << file.error;
    EXPECT_LE(file.groups.size(), 255u);
    EXPECT_EQ(file.triangles.size(), model.triangles);
    std::size_t listed = 0;
    for (std::size_t g = 0; g < file.groups.size(); ++g) {
        listed += file.groups[g].triangleIndices.size();
        for (std::uint16_t t : file.groups[g].triangleIndices)
            EXPECT_EQ(file.triangles.at(t).groupIndex, g);
    }
    EXPECT_EQ(listed, model.triangles);
    const IrrlichtView view = ReadWithIrrlicht(dir / "many.ms3d");
    ASSERT_TRUE(view.read);
    EXPECT_EQ(view.indicesOutOfRange, 0u);
    EXPECT_EQ(view.indices, 3 * model.triangles);
}

} // namespace
