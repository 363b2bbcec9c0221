// Places found again by nearness: points added one after another into a
// grid of cubic cells twice a reach wide, so that two places closer than the
// reach (by Distance, import/posing/source_transform.h, whatever its rounding) lie
// in the same or neighbouring cells. The skeleton plan's merge and carrier
// tests then look at a few points instead of all of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "import/posing/source_transform.h"

class PointGrid {
public:
    // reach: the distance below which callers look for points; above 0.
    explicit PointGrid(double reach);

    // Adds place as the next point, numbered from 0.
    void Add(const Vec3d& place);
    std::size_t Size() const { return points.size(); }
    const Vec3d& operator[](std::size_t i) const { return points[i]; }

    // Calls visit(i) with the number of every point that may lie closer
    // than the reach to place, in no particular order: those of its cell and
    // the 26 around it, and those without a cell (not finite, or too far
    // out); every point when place has no cell. A point left out is at the
    // reach or farther.
    template <class Visit>
    void ForEachNear(const Vec3d& place, Visit visit) const {
        Cell cell{};
        if (!CellOf(place, &cell)) {
            for (std::size_t i = 0; i < points.size(); ++i)
                visit(i);
            return;
        }
        for (std::size_t i : withoutCell)
            visit(i);
        for (std::int64_t dx = -1; dx <= 1; ++dx)
            for (std::int64_t dy = -1; dy <= 1; ++dy)
                for (std::int64_t dz = -1; dz <= 1; ++dz) {
                    const auto found = byCell.find(Cell{cell.x + dx, cell.y + dy, cell.z + dz});
                    if (found != byCell.end())
                        for (std::size_t i : found->second)
                            visit(i);
                }
    }

private:
    struct Cell {
        std::int64_t x, y, z;
        bool operator==(const Cell& other) const { return x == other.x && y == other.y && z == other.z; }
    };
    struct CellHash {
        std::size_t operator()(const Cell& c) const;
    };
    bool CellOf(const Vec3d& place, Cell* cell) const;

    double cellSize;
    std::unordered_map<Cell, std::vector<std::size_t>, CellHash> byCell;
    std::vector<std::size_t> withoutCell;
    std::vector<Vec3d> points; // in the order added
};
