// Models past the file's limits through the program: the generated large
// model (tests/support/large_model.h) is simplified to fit with every mesh kept and
// its surface in place, --max-triangles makes files assimp opens,
// --no-simplify keeps the exporter's rule, and --info tells which happens.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iostream>
#include <map>
#include <unordered_map>
#include <memory>
#include <string>
#include <vector>

#include "support/assimp_oracle.h"
#include "support/large_model.h"
#include "support/ms3d_file_reader.h"
#include "support/ms3d_joint_pose.h"
#include "support/program_run.h"
#include "support/source_animation.h"
#include "support/test_support.h"
#include "tools/arguments.h"
#include "tools/export_command.h"
#include "tools/scene_info.h"

namespace {

// Plain doubles: the sanitizer build runs without optimisation, where a
// vector library's expression templates cost many times more.
struct Point {
    double x = 0, y = 0, z = 0;
};
using Triangle = std::array<Point, 3>;

Point operator-(const Point& a, const Point& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Point operator+(const Point& a, const Point& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Point operator*(const Point& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(const Point& a, const Point& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Given two edges of a triangle, the result is normal to it and as long as twice its area, so a
// zero result marks a triangle without area.
Point Cross(const Point& a, const Point& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Norm(const Point& a) { return std::sqrt(Dot(a, a)); }

// Projects p onto the line through a and b and clamps the share t to 0..1, so a point past an end
// is measured to that end. With a = (0,0,0), b = (2,0,0) and p = (3,0,0), t is 6 / 4 = 1.5,
// clamped to 1, and the distance is 1. When a and b coincide, t stays 0, which avoids dividing by
// zero and gives the distance to a.
double SegmentDistance(const Point& p, const Point& a, const Point& b) {
    const Point ab = b - a;
    const double length2 = Dot(ab, ab);
    const double t = length2 > 0 ? std::min(1.0, std::max(0.0, Dot(p - a, ab) / length2)) : 0.0;
    return Norm(p - (a + ab * t));
}

// The distance from p to the triangle: to its plane when p lies over it,
// else to the nearest of its edges.
double Distance(const Point& p, const Triangle& t) {
    // n is left at its raw length; dividing by n2 in the projection makes up for it without a
    // square root.
    const Point n = Cross(t[1] - t[0], t[2] - t[0]);
    const double n2 = Dot(n, n);
    // A triangle without area has no plane to project onto, so it is measured by its edges alone.
    if (n2 > 0) {
        const Point q = p - n * (Dot(p - t[0], n) / n2);
        bool over = true;
        // q lies over the triangle when it is on the inner side of each edge in turn. n comes from
        // the same corner order, so the signs hold whichever way the triangle winds, and a q
        // exactly on an edge counts as over it.
        for (int k = 0; k < 3; ++k)
            over = over && Dot(Cross(t[(k + 1) % 3] - t[k], q - t[k]), n) >= 0;
        if (over)
            return Norm(p - q);
    }
    return std::min({SegmentDistance(p, t[0], t[1]), SegmentDistance(p, t[1], t[2]), SegmentDistance(p, t[2], t[0])});
}

// Both figures are shares, not percentages: 0.01 stands for 1 %, and they are multiplied by 100
// only for printing.
struct Deviation {
    double largest = 0; // as a fraction of the model's diagonal
    double mean = 0;
};

// How far each point lies from the nearest triangle, as a fraction of the
// points' bounding-box diagonal; a point with no triangle within 2 % of it
// counts as 2 %. Triangles are binned in cells of 0.25 %, searched around
// each point cell ring by cell ring.
Deviation DistancesToSurface(const std::vector<Point>& points, const std::vector<Triangle>& triangles) {
    // The box starts from the first point, so there must be at least one, and the points must not
    // all share one place: the cell size derived from the diagonal is a divisor below.
    Point low = points.front(), high = points.front();
    for (const Point& p : points) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    // All lengths scale with the model, so the limits mean the same at any size. The reach is
    // about eight cells (0.02 / 0.0025), which bounds the rings searched around a point.
    const double diagonal = Norm(high - low), cell = 0.0025 * diagonal, reach = 0.02 * diagonal;
    using Key = std::array<long, 3>;
    auto key = [&](const Point& p) {
        // Rounding down before the conversion keeps cells equally wide across zero: -0.3 goes to
        // cell -1 and 0.3 to cell 0, where plain truncation would put both in cell 0. lround then
        // only turns the whole number into a long.
        return Key{std::lround(std::floor(p.x / cell)), std::lround(std::floor(p.y / cell)),
                   std::lround(std::floor(p.z / cell))};
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            // Two cells may share a hash; the map still compares the full keys, so a collision
            // costs time and not correctness.
            return static_cast<std::size_t>(k[0] * 73856093L ^ k[1] * 19349663L ^ k[2] * 83492791L);
        }
    };
    std::unordered_map<Key, std::vector<std::size_t>, KeyHash> grid;
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        // a and b become the lowest and highest cell of the triangle's bounding box, taken on each
        // axis separately.
        Key a = key(triangles[t][0]), b = a;
        for (std::size_t k = 1; k < 3; ++k) {
            const Key c = key(triangles[t][k]);
            for (std::size_t i = 0; i < 3; ++i) {
                a[i] = std::min(a[i], c[i]);
                b[i] = std::max(b[i], c[i]);
            }
        }
        // The triangle is entered in every cell of its box, including ones it does not cross, so
        // no cell it does cross can miss it. Being listed several times is harmless, as the search
        // takes a minimum of exact distances.
        for (long x = a[0]; x <= b[0]; ++x)
            for (long y = a[1]; y <= b[1]; ++y)
                for (long z = a[2]; z <= b[2]; ++z)
                    grid[{x, y, z}].push_back(t);
    }
    Deviation deviation;
    const long rings = std::lround(std::ceil(reach / cell));
    for (const Point& p : points) {
        // Starting at the reach applies the 2 % cap: a point that finds nothing nearer keeps this
        // value.
        double nearest = reach;
        const Key k = key(p);
        // Ring r holds the cells r away; past it, nothing is nearer than r
        // cells and p's distance to its own cell's nearest face.
        const double inside[3] = {p.x / cell - k[0], p.y / cell - k[1], p.z / cell - k[2]};
        // Becomes the distance, in cells, from p to the nearest face of its own cell, which is at
        // most half a cell. A point at 3.2 cells along one axis and mid-cell on the others gets
        // 0.2.
        double margin = 0.5;
        for (double f : inside)
            margin = std::min({margin, f, 1 - f});
        // Before ring r is searched, a triangle not yet seen must be at least r - 1 + margin cells
        // away, so the loop ends once something as near is known. With a margin of 0.2, a hit at
        // 1.1 cells ends the search before ring 2, whose bound is 1.2. For ring 0 the bound is
        // negative, so p's own cell is searched first. The max with 0 absorbs a margin that
        // rounding has pushed below zero.
        for (long r = 0; r <= rings && nearest > (static_cast<double>(r) - 1 + std::max(margin, 0.0)) * cell; ++r)
            for (long dx = -r; dx <= r; ++dx)
                for (long dy = -r; dy <= r; ++dy)
                    for (long dz = -r; dz <= r; ++dz) {
                        // Keeps only the shell of the cube, since the inner cells were searched in
                        // earlier rings: ring 1 visits 26 of its 27 cells.
                        if (std::max({std::labs(dx), std::labs(dy), std::labs(dz)}) != r)
                            continue;
                        const auto found = grid.find({k[0] + dx, k[1] + dy, k[2] + dz});
                        // Looking cells up with find, not with the index operator, keeps empty
                        // cells from being added to the grid.
                        if (found == grid.end())
                            continue;
                        for (std::size_t t : found->second)
                            nearest = std::min(nearest, Distance(p, triangles[t]));
                    }
        deviation.largest = std::max(deviation.largest, nearest / diagonal);
        // Each share is divided by the number of points as it is added, so the sum is already the
        // mean.
        deviation.mean += nearest / diagonal / static_cast<double>(points.size());
    }
    return deviation;
}

// The source's vertices as assimp places them, each place once.
std::vector<Point> SourcePoints(const std::string& path) {
    const SourceAnimation source(path);
    // Places are compared by exact float values. Without this, a place held by several vertices
    // would weigh several times in the mean deviation.
    std::map<std::array<float, 3>, bool> seen;
    std::vector<Point> points;
    for (const SourceVertex& v : source.Vertices(-1, 0)) {
        if (seen.emplace(std::array<float, 3>{v.position.x, v.position.y, v.position.z}, true).second)
            points.push_back({v.position.x, v.position.y, v.position.z});
    }
    return points;
}

std::vector<Triangle> FileTriangles(const Ms3dFile& file) {
    std::vector<Triangle> triangles;
    for (const FileTriangle& t : file.triangles) {
        Triangle corners;
        for (std::size_t k = 0; k < 3; ++k) {
            // The checked access makes an index past the vertices throw, so a broken file fails
            // the test instead of being measured from stray memory.
            const auto& p = file.vertices.at(t.vertexIndices[k]).position;
            corners[k] = {p[0], p[1], p[2]};
        }
        triangles.push_back(corners);
    }
    return triangles;
}

std::vector<Triangle> AssimpTriangles(const AssimpView& view) {
    std::vector<Triangle> triangles;
    for (const AssimpMesh& mesh : view.meshes) {
        // Takes each three consecutive positions as one triangle; the bound c + 2 keeps an
        // incomplete last group from being read.
        for (std::size_t c = 0; c + 2 < mesh.positions.size(); c += 3) {
            Triangle corners;
            for (std::size_t k = 0; k < 3; ++k)
                corners[k] = {mesh.positions[c + k][0], mesh.positions[c + k][1], mesh.positions[c + k][2]};
            triangles.push_back(corners);
        }
    }
    return triangles;
}

// Every source vertex lies within 1 % of the model's diagonal of the
// file's surface, on average within 0.1 % (or within the shares given).
void ExpectSurfaceInPlace(const std::vector<Point>& points, const std::vector<Triangle>& triangles,
                          const std::string& label, double largest = 0.01, double mean = 0.001) {
    // The measure runs from the source's points to the triangles given. The checks are EXPECTs, so
    // the figures are printed even when a limit is passed.
    const Deviation deviation = DistancesToSurface(points, triangles);
    EXPECT_LE(deviation.largest, largest) << label;
    EXPECT_LE(deviation.mean, mean) << label;
    std::cout << "[ deviation] " << label << ": largest " << deviation.largest * 100 << " %, mean "
              << deviation.mean * 100 << " % of the model's diagonal\n";
}

// The names keep the file's group order, so comparing them with a list checks the order as well as
// the names.
std::vector<std::string> GroupNames(const Ms3dFile& file) {
    std::vector<std::string> names;
    for (const FileGroup& group : file.groups)
        names.push_back(FieldText(group.name));
    return names;
}

// The large model, written once for the suite (ctest runs each test in a
// process of its own: what only some tests need is made when asked for).
class LargeModel : public ::testing::Test {
protected:
    // The directory has to exist before the model is written into it.
    static void SetUpTestSuite() {
        dir = std::make_unique<TempDir>();
        model = WriteLargeModel(dir->Path());
    }
    static void TearDownTestSuite() { dir.reset(); }
    static const std::vector<Point>& Points() {
        // An empty list stands for not read yet; later calls in the same process reuse the points.
        if (points.empty())
            points = SourcePoints(model.path);
        return points;
    }

    // These are static because the suite's tests share them, while out belongs to the fixture
    // object, which googletest makes anew for each test.
    static std::unique_ptr<TempDir> dir;
    static LargeModelFile model;
    static std::vector<Point> points;
    TempDir out;
};

std::unique_ptr<TempDir> LargeModel::dir;
LargeModelFile LargeModel::model;
std::vector<Point> LargeModel::points;

const std::vector<std::string> kMeshNames = {"Torus", "Ball", "Crate", "Arm"};

TEST_F(LargeModel, EveryMeshFitsTheFileWithItsSurfaceInPlace) {
    // The expected texts repeat this count, so a change in the generated model stops the test
    // here, before it can look like a fault of the converter.
    ASSERT_EQ(model.triangles, 149412u);
    const ProgramRun run = RunProgram({"--all", model.path, out / "large.ms3d"});
    ASSERT_EQ(run.status, kExitWritten) << run.err;
    const std::string warning = "ms3dexport: warning: simplified 149412 triangles to ";
    // rfind with position 0 can match only at the start, so this says the output begins with the
    // warning.
    EXPECT_EQ(run.err.rfind(warning, 0), 0u) << run.err;
    EXPECT_NE(run.err.find(" in 4 meshes to fit the file's 65534; largest deviation "), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("skipping object"), std::string::npos) << run.err;

    const Ms3dFile file = ReadMs3dFile(out / "large.ms3d");
    ASSERT_TRUE(file.read) << file.error;
    EXPECT_EQ(GroupNames(file), kMeshNames);
    // The limit holds for vertices and triangles separately, so both are checked.
    EXPECT_LE(file.vertices.size(), 65534u);
    EXPECT_LE(file.triangles.size(), 65534u);
    // A lower bound as well: without it, a result simplified far more than needed would pass.
    EXPECT_GE(file.triangles.size(), 64000u);
    EXPECT_GE(std::max(file.vertices.size(), file.triangles.size()) * 100, 65534u * 97);
    for (const FileGroup& group : file.groups)
        EXPECT_FALSE(group.triangleIndices.empty()) << FieldText(group.name);
    EXPECT_GE(JointIndex(file, "Elbow"), 0);
    // The whole budget used: within 0.1 % of the diagonal, on average 0.01 %.
    ExpectSurfaceInPlace(Points(), FileTriangles(file), "65534", 0.001, 0.0001);
}

TEST_F(LargeModel, HalfTheBudgetOpensInAssimp) {
    const ProgramRun run = RunProgram({"--geometry", "--max-triangles", "32767", model.path, out / "half.ms3d"});
    ASSERT_EQ(run.status, kExitWritten) << run.err;
    EXPECT_NE(run.err.find(" in 4 meshes to fit the budget of 32767; largest deviation "), std::string::npos)
        << run.err;
    AssimpView view;
    // Fills the view too, so the counts and the surface below come from assimp's reading and not
    // from the tests' own reader.
    ASSERT_TRUE(AssimpAccepts(out / "half.ms3d", &view));
    ASSERT_EQ(view.meshes.size(), 4u);
    std::size_t triangles = 0;
    for (const AssimpMesh& mesh : view.meshes)
        triangles += mesh.triangles;
    EXPECT_LE(triangles, 32767u);
    EXPECT_GE(triangles, 32000u);
    const Ms3dFile file = ReadMs3dFile(out / "half.ms3d");
    EXPECT_LE(file.vertices.size(), 32767u);
    // Uses the default limits, ten times wider than those asked of the full budget.
    ExpectSurfaceInPlace(Points(), AssimpTriangles(view), "32767, as assimp reads it");
}

// Small budgets: seams and hard edges hold the torus's patches far above
// them, so the later steps take over; the budget still holds and is used,
// and every mesh keeps a group with triangles.
TEST_F(LargeModel, SmallBudgetsHoldAndKeepEveryMesh) {
    struct Case {
        const char* budget;
        // The same number as budget, for the comparisons; the two must be changed together.
        std::size_t count;
        bool stretches; // the warning says texture coordinates may stretch
    };
    const Case cases[] = {{"1000", 1000, false}, {"200", 200, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.budget);
        const std::string path = out / (std::string("small") + c.budget + ".ms3d");
        const ProgramRun run = RunProgram({"--all", "--max-triangles", c.budget, model.path, path});
        ASSERT_EQ(run.status, kExitWritten) << run.err;
        EXPECT_NE(run.err.find(std::string(" in 4 meshes to fit the budget of ") + c.budget + "; largest deviation "),
                  std::string::npos)
            << run.err;
        // Comparing the two truth values checks both ways: the note must appear for 200 and must
        // be absent for 1000.
        EXPECT_EQ(run.err.find("texture coordinates may stretch") != std::string::npos, c.stretches) << run.err;
        const Ms3dFile file = ReadMs3dFile(path);
        ASSERT_TRUE(file.read) << file.error;
        EXPECT_EQ(GroupNames(file), kMeshNames);
        for (const FileGroup& group : file.groups)
            EXPECT_FALSE(group.triangleIndices.empty()) << FieldText(group.name);
        EXPECT_LE(file.vertices.size(), c.count);
        EXPECT_LE(file.triangles.size(), c.count);
        // At least 97 % of the budget must be used by whichever count is larger, as either may be
        // the one that reaches it: 970 of 1000, or 194 of 200. Multiplying instead of dividing
        // keeps this in whole numbers.
        EXPECT_GE(std::max(file.vertices.size(), file.triangles.size()) * 100, c.count * 97);
        EXPECT_TRUE(AssimpAccepts(path));
    }
}

TEST_F(LargeModel, NoSimplifyKeepsTheExportersRule) {
    const ProgramRun run = RunProgram({"--geometry", "--no-simplify", model.path, out / "rule.ms3d"});
    // Leaving out an object still counts as a written file, so the status is that of success.
    ASSERT_EQ(run.status, kExitWritten) << run.err;
    EXPECT_EQ(run.err.find("simplified"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Torus: Facecount limit reached!, skipping object"), std::string::npos) << run.err;
    const Ms3dFile file = ReadMs3dFile(out / "rule.ms3d");
    EXPECT_EQ(GroupNames(file), (std::vector<std::string>{"Ball", "Crate", "Arm"}));
}

TEST_F(LargeModel, InfoTellsWhetherAConversionSimplifies) {
    const ProgramRun run = RunProgram({"--info", model.path});
    ASSERT_EQ(run.status, kExitWritten) << run.err;
    // Starts after the vertex count, which this test leaves open.
    const std::string line =
        " vertices, 149412 triangles, past the file's 65534: a conversion simplifies the meshes to fit\n";
    const std::size_t at = run.out.find(line);
    ASSERT_NE(at, std::string::npos) << run.out;
    // The last line break before the match must be the one that opens the Total line, which puts
    // both on the same line.
    EXPECT_EQ(run.out.rfind("\nTotal: ", at), run.out.rfind('\n', at)) << run.out;
    // The Materials line must follow directly, with nothing between it and the total.
    EXPECT_EQ(run.out.find("Materials: "), at + line.size()) << run.out;
    EXPECT_EQ(run.err, "");
}

TEST(SimplificationInfo, TotalAgainstTheBudget) {
    struct Case {
        std::size_t vertices, triangles, budget;
        // past is handed to the text as a given and not worked out from the counts, so each row
        // must set it to suit its numbers.
        bool past, simplifies;
        const char* line;
    };
    const Case cases[] = {
        {24, 12, 65534, false, true, "Total: 24 vertices, 12 triangles, within the file's 65534\n"},
        {24, 12, 10, true, true,
         "Total: 24 vertices, 12 triangles, past the budget of 10: a conversion simplifies the meshes to fit\n"},
        {70000, 140000, 65534, true, false,
         "Total: 70000 vertices, 140000 triangles, past the file's 65534: a conversion leaves out the objects past "
         "it\n"},
    };
    for (const Case& c : cases) {
        SceneContents contents;
        contents.total.vertices = c.vertices;
        contents.total.triangles = c.triangles;
        contents.meshBudget = c.budget;
        contents.pastBudget = c.past;
        const std::string text = SceneInfoText(contents, c.simplifies);
        // The contents hold a total but no meshes or materials, hence the two zero counts around
        // the line under test.
        EXPECT_EQ(text.rfind(std::string("Meshes: 0\n") + c.line + "Materials: 0\n", 0), 0u) << text;
    }
}

TEST(SimplificationSwitches, BudgetFromOneToTheFilesLimit) {
    struct Case {
        std::vector<std::string> args;
        bool valid;
        // budget and noSimplify are read only for valid rows; the invalid ones carry fillers.
        std::size_t budget;
        bool noSimplify;
    };
    // Covers both ends of the range and the values just outside: 1 and 65534 pass, 0 and 65535
    // fail. Without the switch the budget is 65534. A switch that lacks its value is refused, and
    // so is a budget given together with --no-simplify.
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
        // Also skips a row that was wrongly refused: the check above has already failed for it,
        // and its remaining fields would only add noise.
        if (!c.valid || parsed.request == Arguments::Request::Invalid)
            continue;
        EXPECT_EQ(parsed.maxTriangles, c.budget);
        EXPECT_EQ(parsed.noSimplify, c.noSimplify);
    }
    // The same refusal through the program itself, for its exit status and the wording of its
    // message.
    const ProgramRun run = RunProgram({"--max-triangles", "70000", "in.x", "out.ms3d"});
    EXPECT_EQ(run.status, kExitBadArguments);
    EXPECT_EQ(run.err.rfind("ms3dexport: --max-triangles wants a number from 1 to 65534, not '70000'\n", 0), 0u)
        << run.err;
}

} // namespace
