#include "import/fitting/surface_deviation.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <utility>

#include "import/fitting/worker_threads.h"

namespace {

struct Vec {
    double x, y, z;
};

Vec operator-(const Vec& a, const Vec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator+(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator*(const Vec& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Length(const Vec& a) { return std::sqrt(Dot(a, a)); }

// The distance from p to the triangle abc (the closest point by the
// triangle's Voronoi regions, as in Ericson's Real-Time Collision Detection).
double DistanceToTriangle(const Vec& p, const Vec& a, const Vec& b, const Vec& c) {
    const Vec ab = b - a, ac = c - a, ap = p - a;
    const double d1 = Dot(ab, ap), d2 = Dot(ac, ap);
    if (d1 <= 0 && d2 <= 0)
        return Length(ap);
    const Vec bp = p - b;
    const double d3 = Dot(ab, bp), d4 = Dot(ac, bp);
    if (d3 >= 0 && d4 <= d3)
        return Length(bp);
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
        return Length(p - (a + ab * (d1 / (d1 - d3))));
    const Vec cp = p - c;
    const double d5 = Dot(ab, cp), d6 = Dot(ac, cp);
    if (d6 >= 0 && d5 <= d6)
        return Length(cp);
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
        return Length(p - (a + ac * (d2 / (d2 - d6))));
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0)
        return Length(p - (b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)))));
    const double sum = va + vb + vc;
    if (!(sum > 0)) // degenerate: the nearest of its corners
        return std::min({Length(ap), Length(bp), Length(cp)});
    return Length(p - (a + ab * (vb / sum) + ac * (vc / sum)));
}

// A triangle's corners and bounding box, kept together so that a search
// reads one place per triangle.
struct GridTriangle {
    float corners[3][3];
    float low[3], high[3];
};

// The distance from p to the box low-high, computed as DistanceToTriangle
// computes a distance (the differences squared, added x, y, z), and shrunk a
// little more than rounding can move either: so it never exceeds the distance
// to a triangle inside the box as DistanceToTriangle computes it.
template <class T>
double LowerBound(const Vec& p, const T (&low)[3], const T (&high)[3]) {
    const double at[3] = {p.x, p.y, p.z};
    double d[3];
    for (int i = 0; i < 3; ++i)
        d[i] = at[i] < low[i] ? low[i] - at[i] : at[i] > high[i] ? at[i] - high[i] : 0.0;
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) * (1 - 1e-9);
}

// The triangles binned by the cells their bounding boxes touch, cells in
// one array (x fastest), each cell's triangles one run of another.
class TriangleGrid {
public:
    TriangleGrid(const std::vector<float>& positions, const std::vector<std::array<std::uint32_t, 3>>& sourceTriangles)
        : triangles(sourceTriangles.size()) {
        double edges = 0;
        low = high = At(positions, sourceTriangles.front()[0]);
        for (std::size_t t = 0; t < triangles.size(); ++t) {
            GridTriangle& grid = triangles[t];
            for (int k = 0; k < 3; ++k) {
                const Vec p = At(positions, sourceTriangles[t][static_cast<std::size_t>(k)]);
                edges += Length(p - At(positions, sourceTriangles[t][static_cast<std::size_t>((k + 1) % 3)]));
                low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
                high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
                for (int i = 0; i < 3; ++i) {
                    const float c = positions[3 * std::size_t{sourceTriangles[t][static_cast<std::size_t>(k)]} +
                                              static_cast<std::size_t>(i)];
                    grid.corners[k][i] = c;
                    grid.low[i] = k == 0 ? c : std::min(grid.low[i], c);
                    grid.high[i] = k == 0 ? c : std::max(grid.high[i], c);
                }
            }
        }
        // Cells about as wide as an edge, but never many more cells than triangles.
        const Vec extent = high - low;
        cell = std::max(edges / (3.0 * static_cast<double>(triangles.size())), 1e-9 * (Length(extent) + 1e-30));
        const double most = 8.0 * static_cast<double>(triangles.size()) + 64;
        while ((extent.x / cell + 1) * (extent.y / cell + 1) * (extent.z / cell + 1) > most)
            cell *= 1.25;
        dims = {static_cast<long>(extent.x / cell) + 1, static_cast<long>(extent.y / cell) + 1,
                static_cast<long>(extent.z / cell) + 1};
        Bin();
    }

