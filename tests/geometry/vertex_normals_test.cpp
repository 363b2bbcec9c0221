#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "support/full_scan_normals.h"
#include "geometry/vertex_normals.h"
#include "memhost/memory_scene.h"
#include "model/export_model.h"
#include "model/export_options.h"

namespace {

class VertexNormals : public ::testing::Test {
protected:
    void Vertex(float x, float y, float z) {
        ExportVertex v;
        v.position[0] = x;
        v.position[1] = y;
        v.position[2] = z;
        model.vertices.push_back(v);
    }
    void Triangle(int a, int b, int c, int smoothing) {
        ExportTriangle t;
        t.vertexIndices[0] = std::uint16_t(a);
        t.vertexIndices[1] = std::uint16_t(b);
        t.vertexIndices[2] = std::uint16_t(c);
        t.smoothingGroup = std::uint8_t(smoothing);
        model.triangles.push_back(t);
    }
    Point3 Normal(int tri, int corner) const {
        const ExportTriangle& t = model.triangles[tri]; // packed: read the floats by value
        return Point3(t.vertexNormals[corner][0], t.vertexNormals[corner][1], t.vertexNormals[corner][2]);
    }
    // Two triangles over the edge (0,0,0)-(1,0,0), folded 90 degrees: the
    // first in the z = 0 plane facing +z, the second in the y = 0 plane
    // facing +y.
    void FoldedPair(int smoothingA, int smoothingB) {
        Vertex(0, 0, 0);
        Vertex(1, 0, 0);
        Vertex(0, 1, 0);
        Vertex(0, 0, 1);
        Triangle(0, 1, 2, smoothingA);
        Triangle(1, 0, 3, smoothingB);
    }

    // The model's normals, smooth and flat, bit for bit those of the full
    // scan of every triangle per corner.
    void ExpectFullScanBits(int round) {
        for (bool flat : {false, true}) {
            options.noSmoothing = flat;
            ExportModel reference(&scene);
            reference.vertices = model.vertices;
            reference.triangles = model.triangles;
            FullScanNormals(reference, flat);
            ComputeNormals(model, options);
            ASSERT_EQ(std::memcmp(model.triangles.data(), reference.triangles.data(),
                                  model.triangles.size() * sizeof(ExportTriangle)),
                      0)
                << "round " << round << (flat ? " flat" : " smooth");
        }
    }

    MemScene scene;
    ExportModel model{&scene};
    ExportOptions options;
};

void ExpectNear(const Point3& a, const Point3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-6f);
    EXPECT_NEAR(a.y, b.y, 1e-6f);
    EXPECT_NEAR(a.z, b.z, 1e-6f);
}

TEST_F(VertexNormals, NoTrianglesLeavesModelUntouched) {
    Vertex(1, 2, 3);
    ComputeNormals(model, options);
    EXPECT_TRUE(model.triangles.empty());
    const float x = model.vertices[0].position[0];
    EXPECT_EQ(x, 1.0f);
}

TEST_F(VertexNormals, SingleTriangleGetsItsFaceNormalWithOrWithoutSmoothing) {
    Vertex(0, 0, 0);
    Vertex(2, 0, 0);
    Vertex(0, 3, 0);
    Triangle(0, 1, 2, 1);
    for (bool flat : {false, true}) {
        options.noSmoothing = flat;
        ComputeNormals(model, options);
        for (int k = 0; k < 3; ++k)
            ExpectNear(Normal(0, k), Point3(0, 0, 1));
    }
}

struct PairCase {
    int smoothingA, smoothingB;
    bool noSmoothing;
    bool smoothed;
};

class FoldedPairs : public VertexNormals, public ::testing::WithParamInterface<PairCase> {};

