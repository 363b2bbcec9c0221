#include "tools/plugin_export.h"

#include <cstdint>
#include <utility>

#include "plugin/dll_main.h"
#include "plugin/ms3d_exporter.h"
#include "tools/box_printer.h"

namespace {

// A program has no library of its own to load: it plays the loader and
// hands the plug-in's entry routine a module handle of its choosing, under
// which the plug-in registers its dialog and strings.
HINSTANCE ProgramModule() { return reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x4d533344)); }

} // namespace

int RunPluginExport(MemScene& scene, const std::string& outputPath, std::vector<DialogAction> clicks,
                    std::ostream& boxes, std::ostream& summary, BoxLines lines) {
    DllMain(ProgramModule(), DLL_PROCESS_ATTACH, nullptr);
    SetDialogActions(std::move(clicks));
    BoxPrinter printer(boxes, summary, lines);
    CMs3dExporter exporter;
    return exporter.DoExport(outputPath.c_str(), scene.GetExpInterface(), &scene);
}
