#include "tools/export_command.h"

#include <cstddef>
#include <cstdint>
#include <utility>

#include "import/scene_conversion.h"
#include "memhost/memory_scene.h"
#include "model/file_rules.h"
#include "preview/file_preview.h"
#include "scenes/demo_scene.h"
#include "tools/arguments.h"
#include "tools/dialog_clicks.h"
#include "tools/plugin_export.h"
#include "tools/scene_info.h"
#include "tools/visible_text.h"

namespace {

int BadArguments(std::ostream& err, const std::string& message) {
    err << "ms3dexport: " << VisibleText(message) << "\nTry 'ms3dexport --help'.\n";
    return kExitBadArguments;
}

int CannotRead(std::ostream& err, const std::string& input, const std::string& reason) {
    err << "ms3dexport: cannot read '" << VisibleText(input) << "': " << VisibleText(reason) << '\n';
    return kExitNotWritten;
}

void Warn(std::ostream& err, const std::vector<std::string>& warnings) {
    for (const std::string& warning : warnings)
        err << "ms3dexport: warning: " << VisibleText(warning) << '\n';
}

// A converted skin keeps its weights unless --single-weight is given,
// wherever the box can be ticked (Bones or "All"): users expect the model
// to bend as authored. Without a skin, and for the demo, the box stays as
// the switches leave it.
bool WeightsByDefault(const Arguments& parsed) {
    return parsed.weights == Arguments::Weights::Default && !parsed.inputPath.empty() &&
           (parsed.all || parsed.options.exportBones);
}

std::size_t SkinnedVertices(const SceneContents& contents) {
    std::size_t skinned = 0;
    for (std::size_t count : contents.influences)
        skinned += count;
    return skinned;
}

// Converts INPUT into scene, printing what the reader left out. Returns 0
// when there is a scene to export, else the exit status, after saying why.
int Convert(const Arguments& parsed, MemScene& scene, SceneConversion& conversion, std::ostream& err) {
    ReadLimits limits;
    limits.seconds = parsed.readTimeoutSeconds;
    limits.addressSpaceBytes = static_cast<std::uint64_t>(parsed.readMemoryMegabytes) << 20;
    // Only meshes the file will hold are simplified, and --info only counts them.
    const bool geometry = parsed.all || parsed.options.exportGeometry;
    const bool simplify = !parsed.noSimplify && geometry && parsed.request == Arguments::Request::Export;
    conversion = ConvertScene(ConversionChoices{parsed.inputPath, parsed.clip, parsed.framesPerSecond, limits,
                                                parsed.maxTriangles, simplify,
                                                parsed.options.exportVertexWeights || WeightsByDefault(parsed),
                                                parsed.request == Arguments::Request::Info},
                              scene);
    Warn(err, conversion.warnings);
    if (!conversion.badClip.empty())
        return BadArguments(err, conversion.badClip);
    if (!conversion.error.empty())
        return CannotRead(err, parsed.inputPath, conversion.error);
    return 0;
}

// Draws the sheet of the file at path; clips: those a conversion put into
// it. Returns the exit status, after saying why there is no sheet.
int Preview(const Arguments& parsed, const std::string& path, const std::vector<ClipFrames>& clips,
            std::ostream& err) {
    const PreviewOutcome outcome =
        PreviewFile(PreviewRequest{path, parsed.previewPath, parsed.previewWidth, parsed.previewHeight, clips});
    Warn(err, outcome.warnings);
    if (outcome.error.empty())
        return kExitWritten;
    err << "ms3dexport: cannot preview '" << VisibleText(path) << "': " << VisibleText(outcome.error) << '\n';
    return kExitNotWritten;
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
    case Arguments::Request::Preview:
        return Preview(parsed, parsed.inputPath, {}, err);
    case Arguments::Request::Export:
    case Arguments::Request::Info:
        break;
    }

    MemScene scene;
    SceneConversion conversion;
    if (parsed.request == Arguments::Request::Info) {
        if (const int failed = Convert(parsed, scene, conversion, err))
            return failed;
        out << SceneInfoText(conversion.contents, !parsed.noSimplify);
        return kExitWritten;
    }

    std::string error;
    std::vector<DialogAction> clicks = ClicksForOptions(parsed.options, parsed.all, &error);
    if (!error.empty())
        return BadArguments(err, error);

    if (parsed.inputPath.empty()) {
        BuildDemoScene(scene);
    } else {
        if (const int failed = Convert(parsed, scene, conversion, err))
            return failed;
        if (parsed.clip == "all")
            PrintClipFrames(conversion.clips, out);
        if (WeightsByDefault(parsed) && SkinnedVertices(conversion.contents) > 0) {
            ExportOptions options = parsed.options;
            options.exportVertexWeights = true;
            clicks = ClicksForOptions(options, parsed.all, nullptr);
        }
    }
    if (RunPluginExport(scene, parsed.outputPath, std::move(clicks), err, out) != 1)
        return kExitNotWritten;
    // Only what the file names: with materials exported.
    if (!parsed.inputPath.empty() && (parsed.all || parsed.options.exportMaterials))
        Warn(err, PlaceConvertedTextures(conversion, parsed.outputPath));
    if (!parsed.previewPath.empty())
        return Preview(parsed, WrittenFilePath(parsed.outputPath), conversion.clips, err);
    return kExitWritten;
}
