// The host materials made from source materials: the shininess the exporter
// reads back, and identical materials merged into one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "import/hosting/host_materials.h"
#include "memhost/memory_scene.h"

TEST(HostMaterials, ShininessComesOutAsTheClampedExponent) {
    const float exponents[] = {0, 1, 2.5f, 10, 25.6f, 50, 96, 100.3f, 127.9f, 128, 500, -3};
    for (float exponent : exponents) {
        // The level runs against the exponent: 96 needs level 0.25, since 1 - 0.25 = 0.75 and 0.75
        // * 128 = 96, while 500 is clamped to 128 and so needs level 0.
        const float level = SpecularLevelFor(exponent);
        float dull = 1.0f - level;
        if (dull < 0.0f)
            dull = 0.0f;
        const float wanted = std::min(std::max(exponent, 0.0f), 128.0f);
        // Exact where a float level allows it, which whole exponents do.
        if (exponent == std::floor(exponent))
            EXPECT_EQ(dull * 128.0f, wanted) << exponent;
        else
            EXPECT_FLOAT_EQ(dull * 128.0f, wanted) << exponent;
    }
    // Not a number gives the full level, which reads back as exponent 0.
    EXPECT_EQ(SpecularLevelFor(std::numeric_limits<float>::quiet_NaN()), 1.0f);
}

TEST(HostMaterials, IdenticalMaterialsMergeAndOthersStayApart) {
    ImportedScene source;
    ImportedMaterial red;
    red.name = "Red";
    red.diffuse = {1, 0, 0};
    red.texture = "C:\\maps\\red.png";
    // A copy, so name, diffuse and texture still match and the specular colour alone has to keep
    // it apart.
    ImportedMaterial other = red;
    other.specular = {0.5f, 0.5f, 0.5f};
    source.materials = {red, red, other};
    MemScene scene;
    const HostMaterials materials(source, scene);
    EXPECT_EQ(materials.For(0), materials.For(1));
    EXPECT_NE(materials.For(0), materials.For(2));
    // Merged materials are listed once, by their first source index: 1 folds into 0, and 2 stands
    // for itself.
    EXPECT_EQ(materials.Distinct(), (std::vector<std::uint32_t>{0, 2}));
    MemStdMat* host = materials.For(0);
    EXPECT_STREQ(static_cast<const char*>(host->GetName()), "Red");
    EXPECT_EQ(host->GetDiffuse(0).r, 1.0f);
    Texmap* map = host->GetSubTexmap(ID_DI);
    // A null map ends the test here, before the next check would call through it.
    ASSERT_NE(map, nullptr);
    EXPECT_STREQ(static_cast<BitmapTex*>(map)->GetMapName(), "C:\\maps\\red.png");
}