    // The distance from p to the nearest triangle when it is larger than
    // bound; otherwise some distance no larger than bound (p cannot move the
    // largest distance past bound, so its search stops at the first triangle
    // within it). The cells around p's are searched ring by ring, until every
    // cell not yet searched lies farther than the nearest triangle found;
    // cells and triangles whose boxes lie farther are passed over. hint is a
    // triangle to try first (a neighbouring point's nearest, mostly near p
    // too), and is set to p's nearest found.
    double NearestBeyond(const Vec& p, double bound, std::uint32_t& hint) const {
        double best = INFINITY;
        if (hint < triangles.size()) {
            best = Distance(p, triangles[hint]);
            if (best <= bound)
                return best;
        }
        const std::array<long, 3> c = Cell(p);
        const double inside[3] = {p.x - low.x - c[0] * cell, p.y - low.y - c[1] * cell, p.z - low.z - c[2] * cell};
        double margin = cell;
        for (double d : inside)
            margin = std::min({margin, std::max(d, 0.0), std::max(cell - d, 0.0)});
        const long rings = std::max({dims[0], dims[1], dims[2]});
        for (long r = 0; r <= rings; ++r) {
            const bool within = VisitRing(c, r, p, best, [&](std::uint32_t t) {
                const GridTriangle& triangle = triangles[t];
                if (LowerBound(p, triangle.low, triangle.high) >= best)
                    return false;
                const double d = Distance(p, triangle);
                if (d < best) {
                    best = d;
                    hint = t;
                }
                return best <= bound;
            });
            if (within || best <= static_cast<double>(r) * cell + margin)
                break;
        }
        return best;
    }

private:
    static Vec At(const std::vector<float>& positions, std::uint32_t v) {
        const std::size_t at = 3 * std::size_t{v};
        return {positions[at], positions[at + 1], positions[at + 2]};
    }

    static double Distance(const Vec& p, const GridTriangle& t) {
        const auto corner = [&t](int k) -> Vec { return {t.corners[k][0], t.corners[k][1], t.corners[k][2]}; };
        return DistanceToTriangle(p, corner(0), corner(1), corner(2));
    }

    // The cell of p, clamped into the grid.
    std::array<long, 3> Cell(const Vec& p) const {
        const double at[3] = {(p.x - low.x) / cell, (p.y - low.y) / cell, (p.z - low.z) / cell};
        std::array<long, 3> c{};
        for (int i = 0; i < 3; ++i)
            c[i] = std::min(std::max(static_cast<long>(std::floor(at[i])), 0L), dims[i] - 1);
        return c;
    }

    std::size_t Index(long x, long y, long z) const {
        return static_cast<std::size_t>((z * dims[1] + y) * dims[0] + x);
    }

    // Counts each cell's triangles, then places them (a counting sort).
    void Bin() {
        start.assign(static_cast<std::size_t>(dims[0] * dims[1] * dims[2]) + 1, 0);
        for (int pass = 0; pass < 2; ++pass) {
            std::vector<std::size_t> next(start.begin(), start.end() - 1);
            for (std::uint32_t t = 0; t < triangles.size(); ++t) {
                const GridTriangle& triangle = triangles[t];
                const std::array<long, 3> lo = Cell({triangle.low[0], triangle.low[1], triangle.low[2]});
                const std::array<long, 3> hi = Cell({triangle.high[0], triangle.high[1], triangle.high[2]});
                for (long z = lo[2]; z <= hi[2]; ++z)
                    for (long y = lo[1]; y <= hi[1]; ++y)
                        for (long x = lo[0]; x <= hi[0]; ++x) {
                            if (pass == 0)
                                ++start[Index(x, y, z) + 1];
                            else
                                binned[next[Index(x, y, z)]++] = t;
                        }
            }
            if (pass == 0) {
                for (std::size_t i = 1; i < start.size(); ++i)
                    start[i] += start[i - 1];
                binned.resize(start.back());
            }
        }
    }

