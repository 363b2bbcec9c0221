// Vertex weights: each vertex's up to four strongest joints as the file's
// extension records, weights in parts of 255.
#pragma once

#include <cstddef>
#include <vector>

#include "model/export_model.h"
#include "skeleton/joint_lookup.h"

// One influence on a vertex: its joint's index in file order (-1 for none)
// and its weight as the binding read it (not normalised; maybe not even a
// positive number).
struct JointWeight {
    int joint;
    float weight;
};

// The extension record of a vertex whose influences (at most four are
// looked at) are given strongest first: influences[0] is the joint of the
// vertex record's own boneId (-1 when the vertex is unbound). Influences on
// no joint or on joints past the ones a vertex can name, and weights that
// are not positive numbers, are left out; influences on one joint are added
// up; the rest are normalised and
// turned into parts of 255 that add up to 255 exactly (largest remainder,
// earlier influences first on ties). An influence whose part comes out 0 is
// left out. A bound vertex with nothing to weigh gets all of 255.
ExportVertexWeights QuantiseWeights(const JointWeight* influences, std::size_t count);

// The records of every vertex of the model, from its boneId and its
// influences; lookup resolves the influences' bone names.
std::vector<ExportVertexWeights> WeighVertices(const ExportModel& model, JointLookup& lookup);
