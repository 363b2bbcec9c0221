// How far a simplified mesh's surface moved: the largest distance from the
// source's vertices to the triangles kept. meshoptimizer 0.18 reports its
// error as a weighted quadric value, not a distance, so the converter
// measures the distance itself.
//
// The triangles are binned in a uniform grid about as fine as their edges;
// each point searches the cells around it ring by ring until no unsearched
// cell can hold a nearer triangle.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

// The largest distance from the points to the nearest of the triangles, in
// the positions' units. positions holds x, y, z per vertex; points and the
// triangles' corners index it. 0 without points or without triangles.
double LargestDistance(const std::vector<float>& positions, const std::vector<std::uint32_t>& points,
                       const std::vector<std::array<std::uint32_t, 3>>& triangles);
