#include "import/skeleton/point_grid.h"

#include <cmath>
#include <functional>

namespace {

// Cell numbers stay far inside 64 bits, and a cell far wider than a double's
// spacing there; farther places have no cell.
const double kLargestCell = 1e15;

} // namespace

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
