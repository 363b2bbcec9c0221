// Validating readers: assimp's ValidateDataStructure (which engines and
// aiProcessPreset_TargetRealtime_MaxQuality run) accepts the file of every
// shared model with joints, also those without keys, whose joints then hold
// their rest in keys at time 0 and do not move in Irrlicht either.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include "support/shared_models.h"
#include "support/irrlicht_oracle.h"
#include "support/ms3d_file_reader.h"
#include "support/ms3d_joint_pose.h"
#include "support/program_run.h"
#include "support/test_support.h"
#include "tools/export_command.h"

namespace {

TEST(ValidatingReaders, AcceptEveryFileWithJoints) {
    std::size_t withJoints = 0, keyless = 0;
    for (const std::string& model : kSharedModels) {
        SCOPED_TRACE(model);
        TempDir dir;
        const ProgramRun run = RunProgram({kModels + "/" + model, dir / "out.ms3d"});
        ASSERT_EQ(run.status, kExitWritten) << run.err;
        const Ms3dFile file = ReadMs3dFile(dir / "out.ms3d");
        ASSERT_TRUE(file.read) << file.error;
        if (file.joints.empty())
            continue;
        ++withJoints;
        Assimp::Importer importer;
        EXPECT_NE(importer.ReadFile(dir / "out.ms3d", aiProcess_ValidateDataStructure), nullptr)
            << importer.GetErrorString();
        // A file whose keys all lie at time 0 holds its rest there.
        if (FileKeySeconds(file) != std::vector<double>{0.0})
            continue;
        ++keyless;
        for (const FileJoint& joint : file.joints) {
            ASSERT_EQ(joint.rotationKeys.size(), 1u) << FieldText(joint.name);
            ASSERT_EQ(joint.positionKeys.size(), 1u) << FieldText(joint.name);
            EXPECT_EQ(joint.rotationKeys[0].value, (std::array<float, 3>{0, 0, 0})) << FieldText(joint.name);
            EXPECT_EQ(joint.positionKeys[0].value, (std::array<float, 3>{0, 0, 0})) << FieldText(joint.name);
        }
        // Irrlicht plays the keys over the file's frames (frame 0 alone):
        // every vertex stays where it rests. (Far past its last key Irrlicht
        // 1.8 turns a joint by a rotation of its own making.)
        const IrrlichtView rest = ReadWithIrrlicht(dir / "out.ms3d");
        ASSERT_TRUE(rest.read);
        ASSERT_EQ(file.totalFrames, 0);
        const auto posed = PoseWithIrrlicht(dir / "out.ms3d", {0.0, 1.0 / file.framesPerSecond});
        float size = 1;
        for (const IrrlichtVertex& vertex : rest.vertices)
            for (float c : vertex.position)
                size = std::max(size, std::fabs(c));
        for (const auto& pose : posed) {
            ASSERT_EQ(pose.size(), rest.vertices.size());
            for (std::size_t v = 0; v < pose.size(); ++v)
                for (std::size_t c = 0; c < 3; ++c)
                    EXPECT_NEAR(pose[v][c], rest.vertices[v].position[c], 1e-6f * size) << "vertex " << v;
        }
    }
    EXPECT_GE(withJoints, 9u);
    EXPECT_GE(keyless, 2u); // quad_skin.glb, SimpleCube.md5mesh
}

} // namespace
