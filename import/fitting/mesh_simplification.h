// Simplification to fit: when the meshes the exporter will write hold more
// triangles or vertices than the file does (or a smaller budget asks), they
// are simplified with meshoptimizer's edge collapses until they fit, instead
// of the exporter leaving whole objects out.
//
// - One shared error target: every mesh is placed in the source's world
//   (import/fitting/simplifier_input.h) and simplified in a run of its own,
//   on worker threads. A first run at the same share of every mesh
//   measures how much surface each share gives up; the meshes' shares of
//   the target then follow that detail, and an error bound holds a mesh
//   with little detail to about the error the others reach, so every mesh
//   loses triangles as far as its share of the model's detail allows.
//   The target triangle count is searched for so that every use of a mesh
//   and every welded vertex is counted as the exporter counts them
//   (import/fitting/mesh_budget.h).
// - The budget is a hard limit, reached in steps that each give up more
//   than the one before, each taken only when the one before cannot reach
//   it: first the simplifier only removes vertices, the ones kept keeping
//   the source's position, normal, texture coordinates and skin weights, and
//   UV seams and hard edges (vertices at one place with different texture
//   coordinates or normals) lose vertices only along themselves; then, in
//   the meshes that kept more than a few triangles that way, edges collapse
//   across seams and hard edges too (a corner takes the texture
//   coordinates and normal of the source vertex there nearest to its
//   triangle's others, so texture coordinates may stretch); then
//   meshoptimizer's clustering takes each mesh down to its share.
// - The budget is used: the shared target is searched until the larger of
//   the two counts fills at least 99.5 % of the budget (or no run comes closer).
// - No mesh is dropped: one a shared run would take away whole keeps a few
//   triangles of its own run, or all of them, and every mesh at least one.
//   Only a budget with no room for one triangle of every use of every mesh
//   leaves out the last meshes.
#pragma once

#include <cstddef>
#include <string>

#include "import/imported_scene.h"
#include "import/fitting/mesh_budget.h"

struct SimplificationOutcome {
    std::size_t budget = 0;        // the most triangles, and vertices, the meshes may hold in all
    MeshTally before;              // as the exporter counts them
    MeshTally after;               // after simplification; before when nothing changed
    bool pastBudget = false;       // before holds more than the budget
    bool simplified = false;       // the meshes were simplified
    bool acrossSeams = false;      // edges collapsed across UV seams and hard edges
    bool clustered = false;        // meshoptimizer's clustering took meshes further
    std::size_t meshesLeftOut = 0; // the budget had no room for one triangle each
    // The farthest a removed vertex lies from its mesh's simplified surface
    // (import/fitting/surface_deviation.h), as a fraction of the model's
    // bounding-box diagonal (every mesh placed by its first node).
    double largestDeviation = 0;

    bool Fits() const { return after.vertices <= budget && after.triangles <= budget; }
};

// Counts scene's meshes against budget (at most the file's limits) and,
// when they hold more and simplify is true, simplifies them in place. The
// meshes' vertices are then a subset of the source's, in the source's
// order, with their weights. The meshes are simplified and measured on
// workers threads (0: one per usable processor, up to eight), each mesh in
// one; the outcome and the meshes are the same for any number.
SimplificationOutcome SimplifyToFit(ImportedScene& scene, std::size_t budget, bool simplify, unsigned workers = 0);

// The warning line on a simplification, or "" when nothing was simplified.
std::string SimplificationWarning(const SimplificationOutcome& outcome);

// How the budget is named to the user: "the file's 65534" or "the budget of N".
std::string BudgetName(std::size_t budget);
