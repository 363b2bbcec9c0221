// Models past the file's limits through the program: the generated large
// model (tests/large_model.h) is simplified to fit with every mesh kept and
// its surface in place, --max-triangles makes files assimp opens,
// --no-simplify keeps the exporter's rule, and --info tells which happens.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <Eigen/Core>

#include "assimp_oracle.h"
#include "large_model.h"
#include "ms3d_file_reader.h"
#include "ms3d_joint_pose.h"
#include "source_animation.h"
#include "test_support.h"
#include "tools/arguments.h"
#include "tools/export_command.h"

namespace {

using Point = Eigen::Vector3d;
using Triangle = std::array<Point, 3>;

struct ProgramRun {
    int status = -1;
    std::string out, err;
};

// Runs the command in-process, with string streams in place of the real ones, so a test can check
// the two outputs apart from each other and from its own printing.
ProgramRun Program(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    ProgramRun run;
    run.status = RunExportCommand(args, out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}

// Projects p on the line through a and b and clamps the place t to 0..1, so that past an end that
// end counts. With a = (0, 0, 0), b = (2, 0, 0) and p = (3, 1, 0), t is 6 / 4, clamped to 1, and
// the distance is that to b, about 1.41. A segment of no length takes t = 0, which avoids dividing
// by zero.
double SegmentDistance(const Point& p, const Point& a, const Point& b) {
    const Point ab = b - a;
    const double length2 = ab.squaredNorm();
    const double t = length2 > 0 ? std::min(1.0, std::max(0.0, (p - a).dot(ab) / length2)) : 0.0;
    return (p - (a + t * ab)).norm();
}

// The distance from p to the triangle: to its plane when p lies over it,
// else to the nearest of its edges.
double Distance(const Point& p, const Triangle& t) {
    // Not normalised: the division by its squared length below makes up for that. It is zero for a
    // triangle without area, which has no plane and goes straight to the edges.
    const Point n = (t[1] - t[0]).cross(t[2] - t[0]);
    if (n.squaredNorm() > 0) {
        const Point q = p - n * ((p - t[0]).dot(n) / n.squaredNorm());
        bool over = true;
        // q lies inside when it is on the inner side of all three edges. The sign is taken against
        // n, which comes from the same corner order, so either winding works; a q right on an edge
        // gives 0 and counts as over.
        for (int k = 0; k < 3; ++k)
            over = over && (t[(k + 1) % 3] - t[k]).cross(q - t[k]).dot(n) >= 0;
        if (over)
            return (p - q).norm();
    }
    return std::min({SegmentDistance(p, t[0], t[1]), SegmentDistance(p, t[1], t[2]), SegmentDistance(p, t[2], t[0])});
}

struct Deviation {
    double largest = 0; // as a fraction of the model's diagonal
    double mean = 0;
};

// How far each point lies from the nearest triangle, as a fraction of the
// points' bounding-box diagonal; a point with no triangle within 2 % of it
// counts as 2 %. Triangles are binned in a grid of 1 % cells.
Deviation DistancesToSurface(const std::vector<Point>& points, const std::vector<Triangle>& triangles) {
    // Needs at least one point, and points that are not all in one place: the diagonal is divided
    // by below, as is the cell size made from it.
    Point low = points.front(), high = points.front();
    for (const Point& p : points) {
        low = low.cwiseMin(p);
        high = high.cwiseMax(p);
    }
    const double diagonal = (high - low).norm(), cell = 0.01 * diagonal;
    // Rounds down rather than towards zero, so that cells on both sides of the origin are equally
    // large: -0.4 cells falls in cell -1, not in 0. The lround only turns the whole number into a
    // long.
    auto key = [&](const Point& p) {
        return std::array<long, 3>{std::lround(std::floor(p.x() / cell)), std::lround(std::floor(p.y() / cell)),
                                   std::lround(std::floor(p.z() / cell))};
    };
    std::map<std::array<long, 3>, std::vector<std::size_t>> grid;
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        Point lo = triangles[t][0].cwiseMin(triangles[t][1]).cwiseMin(triangles[t][2]);
        Point hi = triangles[t][0].cwiseMax(triangles[t][1]).cwiseMax(triangles[t][2]);
        // A triangle is entered in every cell its bounding box touches, also in some it may not
        // cross. That costs repeated distance checks but cannot miss a cell the triangle passes
        // through.
        const auto a = key(lo), b = key(hi);
        for (long x = a[0]; x <= b[0]; ++x)
            for (long y = a[1]; y <= b[1]; ++y)
                for (long z = a[2]; z <= b[2]; ++z)
                    grid[{x, y, z}].push_back(t);
    }
    Deviation deviation;
    for (const Point& p : points) {
        // Starts at the cap of two cells. The 27 cells around the point hold every triangle within
        // one cell of it, so distances up to 1 % are exact; a triangle farther off may lie outside
        // them, and the point then keeps the cap. A limit checked against this result should
        // therefore not be above 1 %.
        double nearest = 2 * cell;
        const auto k = key(p);
        for (long dx = -1; dx <= 1; ++dx)
            for (long dy = -1; dy <= 1; ++dy)
                for (long dz = -1; dz <= 1; ++dz) {
                    const auto found = grid.find({k[0] + dx, k[1] + dy, k[2] + dz});
                    if (found == grid.end())
                        continue;
                    for (std::size_t t : found->second)
                        nearest = std::min(nearest, Distance(p, triangles[t]));
                }
        deviation.largest = std::max(deviation.largest, nearest / diagonal);
        // Each point adds its share of the mean at once, so no division is left for the end.
        deviation.mean += nearest / diagonal / static_cast<double>(points.size());
    }
    return deviation;
}

// The source's vertices as assimp places them, each place once.
std::vector<Point> SourcePoints(const std::string& path) {
    const SourceAnimation source(path);
    std::map<std::array<float, 3>, bool> seen;
    std::vector<Point> points;
    for (const SourceVertex& v : source.Vertices(-1, 0)) {
        // The map serves as a set: emplace reports true only for a place not seen before. Places
        // are compared exactly, and without this a vertex repeated at one place would weigh more
        // than once in the mean deviation.
        if (seen.emplace(std::array<float, 3>{v.position.x, v.position.y, v.position.z}, true).second)
            points.emplace_back(v.position.x, v.position.y, v.position.z);
    }
    return points;
}

std::vector<Triangle> FileTriangles(const Ms3dFile& file) {
    std::vector<Triangle> triangles;
    for (const FileTriangle& t : file.triangles) {
        Triangle corners;
        for (std::size_t k = 0; k < 3; ++k) {
            // The checked at() makes an index past the file's vertices throw and fail the test,
            // rather than read beyond the array.
            const auto& p = file.vertices.at(t.vertexIndices[k]).position;
            corners[k] = Point(p[0], p[1], p[2]);
        }
        triangles.push_back(corners);
    }
    return triangles;
}

std::vector<Triangle> AssimpTriangles(const AssimpView& view) {
    std::vector<Triangle> triangles;
    for (const AssimpMesh& mesh : view.meshes) {
        // Takes the positions as three corners in a row for each triangle. Writing the bound as c
        // + 2 keeps it right for an empty mesh, where size() - 2 would wrap around.
        for (std::size_t c = 0; c + 2 < mesh.positions.size(); c += 3) {
            Triangle corners;
            for (std::size_t k = 0; k < 3; ++k)
                corners[k] = Point(mesh.positions[c + k][0], mesh.positions[c + k][1], mesh.positions[c + k][2]);
            triangles.push_back(corners);
        }
    }
    return triangles;
}

// Every source vertex lies within 1 % of the model's diagonal of the
// file's surface, on average within 0.1 %.
void ExpectSurfaceInPlace(const std::vector<Point>& points, const std::vector<Triangle>& triangles,
                          const std::string& label) {
    // Measured one way, from the source's vertices to the written surface. The checks are EXPECTs,
    // so the figures are printed below even when a limit is passed.
    const Deviation deviation = DistancesToSurface(points, triangles);
    EXPECT_LE(deviation.largest, 0.01) << label;
    EXPECT_LE(deviation.mean, 0.001) << label;
    std::cout << "[ deviation] " << label << ": largest " << deviation.largest * 100 << " %, mean "
              << deviation.mean * 100 << " % of the model's diagonal\n";
}

// Keeps the file's order, so comparing the result with a list checks the order of the meshes as
// well as their names.
std::vector<std::string> GroupNames(const Ms3dFile& file) {
    std::vector<std::string> names;
    for (const FileGroup& group : file.groups)
        names.push_back(FieldText(group.name));
    return names;
}

// The large model, written once for the suite.
class LargeModel : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, and in this order: the folder has to exist for
    // the model to be written, and the points are read back from the written file. The tests share
    // all three and must not change them.
    static void SetUpTestSuite() {
        dir = std::make_unique<TempDir>();
        model = WriteLargeModel(dir->Path());
        points = SourcePoints(model.path);
    }
    static void TearDownTestSuite() { dir.reset(); }

