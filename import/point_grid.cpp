/*
 * Finds which stored points may lie near a place without comparing it to each one, by filing
 * points under cubic cells. Add records a point's index under its cell, or in withoutCell when
 * CellOf finds none; Near gathers the indices from the 27 cells around a place, plus withoutCell.
 * Near measures no distance, so its result can hold points beyond the reach.
 */
#include "import/point_grid.h"

#include <cmath>
#include <functional>

namespace {

// Cell numbers stay far inside 64 bits, and a cell far wider than a double's
// spacing there; farther places have no cell.
const double kLargestCell = 1e15;

} // namespace

// With reach 0.5 cells are 1 wide: 2.3 falls in cell 2, and whatever lies within 0.5 of it in
// cells 1 to 3.
PointGrid::PointGrid(double reach) : cellSize(2 * reach) {}

std::size_t PointGrid::CellHash::operator()(const Cell& c) const {
    std::size_t h = std::hash<std::int64_t>()(c.x);
    h = h * 1000003u ^ std::hash<std::int64_t>()(c.y);
    return h * 1000003u ^ std::hash<std::int64_t>()(c.z);
}

bool PointGrid::CellOf(const Vec3d& place, Cell* cell) const {
    std::int64_t numbers[3];
    for (int axis = 0; axis < 3; ++axis) {
        const double n = std::floor(place[static_cast<std::size_t>(axis)] / cellSize);
        // Negated so that a NaN also counts as having no cell.
        if (!(std::fabs(n) < kLargestCell))
            return false;
        numbers[axis] = static_cast<std::int64_t>(n);
    }
    *cell = Cell{numbers[0], numbers[1], numbers[2]};
    return true;
}

void PointGrid::Add(const Vec3d& place) {
    Cell cell{};
    if (CellOf(place, &cell))
        byCell[cell].push_back(points.size());
    else
        withoutCell.push_back(points.size());
    points.push_back(place);
}

std::vector<std::size_t> PointGrid::Near(const Vec3d& place) const {
    Cell cell{};
    if (!CellOf(place, &cell)) {
        std::vector<std::size_t> all(points.size());
        for (std::size_t i = 0; i < all.size(); ++i)
            all[i] = i;
        return all;
    }
    std::vector<std::size_t> near = withoutCell;
    for (std::int64_t dx = -1; dx <= 1; ++dx)
        for (std::int64_t dy = -1; dy <= 1; ++dy)
            for (std::int64_t dz = -1; dz <= 1; ++dz) {
                const auto found = byCell.find(Cell{cell.x + dx, cell.y + dy, cell.z + dz});
                if (found != byCell.end())
                    near.insert(near.end(), found->second.begin(), found->second.end());
            }
    return near;
}
