// Turns the command-line program's option switches into the clicks a user
// would make in the options dialog, so that the program exports through the
// same dialog procedure as the plug-in.
#pragma once

#include <string>
#include <vector>

#include "host/win32_standin.h"
#include "model/export_options.h"

// The clicks that leave the dialog with the wanted options, ending with
// "Export"; with `all`, the clicks on "Selected bones only" and "No smoothing"
// that were asked for, then "All" (which sets the other four itself).
// An option whose box would stay disabled (animation without bones, materials
// without geometry) gives no clicks and a message in *error (when error is
// not null) naming the missing switch; on success *error is cleared.
std::vector<DialogAction> ClicksForOptions(const ExportOptions& wanted, bool all, std::string* error);
