// The options dialog's control ids that a user clicks, in order, to leave it
// with a set of options. Standard library and the dialog's ids only, so that
// the command-line program and the Windows host program (winhost/, built
// with MinGW) click the dialog alike.
#pragma once

#include <vector>

#include "model/export_options.h"

// Control ids in click order: a box that enables another before it
// (GeometricObjects before Materials, Bones before Animation and Vertex
// weights), since a click on a disabled box does nothing; then the
// refinements; then "All" (with all; it ticks the other four itself, and
// Bones is clicked first only to tick Vertex weights) or "Export". Expects
// the options reachable: no animation or weights without bones, no materials
// without geometry.
std::vector<int> OptionClicks(const ExportOptions& wanted, bool all);
