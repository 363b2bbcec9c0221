#include "preview/file_preview.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <thread>

#include "import/reading/isolated_reading.h"
#include "import/reading/system_files.h"
#include "output/file_output.h"
#include "preview/frame_posing.h"
#include "preview/label_drawing.h"
#include "preview/material_textures.h"
#include "preview/offscreen_context.h"
#include "preview/sheet_camera.h"
#include "preview/sheet_layout.h"
#include "preview/sheet_png.h"
#include "preview/sheet_rendering.h"
#include "preview/written_scene.h"

namespace {

// The PNG writer counts bytes in ints.
const long long kLargestSheetBytes = 1LL << 30;

// One key of any kind on any channel is enough; a clip without keys gets no row.
bool HasKeys(const ImportedClip& clip) {
    for (const ImportedChannel& channel : clip.channels) {
        if (!channel.positions.empty() || !channel.rotations.empty() || !channel.scales.empty())
            return true;
    }
    return false;
}

// The rows of the sheet: the conversion's clips, all on the file's one
// timeline, or else each clip the reader finds. A file's only clip is its
// timeline, and its cells say just the frame.
std::vector<SheetClip> SheetClips(const ImportedScene& scene, const std::vector<ClipFrames>& converted) {
    std::vector<SheetClip> rows;
    for (std::size_t c = 0; c < scene.clips.size(); ++c) {
        const ImportedClip& clip = scene.clips[c];
        if (!HasKeys(clip))
            continue;
        const int fileClip = static_cast<int>(c);
        if (!converted.empty()) {
            // The conversion's frame ranges all lie on the first clip that has keys, so the search
            // stops there. If no clip has keys, the converted ranges yield no rows either.
            for (const ClipFrames& frames : converted)
                rows.push_back({frames.label, fileClip, clip.ticksPerSecond, frames.firstFrame, frames.lastFrame});
            return rows;
        }
        const std::string label = scene.clips.size() > 1 ? ClipLabel(clip) : "";
        // Rounded, since the product may fall just beside a whole number: 2.5 seconds at 24 ticks
        // a second gives last frame 60.
        const long lastFrame = std::lround(clip.durationSeconds * clip.ticksPerSecond);
        rows.push_back({label, fileClip, clip.ticksPerSecond, 0, lastFrame});
    }
    return rows;
}

std::string WriteSheet(const std::vector<std::uint8_t>& png, const std::string& path) {
    if (png.empty())
        return "cannot encode the sheet as PNG";
    errno = 0;
    FileReplacement file(path);
    if (file.IsOpen() && file.Write(png.data(), png.size()) && file.Commit())
        return "";
    // The failing call's reason, when the file operations left one.
    const int reason = errno;
    return "cannot write '" + path + "'" + (reason ? std::string(": ") + std::strerror(reason) : "");
}

bool EndsWithMs3d(const std::string& path) {
    const std::string ending = ".ms3d";
    if (path.size() < ending.size())
        return false;
    for (std::size_t i = 0; i < ending.size(); ++i) {
        const char c = path[path.size() - ending.size() + i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != ending[i])
            return false;
    }
    return true;
}

// A .ms3d through the converter's own reader, in this process (it trusts
// nothing in the file); any other file through assimp in a child, as the
// converter reads its input.
bool ReadModel(const std::string& path, std::unique_ptr<IsolatedSceneRead>& reading, ImportedScene& scene,
               std::string* error) {
    if (reading)
        return reading->Finish(scene, error);
    std::vector<std::uint8_t> bytes;
    return ReadRegularFile(path, bytes, error) && ReadWrittenScene(bytes, scene, error);
}

// The renderer started on a thread of its own (loading it and making a
// context take longer than reading and posing a small model), ready once
// Wait returns.
class StartingRenderer {
public:
    StartingRenderer(int width, int height)
        : thread([this, width, height] {
              try {
                  context = std::make_unique<OffscreenContext>(width, height, true);
              } catch (const std::bad_alloc&) {
                  failure = "not enough memory to draw the sheet";
              }
          }) {}
    ~StartingRenderer() { Join(); }
    StartingRenderer(const StartingRenderer&) = delete;
    StartingRenderer& operator=(const StartingRenderer&) = delete;

