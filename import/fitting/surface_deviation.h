// How far a simplified mesh's surface moved: the largest distance from the
// source's vertices to the triangles kept. meshoptimizer 0.18 reports its
// error as a weighted quadric value, not a distance, so the converter
// measures the distance itself.
//
// The triangles are binned in a uniform grid about as fine as their edges;
// each point searches the cells around it ring by ring until no unsearched
// cell can hold a nearer triangle. Only the largest distance is wanted, so a
// point's search ends at the first triangle no farther than the largest
// found so far, and cells and triangles whose bounding boxes lie farther
// than the nearest found are passed over: the answer is the one every point
// searched to its nearest would give, bit for bit.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

// The largest distance from the points to the nearest of the triangles, in
// the positions' units. positions holds x, y, z per vertex; points and the
// triangles' corners index it. 0 without points or without triangles. The
// points are split into workers ranges searched on threads of their own (0:
// one per usable processor, up to 8, when there are enough points to be
// worth it); the answer is the same however they are split.
double LargestDistance(const std::vector<float>& positions, const std::vector<std::uint32_t>& points,
                       const std::vector<std::array<std::uint32_t, 3>>& triangles, unsigned workers = 0);
