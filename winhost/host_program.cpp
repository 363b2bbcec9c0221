// exporthost: a 32-bit Windows host for ms3dexport.dle, run under Wine by
// .ci/windows-check. It loads the plug-in as the host does, checks what the
// library tells the host, then runs one export per case: it builds the
// case's scene with the in-memory host, calls DoExport through an exporter
// from the descriptor's Create(), and lets a DialogUser click the options
// dialog and answer the boxes.
//
// Usage: exporthost PLUGIN.dle CASES REPORT [PAUSE_DIR]
//   CASES: one export per line, "NAME SCENE [+mouse] [+pause] ARGS...", ARGS
//     being the Linux program's switches and output path. +mouse clicks with
//     real mouse input; +pause waits at the dialog and the summary for
//     screenshots (see UserPlan). The boxes of case NAME are written to
//     NAME.boxes, one line each as the Linux program prints them.
//   REPORT: "ok ..." and "not ok ..." lines, appended.
// Exit status: 0 when every check passed, 1 otherwise, 2 for bad arguments.
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/max_types.h"
#include "memhost/memory_scene.h"
#include "model/file_rules.h"
#include "plugin/options_dialog.h"
#include "tools/arguments.h"
#include "tools/one_line_box.h"
#include "tools/option_clicks.h"
#include "winhost/animation_fields.h"
#include "winhost/check_report.h"
#include "winhost/dialog_user.h"
#include "winhost/failing_allocations.h"
#include "winhost/plugin_library.h"
#include "winhost/scene_catalog.h"

namespace {

const char kAboutText[] = "This plugin was developed to make it possible to use the 3dsmax powerful animation "
                          "utilities with the milkshape3d data format.";

struct ExportCase {
    std::string name;
    std::string scene;
    bool mouse = false;
    bool pause = false;
    std::vector<std::string> args;
};

std::vector<ExportCase> ReadCases(const std::string& path) {
    std::vector<ExportCase> cases;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        ExportCase c;
        if (!(words >> c.name >> c.scene))
            continue;
        for (std::string word; words >> word;) {
            if (word == "+mouse" && c.args.empty())
                c.mouse = true;
            else if (word == "+pause" && c.args.empty())
                c.pause = true;
            else
                c.args.push_back(word);
        }
        cases.push_back(c);
    }
    return cases;
}

// The host's main window: the owner of the options dialog and the About box.
HWND CreateMainWindow(HINSTANCE instance) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = instance;
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
    windowClass.lpszClassName = "ms3dexport host";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowA("ms3dexport host", "ms3dexport host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600,
                                nullptr, nullptr, instance, nullptr);
    UpdateWindow(window);
    return window;
}

std::string JoinProblems(const std::vector<std::string>& problems) {
    std::string all;
    for (const std::string& problem : problems)
        all += (all.empty() ? "" : "; ") + problem;
    return all;
}

void CheckAboutBox(const PluginLibrary& plugin, HWND mainWindow, CheckReport& report) {
    const std::unique_ptr<SceneExport> exporter(plugin.CreateExporter());
    DialogUser user(GetCurrentThreadId(), UserPlan());
    exporter->ShowAbout(mainWindow);
    user.Stop();
    const std::vector<SeenBox>& boxes = user.Boxes();
    report.Check(boxes.size() == 1 && boxes[0].caption == "About" && boxes[0].text == kAboutText, "About box",
                 boxes.empty() ? "none seen" : OneLineBox(boxes[0].caption, boxes[0].text));
    report.Check(!boxes.empty() && boxes[0].owner == mainWindow, "About box owned by the host window");
}