    // The context, current on the calling thread; null with *error set when
    // it cannot draw.
    OffscreenContext* Wait(std::string* error) {
        if (waited) {
            if (!ready)
                *error = reason;
            return ready;
        }
        waited = true;
        Join();
        ready = Ready(&reason);
        if (!ready)
            *error = reason;
        return ready;
    }

private:
    OffscreenContext* Ready(std::string* error) {
        if (!failure.empty() || !context) {
            *error = failure.empty() ? "the off-screen renderer cannot start" : failure;
            return nullptr;
        }
        context->MakeCurrent();
        if (!context->Error().empty()) {
            *error = context->Error();
            return nullptr;
        }
        return context.get();
    }

    void Join() {
        if (thread.joinable())
            thread.join();
    }

    std::unique_ptr<OffscreenContext> context;
    std::string failure;
    bool waited = false;
    OffscreenContext* ready = nullptr;
    std::string reason; // why ready is null
    std::thread thread; // last: starts once the others are made
};

void Preview(const PreviewRequest& request, PreviewOutcome& outcome) {
    // The renderer starts up while the child reads the file, and while the
    // frames are posed.
    std::unique_ptr<IsolatedSceneRead> reading;
    if (!EndsWithMs3d(request.modelPath))
        reading = std::make_unique<IsolatedSceneRead>(request.modelPath);
    StartingRenderer renderer(request.cellWidth, request.cellHeight);
    ImportedScene scene;
    const bool read = ReadModel(request.modelPath, reading, scene, &outcome.error);
    outcome.warnings = scene.warnings;
    if (!read)
        return;

    const SheetLayout layout = LayOutSheet(SheetClips(scene, request.clips));
    const long long width = 1LL * layout.columns * request.cellWidth, height = 1LL * layout.rows * request.cellHeight;
    // The renderer's failure goes before what the file lacks, as when it
    // started first.
    if (width * height * 3 > kLargestSheetBytes) {
        if (!renderer.Wait(&outcome.error))
            return;
        outcome.error = "a sheet of " + std::to_string(width) + " x " + std::to_string(height) + " pixels is too large";
        return;
    }
    const SourcePose pose(scene);
    const std::vector<std::int32_t> joints = FindJoints(scene);
    std::vector<PosedFrame> frames;
    for (const SheetCell& cell : layout.cells)
        frames.push_back(PoseFrame(pose, joints, cell.fileClip, cell.seconds));
    const SheetCamera camera = FrameCamera(frames, double(request.cellWidth) / request.cellHeight,
                                           double(LabelBandHeight(request.cellHeight)) / request.cellHeight);
    if (camera.low[0] > camera.high[0]) {
        if (!renderer.Wait(&outcome.error))
            return;
        outcome.error = "the file holds no vertex and no joint to draw";
        return;
    }

    MaterialTextures textures = LoadMaterialTextures(scene, request.modelPath);
    OffscreenContext* context = renderer.Wait(&outcome.error);
    if (!context)
        return;
    outcome.warnings.insert(outcome.warnings.end(), textures.warnings.begin(), textures.warnings.end());
    // Each row of cells is encoded on a thread while the next is drawn.
    SheetImage sheet;
    SheetPngStream png;
    struct Encoding {
        std::thread thread;
        void Join() {
            if (thread.joinable())
                thread.join();
        }
        ~Encoding() { Join(); }
    } encoding;
    RenderSheet(*context, layout, frames, scene, textures, camera, sheet, &outcome.warnings, [&](int first, int count) {
        encoding.Join();
        encoding.thread = std::thread([&png, &sheet, first, count] { png.AddRows(sheet, first, count); });
    });
    encoding.Join();
    outcome.error = WriteSheet(png.Finish(sheet), request.sheetPath);
}

} // namespace

PreviewOutcome PreviewFile(const PreviewRequest& request) {
    // Declared outside the try block, so warnings collected before an exception are still
    // returned.
    PreviewOutcome outcome;
    try {
        Preview(request, outcome);
    } catch (const std::bad_alloc&) {
        outcome.error = "not enough memory to draw the sheet";
    } catch (const std::exception& e) {
        outcome.error = e.what();
    }
    return outcome;
}
