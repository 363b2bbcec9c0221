// Simplification to fit: when the meshes the exporter will write hold more
// triangles or vertices than the file does (or a smaller budget asks), they
// are simplified with meshoptimizer's edge collapses until they fit, instead
// of the exporter leaving whole objects out.
//
// - One shared error target: every mesh goes into one simplifier run in the
//   source's world (import/fitting/simplifier_input.h), which collapses the edges
//   that move the surface least first, whichever mesh they are in; so every
//   mesh loses triangles as far as its share of the model's detail allows.
//   The target triangle count is searched for so that every use of a mesh
//   and every welded vertex is counted as the exporter counts them
//   (import/fitting/mesh_budget.h).
// - No mesh is dropped: one the shared run would take away whole keeps a
//   few triangles of its own run, or all of them.
// - The simplifier only removes vertices: the ones kept keep the source's
//   position, normal, texture coordinates and skin weights. UV seams and hard
//   edges (vertices at one place with different texture coordinates or
//   normals) may lose vertices only along themselves, so texture coordinates
//   never stretch across them.
// - Meshes that cannot shrink further keep their triangles; when the budget
//   still cannot be reached, the exporter's own rule leaves out the objects
//   past the file's limits.
#pragma once

#include <cstddef>
#include <string>

#include "import/imported_scene.h"
#include "import/fitting/mesh_budget.h"

struct SimplificationOutcome {
    std::size_t budget = 0; // the most triangles, and vertices, the meshes may hold in all
    MeshTally before;       // as the exporter counts them
    MeshTally after;        // after simplification; before when nothing changed
    bool pastBudget = false; // before holds more than the budget
    bool simplified = false; // the meshes were simplified
    // The farthest a removed vertex lies from its mesh's simplified surface
    // (import/fitting/surface_deviation.h), as a fraction of the model's
    // bounding-box diagonal (every mesh placed by its first node).
    double largestDeviation = 0;

    bool Fits() const { return after.vertices <= budget && after.triangles <= budget; }
};

// Counts scene's meshes against budget (at most the file's limits) and,
// when they hold more and simplify is true, simplifies them in place. The
// meshes' vertices are then a subset of the source's, in the source's
// order, with their weights.
SimplificationOutcome SimplifyToFit(ImportedScene& scene, std::size_t budget, bool simplify);

// The warning line on a simplification, or "" when nothing was simplified.
std::string SimplificationWarning(const SimplificationOutcome& outcome);

// How the budget is named to the user: "the file's 65534" or "the budget of N".
std::string BudgetName(std::size_t budget);