TEST_P(FoldedPairs, SmoothOnlyOnEqualBytes) {
    const PairCase c = GetParam();
    FoldedPair(c.smoothingA, c.smoothingB);
    options.noSmoothing = c.noSmoothing;
    ComputeNormals(model, options);

    const float h = std::sqrt(0.5f);
    const Point3 shared = c.smoothed ? Point3(0, h, h) : Point3(0, 0, 1);
    ExpectNear(Normal(0, 0), shared);
    ExpectNear(Normal(0, 1), shared);
    ExpectNear(Normal(0, 2), Point3(0, 0, 1)); // unshared corner keeps its face normal
    const Point3 sharedB = c.smoothed ? Point3(0, h, h) : Point3(0, 1, 0);
    ExpectNear(Normal(1, 0), sharedB);
    ExpectNear(Normal(1, 1), sharedB);
    ExpectNear(Normal(1, 2), Point3(0, 1, 0));
}

INSTANTIATE_TEST_SUITE_P(SmoothingBytes, FoldedPairs,
                         ::testing::Values(PairCase{1, 1, false, true},   // same group
                                           PairCase{1, 2, false, false},  // different groups
                                           PairCase{1, 3, false, false},  // sharing a bit is not enough
                                           PairCase{0, 0, false, true},   // no group smooths with no group
                                           PairCase{1, 1, true, false})); // flat shading ignores the bytes

TEST_F(VertexNormals, FacesContributeEquallyWhateverTheirArea) {
    // A large triangle facing +z and a tiny one facing -y share vertex 0.
    Vertex(0, 0, 0);
    Vertex(100, 0, 0);
    Vertex(0, 100, 0);
    Vertex(0.01f, 0, 0);
    Vertex(0, 0, 0.01f);
    Triangle(0, 1, 2, 1);
    Triangle(0, 3, 4, 1);
    ComputeNormals(model, options);
    const float h = std::sqrt(0.5f);
    ExpectNear(Normal(0, 0), Point3(0, -h, h));
    ExpectNear(Normal(1, 0), Point3(0, -h, h));
}

TEST_F(VertexNormals, DegenerateAndCancellingNormalsNeverGiveNaN) {
    // A degenerate triangle (all corners on one line) and two coplanar
    // triangles of opposite winding sharing vertices: their sum is zero.
    Vertex(0, 0, 0);
    Vertex(1, 0, 0);
    Vertex(2, 0, 0);
    Vertex(0, 1, 0);
    Triangle(0, 1, 2, 4);
    Triangle(0, 1, 3, 1);
    Triangle(1, 0, 3, 1);
    ComputeNormals(model, options);
    for (int k = 0; k < 3; ++k) {
        ExpectNear(Normal(0, k), Point3(0, 0, 0));
        ExpectNear(Normal(1, k), Point3(0, 0, 1));
        ExpectNear(Normal(2, k), Point3(0, 0, -1));
    }
}

// Positions far out, or so close together that the cross product's
// squares leave a float's range (to infinity, or into denormals, where
// their length is lost in part or whole): every corner still gets a unit
// normal in the direction of the same mesh at scale 1.
TEST_F(VertexNormals, ExtremeAndDenormalPositionsGiveUnitNormals) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f);
    std::vector<float> unit;
    for (int i = 0; i < 3 * 40; ++i)
        unit.push_back(coordinate(random));
    // Powers of two, so that the scaled mesh is the same mesh: from a
    // float's denormals (2^-149 is the smallest) to near its largest.
    for (const int exponent : {-146, -130, -100, -75, -68, -64, 62, 70, 100, 125}) {
        SCOPED_TRACE(exponent);
        for (bool flat : {false, true}) {
            options.noSmoothing = flat;
            std::vector<Point3> reference;
            for (const float scale : {1.0f, std::ldexp(1.0f, exponent)}) {
                model.vertices.clear();
                model.triangles.clear();
                for (int v = 0; v < 40; ++v)
                    Vertex(unit[3 * v] * scale, unit[3 * v + 1] * scale, unit[3 * v + 2] * scale);
                for (int t = 0; t < 38; ++t)
                    Triangle(t, t + 1, t + 2, t % 2);
                ComputeNormals(model, options);
                for (int t = 0; t < 38; ++t)
                    for (int k = 0; k < 3; ++k) {
                        const Point3 n = Normal(t, k);
                        if (scale == 1.0f) {
                            reference.push_back(n);
                            continue;
                        }
                        // Denormal positions keep only the high bits of the
                        // mesh's: at 2^-146, two or three, too few to keep
                        // its directions.
                        const Point3& r = reference[std::size_t(3 * t + k)];
                        EXPECT_NEAR(n.Length(), 1.0f, 1e-6f) << t << " " << k;
                        if (exponent < -140)
                            continue;
                        const float tolerance = exponent < -126 ? 1e-3f : 1e-5f;
                        EXPECT_NEAR(n.x, r.x, tolerance);
                        EXPECT_NEAR(n.y, r.y, tolerance);
                        EXPECT_NEAR(n.z, r.z, tolerance);
                    }
            }
        }
    }
}