    // Visits the triangles of the cells at Chebyshev distance r from c (a
    // triangle in several cells is visited once per cell), passing over the
    // cells that lie no nearer to p than best; stops, and answers true, as
    // soon as visit does.
    template <class F>
    bool VisitRing(const std::array<long, 3>& c, long r, const Vec& p, const double& best, F&& visit) const {
        const long z0 = std::max(c[2] - r, 0L), z1 = std::min(c[2] + r, dims[2] - 1);
        const long y0 = std::max(c[1] - r, 0L), y1 = std::min(c[1] + r, dims[1] - 1);
        const long x0 = std::max(c[0] - r, 0L), x1 = std::min(c[0] + r, dims[0] - 1);
        auto visitCell = [&](long x, long y, long z) {
            const std::size_t i = Index(x, y, z);
            if (start[i] == start[i + 1])
                return false;
            // A corner near a cell's side may be binned on either side of it:
            // the cell's box is widened by a millionth of its width.
            const double slack = 1e-6 * cell;
            const double cellLow[3] = {low.x + x * cell - slack, low.y + y * cell - slack, low.z + z * cell - slack};
            const double cellHigh[3] = {low.x + (x + 1) * cell + slack, low.y + (y + 1) * cell + slack,
                                        low.z + (z + 1) * cell + slack};
            if (LowerBound(p, cellLow, cellHigh) >= best)
                return false;
            for (std::size_t k = start[i]; k < start[i + 1]; ++k)
                if (visit(binned[k]))
                    return true;
            return false;
        };
        for (long z = z0; z <= z1; ++z)
            for (long y = y0; y <= y1; ++y) {
                if (std::labs(z - c[2]) == r || std::labs(y - c[1]) == r) {
                    for (long x = x0; x <= x1; ++x)
                        if (visitCell(x, y, z))
                            return true;
                    continue;
                }
                // Inside the shell's z and y faces only its two x faces are on it.
                if (c[0] - r >= 0 && visitCell(c[0] - r, y, z))
                    return true;
                if (c[0] + r < dims[0] && visitCell(c[0] + r, y, z))
                    return true;
            }
        return false;
    }

    std::vector<GridTriangle> triangles;
    Vec low{}, high{};
    double cell = 1;
    std::array<long, 3> dims{};
    std::vector<std::size_t> start;    // per cell, its first entry in binned; one more at the end
    std::vector<std::uint32_t> binned; // triangle indices, cell by cell
};

// The largest distance of the points first to last from the triangles.
// Each point only has to beat the largest so far; a point's nearest triangle
// is tried first for the next, which mostly lies beside it.
double LargestOfRange(const TriangleGrid& grid, const std::vector<float>& positions, const std::uint32_t* first,
                      const std::uint32_t* last) {
    double largest = 0;
    std::uint32_t hint = ~0u;
    for (const std::uint32_t* v = first; v != last; ++v) {
        const std::size_t at = 3 * std::size_t{*v};
        const Vec p = {positions[at], positions[at + 1], positions[at + 2]};
        largest = std::max(largest, grid.NearestBeyond(p, largest, hint));
    }
    return largest;
}

} // namespace

double LargestDistance(const std::vector<float>& positions, const std::vector<std::uint32_t>& points,
                       const std::vector<std::array<std::uint32_t, 3>>& triangles, unsigned workers) {
    if (points.empty() || triangles.empty())
        return 0;
    const TriangleGrid grid(positions, triangles);
    // Too few points are not worth a thread; the ranges are contiguous, so
    // that neighbouring points stay together.
    const std::size_t kLeastPerWorker = 16384;
    const std::size_t count = WorkersFor(workers > 0 ? points.size() : points.size() / kLeastPerWorker, workers);
    const std::uint32_t* first = points.data();
    if (count == 1)
        return LargestOfRange(grid, positions, first, first + points.size());
    // The largest of every range's largest: the same number however the
    // points are split, since each range's is a distance exactly as
    // computed for one of its points.
    std::vector<double> largest(count, 0.0);
    std::vector<std::thread> threads;
    threads.reserve(count - 1);
    auto range = [&](std::size_t i) {
        largest[i] =
            LargestOfRange(grid, positions, first + points.size() * i / count, first + points.size() * (i + 1) / count);
    };
    for (std::size_t i = 1; i < count; ++i)
        threads.emplace_back(range, i);
    range(0);
    for (std::thread& thread : threads)
        thread.join();
    return *std::max_element(largest.begin(), largest.end());
}