// Memory runs out inside the plug-in while it converts the demo scene's mesh
// (its lists of a model's worth of triangles are the first large
// allocations): the export ends with its failure box and returns 0, and the
// file that was there stays as it was.
void CheckOutOfMemory(const PluginLibrary& plugin, HWND mainWindow, CheckReport& report) {
    MemScene scene;
    BuildNamedScene("demo", scene);
    scene.SetMAXHWnd(mainWindow);
    const std::string path = "out-of-memory.ms3d";
    const std::string previous = "the previous file";
    std::ofstream(path, std::ios::binary) << previous;

    UserPlan plan;
    plan.clicks = {IDC_ALL};
    DialogUser user(GetCurrentThreadId(), plan);
    const std::unique_ptr<SceneExport> exporter(plugin.CreateExporter());
    int result = -1;
    bool installed = false;
    {
        FailingAllocations failing(plugin.Module(), 512 * 1024);
        installed = failing.Installed();
        if (installed)
            result = exporter->DoExport(path.c_str(), scene.GetExpInterface(), &scene, FALSE, 0);
    }
    user.Stop();
    if (!report.Check(installed, "out of memory: malloc found among the plug-in's imports"))
        return;
    report.Check(FailingAllocations::Refused() > 0, "out of memory: the plug-in's allocation was refused");
    report.Check(result == 0, "out of memory: DoExport returned 0", "returned " + std::to_string(result));
    const std::vector<SeenBox>& boxes = user.Boxes();
    report.Check(boxes.size() == 1 && boxes[0].caption == "Error" && boxes[0].text == "Export failed: out of memory",
                 "out of memory: one box \"Export failed: out of memory\"",
                 boxes.empty() ? "none seen" : OneLineBox(boxes.back().caption, boxes.back().text));
    std::ifstream in(path, std::ios::binary);
    const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    report.Check(kept == previous, "out of memory: the previous file stays as it was");
}

void RunCase(const ExportCase& c, const PluginLibrary& plugin, HWND mainWindow, const std::string& pauseDir,
             CheckReport& report) {
    MemScene scene;
    if (!report.Check(BuildNamedScene(c.scene, scene), c.name + " scene", "unknown scene " + c.scene))
        return;
    scene.SetMAXHWnd(mainWindow);
    const Arguments parsed = ParseArguments(c.args);
    if (!report.Check(parsed.request == Arguments::Request::Export, c.name + " arguments", parsed.error))
        return;

    UserPlan plan;
    plan.clicks = OptionClicks(parsed.options, parsed.all);
    plan.mouse = c.mouse;
    if (c.pause)
        plan.pauseDir = pauseDir;
    DialogUser user(GetCurrentThreadId(), plan);
    const std::unique_ptr<SceneExport> exporter(plugin.CreateExporter());
    const int result = exporter->DoExport(parsed.outputPath.c_str(), scene.GetExpInterface(), &scene, FALSE, 0);
    user.Stop();

    std::ofstream boxes(c.name + ".boxes", std::ios::binary);
    for (const SeenBox& box : user.Boxes())
        boxes << OneLineBox(box.caption, box.text) << '\n';
    report.Check(user.DialogsSeen() == 1 && user.Problems().empty(),
                 c.name + " options dialog" + (c.mouse ? " (mouse)" : ""),
                 user.DialogsSeen() == 1 ? JoinProblems(user.Problems())
                                         : "seen " + std::to_string(user.DialogsSeen()) + " times");
    report.Check(result == 1, c.name + " DoExport returned 1", "returned " + std::to_string(result));

    // The file must carry the time settings the host program set, read back
    // from the file the plug-in wrote (its name lower-cased).
    const std::string written = WrittenFilePath(parsed.outputPath);
    const AnimationFields fields = ReadAnimationFields(written);
    const Interval range = scene.GetAnimRange();
    const int frames = (range.End() - range.Start()) / GetTicksPerFrame();
    report.Check(
        fields.read && fields.framesPerSecond == static_cast<float>(GetFrameRate()) && fields.totalFrames == frames,
        c.name + " time settings " + std::to_string(GetFrameRate()) + " fps, " + std::to_string(frames) + " frames",
        fields.read ? "file has " + std::to_string(fields.framesPerSecond) + " fps, " +
                          std::to_string(fields.totalFrames) + " frames"
                    : "file " + written + " unreadable");
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc > 5) {
        std::fprintf(stderr, "usage: exporthost PLUGIN.dle CASES REPORT [PAUSE_DIR]\n");
        return 2;
    }
    CheckReport report(argv[3]);
    if (!report.Opened()) {
        std::fprintf(stderr, "exporthost: cannot write %s\n", argv[3]);
        return 2;
    }
    const std::string pauseDir = argc == 5 ? argv[4] : "";
    const HWND mainWindow = CreateMainWindow(GetModuleHandleA(nullptr));

    PluginLibrary plugin;
    if (!plugin.Load(argv[1], report))
        return 1;
    CheckAboutBox(plugin, mainWindow, report);
    CheckOutOfMemory(plugin, mainWindow, report);
    for (const ExportCase& c : ReadCases(argv[2]))
        RunCase(c, plugin, mainWindow, pauseDir, report);
    DestroyWindow(mainWindow);
    return report.Failures() == 0 ? 0 : 1;
}