// Random meshes with shared vertices, repeated corners, degenerate triangles
// and mixed smoothing bytes: every normal equals the full scan's, bit for bit.
TEST_F(VertexNormals, BitIdenticalToFullScanOnRandomMeshes) {
    std::mt19937 random(1234);
    for (int round = 0; round < 40; ++round) {
        model.vertices.clear();
        model.triangles.clear();
        const int vertexCount = 3 + int(random() % 60);
        const int triangleCount = 1 + int(random() % 200);
        std::uniform_real_distribution<float> coordinate(-5.0f, 5.0f);
        for (int v = 0; v < vertexCount; ++v)
            Vertex(coordinate(random), coordinate(random), coordinate(random));
        const int smoothingBytes[] = {0, 1, 2, 3, 0x80, 0xff};
        for (int t = 0; t < triangleCount; ++t)
            Triangle(int(random() % vertexCount), int(random() % vertexCount), int(random() % vertexCount),
                     smoothingBytes[random() % 6]);
        ExpectFullScanBits(round);
        if (HasFatalFailure())
            return;
    }
}

// Fans: many triangles meet at one hub vertex with a mix of smoothing bytes,
// repeated hub corners and a cancelling pair (a face and its mirror in one
// byte). Every corner at the hub, and every rim corner, is the full scan's,
// bit for bit.
TEST_F(VertexNormals, BitIdenticalToFullScanOnFansWithManySmoothingBytes) {
    std::mt19937 random(99);
    for (int round = 0; round < 4; ++round) {
        model.vertices.clear();
        model.triangles.clear();
        const int rim = 200 + round * 150;
        Vertex(0, 0, 0.5f);
        for (int k = 0; k < rim; ++k) {
            const float angle = 6.2831855f * float(k) / float(rim);
            Vertex(std::cos(angle), std::sin(angle), 0.1f * float(random() % 5));
        }
        for (int k = 1; k < rim; ++k)
            Triangle(0, k, k + 1, int(random() % (3 + round * 90)));
        Triangle(0, 0, 1, 7);   // the hub twice: contributes once
        Triangle(0, 1, 2, 250); // cancels with its mirror below
        Triangle(0, 2, 1, 250);
        ExpectFullScanBits(round);
        if (HasFatalFailure())
            return;
    }
}

// A larger random model, mostly near neighbours with some triangles across
// it: cancelling pairs at either end and repeated corners are the full
// scan's, bit for bit.
TEST_F(VertexNormals, BitIdenticalToFullScanOnALargeModel) {
    std::mt19937 random(4242);
    const int vertexCount = 800;
    std::uniform_real_distribution<float> coordinate(-5.0f, 5.0f);
    for (int v = 0; v < vertexCount; ++v)
        Vertex(coordinate(random), coordinate(random), coordinate(random));
    const int smoothingBytes[] = {0, 1, 2, 0x80};
    for (int t = 0; t < 4200; ++t) {
        // Mostly near neighbours, as meshes are, some anywhere.
        const int a = int(random() % vertexCount);
        const auto near = [&] {
            return random() % 8 ? (a + int(random() % 7)) % vertexCount : int(random() % vertexCount);
        };
        Triangle(a, near(), near(), smoothingBytes[random() % 4]);
    }
    for (const int hub : {5, vertexCount - 5}) {
        Triangle(hub, hub + 1, hub + 2, 9); // cancels with its mirror
        Triangle(hub, hub + 2, hub + 1, 9);
        Triangle(hub, hub, hub + 3, 0);
    }
    ExpectFullScanBits(0);
}

} // namespace
