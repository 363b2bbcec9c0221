#include "tools/export_command.h"

#include <cstdint>

#include "memhost/memory_scene.h"
#include "plugin/dll_main.h"
#include "plugin/ms3d_exporter.h"
#include "tools/arguments.h"
#include "tools/box_printer.h"
#include "tools/demo_scene.h"
#include "tools/dialog_clicks.h"

namespace {

// The program has no library of its own to load: it plays the loader and
// hands the plug-in's entry routine a module handle of its choosing, under
// which the plug-in registers its dialog and strings.
HINSTANCE ProgramModule() { return reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x4d533344)); }

int BadArguments(std::ostream& err, const std::string& message) {
    err << "ms3dexport: " << message << "\nTry 'ms3dexport --help'.\n";
    return kExitBadArguments;
}

} // namespace

int RunExportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const Arguments parsed = ParseArguments(args);
    switch (parsed.request) {
    case Arguments::Request::Help:
        out << UsageText();
        return kExitWritten;
    case Arguments::Request::Version:
        out << "ms3dexport " << MS3DEXPORT_VERSION << '\n';
        return kExitWritten;
    case Arguments::Request::Invalid:
        return BadArguments(err, parsed.error);
    case Arguments::Request::Export:
        break;
    }

    std::string error;
    std::vector<DialogAction> clicks = ClicksForOptions(parsed.options, parsed.all, &error);
    if (!error.empty())
        return BadArguments(err, error);

    MemScene scene;
    BuildDemoScene(scene);
    DllMain(ProgramModule(), DLL_PROCESS_ATTACH, nullptr);
    SetDialogActions(std::move(clicks));
    BoxPrinter printer(err, out);
    CMs3dExporter exporter;
    const int result = exporter.DoExport(parsed.outputPath.c_str(), scene.GetExpInterface(), &scene);
    return result == 1 ? kExitWritten : kExitNotWritten;
}