    // A pointer, so that the folder is made when the suite starts and given up when it ends, not
    // during the program's static set-up and tear-down.
    static std::unique_ptr<TempDir> dir;
    static LargeModelFile model;
    static std::vector<Point> points;
    // Not static: gtest builds a new fixture for each test, so each one writes to a folder of its
    // own.
    TempDir out;
};

std::unique_ptr<TempDir> LargeModel::dir;
LargeModelFile LargeModel::model;
std::vector<Point> LargeModel::points;

const std::vector<std::string> kMeshNames = {"Torus", "Ball", "Crate", "Arm"};

TEST_F(LargeModel, EveryMeshFitsTheFileWithItsSurfaceInPlace) {
    // The exact count is needed because the warning below quotes it, and it has to be above 65534
    // for anything to be simplified.
    ASSERT_EQ(model.triangles, 149412u);
    const ProgramRun run = Program({"--all", model.path, out / "large.ms3d"});
    ASSERT_EQ(run.status, kExitWritten) << run.err;
    const std::string warning = "ms3dexport: warning: simplified 149412 triangles to ";
    // rfind from position 0 matches only at the very start, so this warning has to be the first
    // thing printed.
    EXPECT_EQ(run.err.rfind(warning, 0), 0u) << run.err;
    EXPECT_NE(run.err.find(" in 4 meshes to fit the file's 65534; largest deviation "), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("skipping object"), std::string::npos) << run.err;

    const Ms3dFile file = ReadMs3dFile(out / "large.ms3d");
    ASSERT_TRUE(file.read) << file.error;
    EXPECT_EQ(GroupNames(file), kMeshNames);
    EXPECT_LE(file.vertices.size(), 65534u);
    EXPECT_LE(file.triangles.size(), 65534u);
    // The lower bound keeps the simplification from cutting much more than it must: the result has
    // to land between 64000 and 65534 triangles.
    EXPECT_GE(file.triangles.size(), 64000u);
    for (const FileGroup& group : file.groups)
        EXPECT_FALSE(group.triangleIndices.empty()) << FieldText(group.name);
    EXPECT_GE(JointIndex(file, "Elbow"), 0);
    ExpectSurfaceInPlace(points, FileTriangles(file), "65534");
}

