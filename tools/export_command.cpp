#include "tools/export_command.h"

#include <utility>

#include "import/host_scene.h"
#include "import/isolated_reading.h"
#include "import/texture_placement.h"
#include "memhost/memory_scene.h"
#include "scenes/demo_scene.h"
#include "tools/arguments.h"
#include "tools/clip_choice.h"
#include "tools/dialog_clicks.h"
#include "tools/plugin_export.h"
#include "tools/scene_info.h"

namespace {

int BadArguments(std::ostream& err, const std::string& message) {
    err << "ms3dexport: " << message << "\nTry 'ms3dexport --help'.\n";
    return kExitBadArguments;
}

int CannotRead(std::ostream& err, const std::string& input, const std::string& reason) {
    err << "ms3dexport: cannot read '" << input << "': " << reason << '\n';
    return kExitNotWritten;
}

void Warn(std::ostream& err, const std::vector<std::string>& warnings) {
    for (const std::string& warning : warnings)
        err << "ms3dexport: warning: " << warning << '\n';
}

// A scene file read into the in-memory host, or the reason it could not be.
struct ConvertedInput {
    ImportedScene source;
    SkeletonPlan skeleton;
    HostSceneSummary summary;
    std::string error;     // empty on success
    std::string badClip;   // --clip names no clip: what to say (exit 2)
};

// Reads input in a child process (assimp may crash on a malformed file) and
// fills scene from what it sent, with the clips --clip chooses, printing
// what the reader left out. A file with no mesh and no bone is a failure
// too: there would be nothing to write.
ConvertedInput ConvertInput(const Arguments& parsed, MemScene& scene, std::ostream& err) {
    ConvertedInput converted;
    if (!ReadSceneIsolated(parsed.inputPath, converted.source, &converted.error))
        return converted;
    std::vector<int> clips;
    if (!ChooseClips(parsed.clip, converted.source.clips, &clips, &converted.badClip))
        return converted;
    converted.skeleton = PlanSkeleton(converted.source, clips, parsed.framesPerSecond);
    converted.summary = BuildHostScene(converted.source, scene, &converted.skeleton, parsed.framesPerSecond);
    for (const std::string& note : SkeletonNotes(converted.skeleton, converted.source))
        converted.summary.warnings.push_back(note);
    Warn(err, converted.source.warnings);
    Warn(err, converted.summary.warnings);
    if (!converted.summary.HasContent())
        converted.error = "nothing to convert: no mesh with triangles and no bone";
    return converted;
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
    case Arguments::Request::Info:
        break;
    }

    MemScene scene;
    if (parsed.request == Arguments::Request::Info) {
        const ConvertedInput input = ConvertInput(parsed, scene, err);
        if (!input.badClip.empty())
            return BadArguments(err, input.badClip);
        if (!input.error.empty())
            return CannotRead(err, parsed.inputPath, input.error);
        out << SceneInfoText(input.source, input.summary);
        return kExitWritten;
    }

    std::string error;
    std::vector<DialogAction> clicks = ClicksForOptions(parsed.options, parsed.all, &error);
    if (!error.empty())
        return BadArguments(err, error);

    ConvertedInput input;
    if (parsed.inputPath.empty()) {
        BuildDemoScene(scene);
    } else {
        input = ConvertInput(parsed, scene, err);
        if (!input.badClip.empty())
            return BadArguments(err, input.badClip);
        if (!input.error.empty())
            return CannotRead(err, parsed.inputPath, input.error);
        if (parsed.clip == "all")
            PrintClipFrames(input.skeleton, input.source, out);
    }
    if (RunPluginExport(scene, parsed.outputPath, std::move(clicks), err, out) != 1)
        return kExitNotWritten;
    // Only what the file names: with materials exported.
    if (!parsed.inputPath.empty() && (parsed.all || parsed.options.exportMaterials))
        Warn(err, PlaceTextures(input.source, input.summary.materials, parsed.inputPath, parsed.outputPath));
    return kExitWritten;
}
