// The host mesh made from a source mesh: vertices welded where everything
// the file keeps is the same, and what is not finite named.
#include <gtest/gtest.h>

#include <limits>

#include "import/hosting/host_mesh.h"
#include "support/imported_records.h"

TEST(HostMesh, WeldsUvSeamsAndKeepsHardEdges) {
    // Six corners of two triangles, split at a UV seam (same normal) along
    // the shared edge: welded to four vertices, UVs kept per corner.
    ImportedMesh seam;
    seam.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    seam.normals.assign(6, {0, 0, 1});
    seam.uvs = {{0, 0}, {1, 0}, {1, 1}, {0.5f, 0}, {0.5f, 1}, {0, 1}};
    seam.triangles = {{0, 1, 2}, {3, 4, 5}};
    const Mesh welded = MakeHostMesh(seam);
    EXPECT_EQ(welded.numVerts, 4);
    ASSERT_EQ(welded.numFaces, 2);
    EXPECT_EQ(welded.faces[1].v[0], welded.faces[0].v[0]);
    EXPECT_EQ(welded.faces[1].v[1], welded.faces[0].v[2]);
    EXPECT_EQ(welded.faces[0].smGroup, 1u);
    EXPECT_EQ(welded.faces[1].smGroup, 1u);
    ASSERT_EQ(welded.numTVerts, 6);
    EXPECT_EQ(welded.tVerts[welded.tvFace[1].t[0]].x, 0.5f);

    // The same corners with a crease: the second triangle's normals differ,
    // so no vertex is shared. -0 and +0 count as the same.
    ImportedMesh crease = seam;
    for (int v = 3; v < 6; ++v)
        crease.normals[v] = {0, 1, 0};
    crease.positions[5] = {-0.0f, 1, 0};
    crease.positions[0] = {0.0f, 0, 0};
    EXPECT_EQ(MakeHostMesh(crease).numVerts, 6);
    ImportedMesh signedZero = seam;
    signedZero.positions[3] = {-0.0f, 0, -0.0f};
    EXPECT_EQ(MakeHostMesh(signedZero).numVerts, 4);

    // Without normals, position alone decides; without UVs, no texture
    // vertices.
    ImportedMesh bare = seam;
    bare.normals.clear();
    bare.uvs.clear();
    const Mesh plain = MakeHostMesh(bare);
    EXPECT_EQ(plain.numVerts, 4);
    EXPECT_EQ(plain.numTVerts, 0);
}

TEST(HostMesh, NamesWhatIsNotFinite) {
    ImportedMesh mesh = Quad("q");
    EXPECT_EQ(NonFiniteParts(mesh), "");
    mesh.uvs[1][0] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(NonFiniteParts(mesh), "texture coordinates");
    mesh.positions[2][1] = std::numeric_limits<float>::infinity();
    EXPECT_EQ(NonFiniteParts(mesh), "positions and texture coordinates");
}