TEST_F(LargeModel, HalfTheBudgetOpensInAssimp) {
    const ProgramRun run = Program({"--geometry", "--max-triangles", "32767", model.path, out / "half.ms3d"});
    ASSERT_EQ(run.status, kExitWritten) << run.err;
    EXPECT_NE(run.err.find(" in 4 meshes to fit the budget of 32767; largest deviation "), std::string::npos)
        << run.err;
    AssimpView view;
    ASSERT_TRUE(AssimpAccepts(out / "half.ms3d", &view));
    ASSERT_EQ(view.meshes.size(), 4u);
    std::size_t triangles = 0;
    for (const AssimpMesh& mesh : view.meshes)
        triangles += mesh.triangles;
    EXPECT_LE(triangles, 32767u);
    EXPECT_GE(triangles, 32000u);
    const Ms3dFile file = ReadMs3dFile(out / "half.ms3d");
    // The vertex count comes from the file itself, since assimp's view is read here as separate
    // corners, three to a triangle, and would not show how many vertices are stored.
    EXPECT_LE(file.vertices.size(), 32767u);
    ExpectSurfaceInPlace(points, AssimpTriangles(view), "32767, as assimp reads it");
}

TEST_F(LargeModel, NoSimplifyKeepsTheExportersRule) {
    const ProgramRun run = Program({"--geometry", "--no-simplify", model.path, out / "rule.ms3d"});
    // Leaving out an object still counts as a written file; only the message and the missing group
    // tell of it.
    ASSERT_EQ(run.status, kExitWritten) << run.err;
    EXPECT_EQ(run.err.find("simplified"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Torus: Facecount limit reached!, skipping object"), std::string::npos) << run.err;
    const Ms3dFile file = ReadMs3dFile(out / "rule.ms3d");
    EXPECT_EQ(GroupNames(file), (std::vector<std::string>{"Ball", "Crate", "Arm"}));
}

TEST_F(LargeModel, InfoTellsWhetherAConversionSimplifies) {
    struct Case {
        std::vector<std::string> switches;
        std::string line;
    };
    const std::string total = "Total: ";
    const Case cases[] = {
        {{}, " vertices, 149412 triangles, past the file's 65534: a conversion simplifies the meshes to fit\n"},
        {{"--no-simplify"}, " vertices, 149412 triangles, past the file's 65534: a conversion leaves out the objects past it\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.switches;
        // The mode goes first and the model last, with the case's switches between them, as in
        // --info --no-simplify MODEL.
        args.insert(args.begin(), "--info");
        args.push_back(model.path);
        const ProgramRun run = Program(args);
        ASSERT_EQ(run.status, kExitWritten) << run.err;
        const std::size_t at = run.out.find(c.line);
        EXPECT_NE(at, std::string::npos) << run.out;
        // The materials have to begin right where the line ends, so nothing may stand between the
        // two.
        EXPECT_EQ(run.out.find("Materials: "), at + c.line.size()) << run.out;
        // Telling what a conversion would do is not a warning, so standard error stays empty.
        EXPECT_EQ(run.err, "");
    }
}

TEST(SimplificationSwitches, BudgetFromOneToTheFilesLimit) {
    struct Case {
        std::vector<std::string> args;
        bool valid;
        std::size_t budget;
        bool noSimplify;
    };
    // The numbers sit on both sides of each limit: 1 and 65534 pass, 0 and 65535 do not. Without
    // the switch the budget is 65534. A switch missing its value, and a budget given together with
    // --no-simplify, are refused. The last two fields of a refused case are not compared.
    const Case cases[] = {
        {{"in.x", "out.ms3d"}, true, 65534, false},
        {{"--max-triangles", "1", "in.x", "out.ms3d"}, true, 1, false},
        {{"--max-triangles", "32767", "in.x", "out.ms3d"}, true, 32767, false},
        {{"--max-triangles", "65534", "--info", "in.x"}, true, 65534, false},
        {{"--no-simplify", "in.x", "out.ms3d"}, true, 65534, true},
        {{"--max-triangles", "0", "in.x", "out.ms3d"}, false, 0, false},
        {{"--max-triangles", "65535", "in.x", "out.ms3d"}, false, 0, false},
        {{"--max-triangles", "-5", "in.x", "out.ms3d"}, false, 0, false},
        {{"--max-triangles", "many", "in.x", "out.ms3d"}, false, 0, false},
        {{"in.x", "out.ms3d", "--max-triangles"}, false, 0, false},
        {{"--no-simplify", "--max-triangles", "100", "in.x", "out.ms3d"}, false, 0, false},
    };
    for (const Case& c : cases) {
        const Arguments parsed = ParseArguments(c.args);
        SCOPED_TRACE(::testing::PrintToString(c.args));
        EXPECT_EQ(parsed.request != Arguments::Request::Invalid, c.valid) << parsed.error;
        // Also leaves a case that should have parsed but did not: the check above has already
        // failed it, and its other fields would only add noise.
        if (!c.valid || parsed.request == Arguments::Request::Invalid)
            continue;
        EXPECT_EQ(parsed.maxTriangles, c.budget);
        EXPECT_EQ(parsed.noSimplify, c.noSimplify);
    }
    // The same refusal through the whole program, with its exit status. Only the start of the
    // message is compared, so more text may follow it.
    const ProgramRun run = Program({"--max-triangles", "70000", "in.x", "out.ms3d"});
    EXPECT_EQ(run.status, kExitBadArguments);
    EXPECT_EQ(run.err.rfind("ms3dexport: --max-triangles wants a number from 1 to 65534, not '70000'\n", 0), 0u)
        << run.err;
}

} // namespace
