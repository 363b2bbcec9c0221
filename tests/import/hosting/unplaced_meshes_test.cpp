// Meshes no node names: placed at the scene's root with one warning, and
// then converted like any other; meshes without triangles stay out.
#include <gtest/gtest.h>

#include "import/hosting/host_scene.h"
#include "import/hosting/unplaced_meshes.h"

namespace {

ImportedMesh Triangle(const std::string& name) {
    ImportedMesh mesh;
    mesh.name = name;
    mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh.triangles = {{0, 1, 2}};
    return mesh;
}

TEST(UnplacedMeshes, GoToTheRootWithOneWarning) {
    struct Case {
        std::vector<std::uint32_t> named; // by a child of the root
        std::string warning;
    };
    const Case cases[] = {
        {{0, 1, 2}, ""},
        {{0, 2}, "mesh 'b' that no node of the file places is placed at the scene's root"},
        {{}, "3 meshes that no node of the file places are placed at the scene's root"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warning);
        ImportedScene scene;
        scene.nodes.push_back(ImportedNode{});
        scene.materials.push_back(ImportedMaterial{});
        scene.meshes = {Triangle("a"), Triangle("b"), Triangle("c"), ImportedMesh{}}; // the last holds no triangle
        ImportedNode child;
        child.name = "child";
        child.parent = 0;
        child.meshes = c.named;
        scene.nodes.push_back(child);
        EXPECT_EQ(PlaceUnplacedMeshes(scene), c.warning);
        MemScene host;
        EXPECT_EQ(BuildHostScene(scene, host).meshes.size(), 3u);
    }
}

} // namespace
