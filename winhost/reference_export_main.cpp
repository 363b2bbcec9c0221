// ms3dexport_reference: the Linux side of the Windows check. Exports one of
// the shared scenes exactly as the command-line program exports its demo
// scene (same arguments, same dialog clicks, same box lines on standard
// error), so that the plug-in's files and boxes under Wine can be compared
// with it for every scene.
// Usage: ms3dexport_reference SCENE [ms3dexport's switches] OUTPUT.ms3d
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "memhost/memory_scene.h"
#include "tools/arguments.h"
#include "tools/dialog_clicks.h"
#include "tools/plugin_export.h"
#include "winhost/scene_catalog.h"

namespace {
int Usage(const std::string& message) {
    std::cerr << "ms3dexport_reference: " << message << "\nUsage: ms3dexport_reference SCENE [SWITCHES] OUTPUT.ms3d"
              << " (scenes: " << SceneNames() << ")\n";
    return 2;
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return Usage("no scene named");
    MemScene scene;
    if (!BuildNamedScene(argv[1], scene))
        return Usage(std::string("unknown scene '") + argv[1] + "'");

    const Arguments parsed = ParseArguments(std::vector<std::string>(argv + 2, argv + argc));
    if (parsed.request != Arguments::Request::Export)
        return Usage(parsed.error.empty() ? "switches only, no --help or --version" : parsed.error);
    std::string error;
    std::vector<DialogAction> clicks = ClicksForOptions(parsed.options, parsed.all, &error);
    if (!error.empty())
        return Usage(error);

    return RunPluginExport(scene, parsed.outputPath, std::move(clicks), std::cerr, std::cout) == 1 ? 0 : 1;
}
