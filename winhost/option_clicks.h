// The clicks in the options dialog that give a set of options, as the Linux
// program's switches ask for them.
#pragma once

#include <vector>

#include "model/export_options.h"

// Control ids in click order: a box that enables another before it
// (GeometricObjects before Materials, Bones before Animation), then the
// refinements, then "All" (with all; it ticks the other four itself) or
// "Export". The options are expected reachable (the Linux program's argument
// check has passed).
std::vector<int> OptionClicks(const ExportOptions& wanted, bool all);
