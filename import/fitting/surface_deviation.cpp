#include "import/fitting/surface_deviation.h"

#include <algorithm>
#include <cmath>
#include <utility>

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

// The triangles binned by the cells their bounding boxes touch, cells in
// one array (x fastest), each cell's triangles one run of another.
class TriangleGrid {
public:
    TriangleGrid(const std::vector<float>& positions, const std::vector<std::array<std::uint32_t, 3>>& triangles)
        : positions(positions), triangles(triangles) {
        double edges = 0;
        low = high = At(triangles.front()[0]);
        for (const auto& t : triangles) {
            for (int k = 0; k < 3; ++k) {
                const Vec p = At(t[k]);
                edges += Length(p - At(t[(k + 1) % 3]));
                low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
                high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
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

    // The distance from p to the nearest triangle: the cells around p's ring
    // by ring, until every cell not yet searched lies farther than the
    // nearest triangle found.
    double Nearest(const Vec& p) const {
        const std::array<long, 3> c = Cell(p);
        const double inside[3] = {p.x - low.x - c[0] * cell, p.y - low.y - c[1] * cell, p.z - low.z - c[2] * cell};
        double margin = cell;
        for (double d : inside)
            margin = std::min({margin, std::max(d, 0.0), std::max(cell - d, 0.0)});
        const long rings = std::max({dims[0], dims[1], dims[2]});
        double best = INFINITY;
        for (long r = 0; r <= rings; ++r) {
            VisitRing(c, r, [&](std::uint32_t t) {
                const auto& tri = triangles[t];
                best = std::min(best, DistanceToTriangle(p, At(tri[0]), At(tri[1]), At(tri[2])));
            });
            if (best <= static_cast<double>(r) * cell + margin)
                break;
        }
        return best;
    }

private:
    Vec At(std::uint32_t v) const { return {positions[3 * v], positions[3 * v + 1], positions[3 * v + 2]}; }

    // The cell of p, clamped into the grid.
    std::array<long, 3> Cell(const Vec& p) const {
        const double at[3] = {(p.x - low.x) / cell, (p.y - low.y) / cell, (p.z - low.z) / cell};
        std::array<long, 3> c{};
        for (int i = 0; i < 3; ++i)
            c[i] = std::min(std::max(static_cast<long>(std::floor(at[i])), 0L), dims[i] - 1);
        return c;
    }

    std::size_t Index(long x, long y, long z) const { return static_cast<std::size_t>((z * dims[1] + y) * dims[0] + x); }

    // Counts each cell's triangles, then places them (a counting sort).
    void Bin() {
        start.assign(static_cast<std::size_t>(dims[0] * dims[1] * dims[2]) + 1, 0);
        for (int pass = 0; pass < 2; ++pass) {
            std::vector<std::size_t> next(start.begin(), start.end() - 1);
            for (std::uint32_t t = 0; t < triangles.size(); ++t) {
                std::array<long, 3> lo = Cell(At(triangles[t][0])), hi = lo;
                for (int k = 1; k < 3; ++k) {
                    const std::array<long, 3> c = Cell(At(triangles[t][k]));
                    for (int i = 0; i < 3; ++i) {
                        lo[i] = std::min(lo[i], c[i]);
                        hi[i] = std::max(hi[i], c[i]);
                    }
                }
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

    // The triangles of the cells at Chebyshev distance r from c (a triangle
    // in several cells is visited once per cell).
    template <class F> void VisitRing(const std::array<long, 3>& c, long r, F&& visit) const {
        const long z0 = std::max(c[2] - r, 0L), z1 = std::min(c[2] + r, dims[2] - 1);
        const long y0 = std::max(c[1] - r, 0L), y1 = std::min(c[1] + r, dims[1] - 1);
        const long x0 = std::max(c[0] - r, 0L), x1 = std::min(c[0] + r, dims[0] - 1);
        auto visitCell = [&](long x, long y, long z) {
            const std::size_t i = Index(x, y, z);
            for (std::size_t k = start[i]; k < start[i + 1]; ++k)
                visit(binned[k]);
        };
        for (long z = z0; z <= z1; ++z)
            for (long y = y0; y <= y1; ++y) {
                if (std::labs(z - c[2]) == r || std::labs(y - c[1]) == r) {
                    for (long x = x0; x <= x1; ++x)
                        visitCell(x, y, z);
                    continue;
                }
                // Inside the shell's z and y faces only its two x faces are on it.
                if (c[0] - r >= 0)
                    visitCell(c[0] - r, y, z);
                if (c[0] + r < dims[0])
                    visitCell(c[0] + r, y, z);
            }
    }

    const std::vector<float>& positions;
    const std::vector<std::array<std::uint32_t, 3>>& triangles;
    Vec low{}, high{};
    double cell = 1;
    std::array<long, 3> dims{};
    std::vector<std::size_t> start;      // per cell, its first entry in binned; one more at the end
    std::vector<std::uint32_t> binned;   // triangle indices, cell by cell
};

} // namespace

double LargestDistance(const std::vector<float>& positions, const std::vector<std::uint32_t>& points,
                       const std::vector<std::array<std::uint32_t, 3>>& triangles) {
    if (points.empty() || triangles.empty())
        return 0;
    const TriangleGrid grid(positions, triangles);
    double largest = 0;
    for (std::uint32_t v : points)
        largest = std::max(largest, grid.Nearest({positions[3 * v], positions[3 * v + 1], positions[3 * v + 2]}));
    return largest;
}
