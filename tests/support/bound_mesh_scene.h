// What the binding tests share: a scene of two bones, Hip and Spine over it,
// meshes of loose points to bind to them, and the model an export fills,
// with bones exported. Whatever a test did, every interface, context and
// vertex interface the exporter took must have gone back exactly once.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "geometry/mesh_conversion.h"
#include "memhost/memory_scene.h"
#include "model/axis_conversion.h"
#include "model/export_model.h"
#include "model/export_options.h"
#include "support/name_fields.h"
#include "support/points_mesh.h"
#include "support/test_support.h"

class BoundMeshScene : public ::testing::Test {
protected:
    void SetUp() override { options.exportBones = true; }
    void TearDown() override {
        EXPECT_EQ(scene.Counters().Outstanding(), 0);
        EXPECT_EQ(scene.Counters().badReleases, 0);
    }

    MemNode& MeshNode(const std::string& name, int vertices) {
        return scene.AddNode(name).SetObject(scene.MakeMeshObject(PointsMesh(vertices)));
    }
    void Convert(MemNode& node) { AddMesh(model, node.EvalWorldState(0).obj, &node, options, axisConversion); }
    // Entry i as a string of at most 32 characters.
    std::string Entry(std::size_t i) const { return FieldString(model.vertexBoneNames.at(i).name); }
    std::vector<std::string> Entries() const {
        std::vector<std::string> all;
        for (std::size_t i = 0; i < model.vertexBoneNames.size(); ++i)
            all.push_back(Entry(i));
        return all;
    }

    MemScene scene;
    MemNode& hip = scene.AddNode("Hip").SetObject(scene.MakeBoneObject());
    MemNode& spine = scene.AddNode("Spine", &hip).SetObject(scene.MakeBoneObject());
    ExportModel model{&scene};
    ExportOptions options;
    const Matrix3 axisConversion = AxisConversion();
    BoxRecorder boxes;
};
