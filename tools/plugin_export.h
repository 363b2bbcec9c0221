// The plug-in's export as the host runs it, for the programs that play the
// host on Linux (the command-line program and the Windows check's reference
// program): the library's entry routine, then DoExport on an in-memory
// scene with the options dialog's clicks scripted and every message box
// printed.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "host/win32_standin.h"
#include "memhost/memory_scene.h"
#include "tools/box_printer.h"

// Calls DllMain with the program's module handle, queues clicks for the
// options dialog and exports scene to outputPath through
// CMs3dExporter::DoExport. Each box is shown as one line on boxes, and the
// closing summary also as it is on summary (tools/box_printer.h). Returns
// DoExport's result: 1 when the file was written. lines: which boxes are
// shown, and how (tools/box_printer.h).
int RunPluginExport(MemScene& scene, const std::string& outputPath, std::vector<DialogAction> clicks,
                    std::ostream& boxes, std::ostream& summary, BoxLines lines = BoxLines::All);
