// Source vertices found by position: the ones a written file's vertex
// stands for, in the tests that compare a file with its source.
#pragma once

#include <array>
#include <cmath>
#include <map>
#include <vector>

#include <Eigen/Core>

#include "support/source_animation.h"

inline Eigen::Vector3d Vec(const aiVector3D& v) { return Eigen::Vector3d(v.x, v.y, v.z); }
inline Eigen::Vector3d Vec(const std::array<float, 3>& v) { return Eigen::Vector3d(v[0], v[1], v[2]); }

// Source vertices by position, to find the ones a file vertex stands for.
class VertexGrid {
public:
    VertexGrid(const std::vector<SourceVertex>& vertices, double cell) : cell(cell) {
        for (std::size_t i = 0; i < vertices.size(); ++i)
            cells[Key(Vec(vertices[i].position))].push_back(i);
    }
    // Indices of the vertices within distance of p.
    std::vector<std::size_t> Near(const std::vector<SourceVertex>& vertices, const Eigen::Vector3d& p,
                                  double distance) const {
        std::vector<std::size_t> found;
        const auto k = Key(p);
        for (long dx = -1; dx <= 1; ++dx)
            for (long dy = -1; dy <= 1; ++dy)
                for (long dz = -1; dz <= 1; ++dz) {
                    auto it = cells.find({k[0] + dx, k[1] + dy, k[2] + dz});
                    if (it == cells.end())
                        continue;
                    for (std::size_t i : it->second)
                        if ((Vec(vertices[i].position) - p).norm() <= distance)
                            found.push_back(i);
                }
        return found;
    }

private:
    std::array<long, 3> Key(const Eigen::Vector3d& p) const {
        return {static_cast<long>(std::floor(p.x() / cell)), static_cast<long>(std::floor(p.y() / cell)),
                static_cast<long>(std::floor(p.z() / cell))};
    }
    double cell;
    std::map<std::array<long, 3>, std::vector<std::size_t>> cells;
};
