#include "tools/export_command.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <iostream>
#include <new>
#include <sstream>
#include <thread>
#include <utility>

#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "import/reading/system_files.h"
#include "import/scene_conversion.h"
#include "memhost/memory_scene.h"
#include "model/file_rules.h"
#include "output/file_output.h"
#include "preview/file_preview.h"
#include "scenes/demo_scene.h"
#include "tools/arguments.h"
#include "tools/dialog_clicks.h"
#include "tools/line_limit.h"
#include "tools/output_guard.h"
#include "tools/plugin_export.h"
#include "tools/scene_info.h"
#include "tools/visible_text.h"
#include "tools/warning_lines.h"

namespace {

int BadArguments(std::ostream& err, const std::string& message) {
    err << "ms3dexport: " << VisibleText(message) << "\nTry 'ms3dexport --help'.\n";
    return kExitBadArguments;
}

int CannotRead(std::ostream& err, const std::string& input, const std::string& reason) {
    err << "ms3dexport: cannot read '" << VisibleText(input) << "': " << VisibleText(reason) << '\n';
    return kExitNotWritten;
}

void Warn(std::ostream& err, const std::vector<std::string>& warnings, const Arguments& parsed) {
    if (parsed.quiet)
        return;
    for (const std::string& warning : WarningLines(warnings, parsed.verbose))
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
    struct stat info;
    if (stat(parsed.inputPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return CannotRead(err, parsed.inputPath,
                          "is a folder; give the scene files in it (ms3dexport -o FOLDER FILE...)");
    ReadLimits limits;
    limits.seconds = parsed.readTimeoutSeconds;
    limits.addressSpaceBytes = static_cast<std::uint64_t>(parsed.readMemoryMegabytes) << 20;
    // Only meshes the file will hold are simplified, and --info only counts them.
    const bool geometry = parsed.all || parsed.options.exportGeometry;
    const bool simplify = !parsed.noSimplify && geometry && parsed.request == Arguments::Request::Export;
    ConversionChoices choices{parsed.inputPath,
                              parsed.clip,
                              parsed.framesPerSecond,
                              limits,
                              parsed.maxTriangles,
                              simplify,
                              parsed.options.exportVertexWeights || WeightsByDefault(parsed)};
    choices.writesMeshes = geometry && parsed.request == Arguments::Request::Export;
    choices.scale = parsed.scale;
    choices.countOnly = parsed.request == Arguments::Request::Info;
    conversion = ConvertScene(choices, scene);
    Warn(err, conversion.warnings, parsed);
    if (!conversion.badClip.empty())
        return BadArguments(err, conversion.badClip);
    if (!conversion.error.empty())
        return CannotRead(err, parsed.inputPath, conversion.error);
    return 0;
}

// Draws the sheet of the file at path; clips: those a conversion put into
// it. Returns the exit status, after saying why there is no sheet.
int Preview(const Arguments& parsed, const std::string& path, const std::vector<ClipFrames>& clips, std::ostream& err) {
    const PreviewOutcome outcome =
        PreviewFile(PreviewRequest{path, parsed.previewPath, parsed.previewWidth, parsed.previewHeight, clips});
    Warn(err, outcome.warnings, parsed);
    if (outcome.error.empty())
        return kExitWritten;
    err << "ms3dexport: cannot preview '" << VisibleText(path) << "': " << VisibleText(outcome.error) << '\n';
    return kExitNotWritten;
}

// One conversion (or the demo's export) to parsed.outputPath. inputs: every
// input of the command, never replaced by a texture.
int ExportOne(const Arguments& parsed, const std::vector<std::string>& inputs, std::ostream& out, std::ostream& err) {
    std::vector<DialogAction> clicks = ClicksForOptions(parsed.options, parsed.all, nullptr);
    MemScene scene;
    SceneConversion conversion;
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
    const BoxLines lines = parsed.quiet   ? BoxLines::ErrorsOnly
                           : parsed.batch ? BoxLines::OneLineSummary
                                          : BoxLines::All;
    if (RunPluginExport(scene, parsed.outputPath, std::move(clicks), err, out, lines) != 1) {
        const std::string written = WrittenFilePath(parsed.outputPath);
        err << "ms3dexport: cannot write '" << VisibleText(written)
            << "': " << VisibleText(WhyNotWritten(written, LastFileReplacementError())) << '\n';
        return kExitNotWritten;
    }
    // Only what the file names: with materials exported.
    if (!parsed.inputPath.empty() && (parsed.all || parsed.options.exportMaterials)) {
        // A batch's own textures stay: two inputs may name different
        // textures alike.
        Replacing replacing{!parsed.keepTextures, parsed.batch ? parsed.batchStart : INT64_MAX};
        Warn(err, PlaceConvertedTextures(conversion, parsed.outputPath, replacing, inputs), parsed);
    }
    if (!parsed.previewPath.empty())
        return Preview(parsed, WrittenFilePath(parsed.outputPath), conversion.clips, err);
    return kExitWritten;
}

// ExportOne, with whatever it throws (memory running out in the converter's
// own work, above all) ending this conversion with one line.
int ExportOneCaught(const Arguments& parsed, const std::vector<std::string>& inputs, std::ostream& out,
                    std::ostream& err) {
    std::string why;
    try {
        return ExportOne(parsed, inputs, out, err);
    } catch (const std::bad_alloc&) {
        why = "out of memory";
    } catch (const std::exception& e) {
        why = e.what();
    } catch (...) {
        why = "an unknown failure";
    }
    err << "ms3dexport: cannot convert '" << VisibleText(parsed.inputPath.empty() ? "the demo scene" : parsed.inputPath)
        << "': " << VisibleText(why) << '\n';
    return kExitNotWritten;
}

// A conversion of a batch, running in a child process of its own: the
// plug-in keeps its options and axes process-wide, so conversions at once
// are processes, not threads.
struct Worker {
    std::size_t job = 0;
    pid_t pid = -1;
    int outFd = -1, errFd = -1;
    std::string out, err;
    int status = -1; // the exit status once it ended
};

// Reads what fd holds now into text; closes fd (and sets it to -1) at its end.
void Drain(int& fd, std::string& text) {
    char buffer[65536];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    if (n <= 0) {
        close(fd);
        fd = -1;
        return;
    }
    text.append(buffer, static_cast<std::size_t>(n));
}

bool Start(const Arguments& job, const std::vector<std::string>& inputs, Worker& worker) {
    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0)
        return false;
    if (pipe(errPipe) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return false;
    }
    std::cout.flush();
    std::cerr.flush();
    const pid_t pid = fork();
    if (pid == 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        std::ostringstream out, err;
        const int status = ExportOneCaught(job, inputs, out, err);
        const std::string o = out.str(), e = err.str();
        WriteAll(outPipe[1], reinterpret_cast<const std::uint8_t*>(o.data()), o.size());
        WriteAll(errPipe[1], reinterpret_cast<const std::uint8_t*>(e.data()), e.size());
        _exit(status);
    }
    close(outPipe[1]);
    close(errPipe[1]);
    if (pid < 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        return false;
    }
    worker.pid = pid;
    worker.outFd = outPipe[0];
    worker.errFd = errPipe[0];
    return true;
}

// Every line of text with prefix before it.
void PrintPrefixed(std::ostream& to, const std::string& text, const std::string& prefix, bool stripProgram) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (stripProgram && line.rfind("ms3dexport: ", 0) == 0)
            line.erase(0, 12);
        to << prefix << line << '\n';
    }
}

int ConversionsAtOnce(const Arguments& parsed, std::size_t jobs) {
    const unsigned cores = std::thread::hardware_concurrency();
    const std::size_t wanted = parsed.jobs > 0 ? static_cast<std::size_t>(parsed.jobs) : (cores > 0 ? cores : 1);
    return static_cast<int>(std::min(wanted, jobs));
}

// Starts conversions until atOnce run or none is left, from *started on.
void StartMore(const Arguments& parsed, const std::vector<PlannedConversion>& planned, int atOnce, long long batchStart,
               std::vector<Worker>& workers, std::size_t& started, std::vector<std::size_t>& running) {
    while (running.size() < static_cast<std::size_t>(atOnce) && started < planned.size()) {
        Arguments job = parsed;
        job.inputPath = planned[started].input;
        job.outputPath = planned[started].output;
        job.batch = true;
        job.batchStart = batchStart;
        workers[started].job = started;
        if (!Start(job, parsed.inputPaths, workers[started])) {
            workers[started].err =
                std::string("ms3dexport: cannot start the conversion: ") + std::strerror(errno) + "\n";
            workers[started].status = kExitNotWritten;
        } else {
            running.push_back(started);
        }
        ++started;
    }
}

// Waits until a running conversion prints or ends, takes what it printed,
// and reaps those that ended. False when waiting itself fails.
bool WaitForWorkers(std::vector<Worker>& workers, std::vector<std::size_t>& running) {
    std::vector<pollfd> waits;
    for (std::size_t r : running) {
        for (int fd : {workers[r].outFd, workers[r].errFd}) {
            if (fd >= 0)
                waits.push_back(pollfd{fd, POLLIN, 0});
        }
    }
    if (!waits.empty() && poll(waits.data(), waits.size(), -1) < 0 && errno != EINTR)
        return false;
    for (std::size_t i = 0; i < running.size();) {
        Worker& worker = workers[running[i]];
        for (const pollfd& wait : waits) {
            if (wait.revents == 0)
                continue;
            if (wait.fd == worker.outFd)
                Drain(worker.outFd, worker.out);
            else if (wait.fd == worker.errFd)
                Drain(worker.errFd, worker.err);
        }
        if (worker.outFd >= 0 || worker.errFd >= 0) {
            ++i;
            continue;
        }
        int status = 0;
        while (waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {
        }
        worker.status = WIFEXITED(status) ? WEXITSTATUS(status) : kExitNotWritten;
        if (WIFSIGNALED(status))
            worker.err +=
                std::string("ms3dexport: the conversion ended by a signal (") + strsignal(WTERMSIG(status)) + ")\n";
        running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return true;
}

// The batch's last line, and its exit status.
int BatchSummary(const Arguments& parsed, std::size_t total, const std::vector<std::string>& failed,
                 std::ostream& err) {
    if (failed.empty()) {
        if (!parsed.quiet)
            err << "ms3dexport: converted " << total << " of " << total << " files\n";
        return kExitWritten;
    }
    std::string names;
    for (const std::string& name : failed)
        names += (names.empty() ? "" : ", ") + name;
    err << "ms3dexport: converted " << total - failed.size() << " of " << total << " files; not converted: " << names
        << '\n';
    return kExitNotWritten;
}

// The conversions of a batch, N at once, each in a child of its own; what
// each prints comes after it as a whole, in the inputs' order, every line
// naming its input. Ends with one line counting them.
int ExportBatch(const Arguments& parsed, const std::vector<PlannedConversion>& planned, std::ostream& out,
                std::ostream& err) {
    const int atOnce = ConversionsAtOnce(parsed, planned.size());
    // Whole seconds, as coarse file systems keep times: what is modified in
    // the second the batch starts counts as the batch's own.
    const long long batchStart = static_cast<long long>(std::time(nullptr));
    std::vector<Worker> workers(planned.size());
    std::size_t started = 0, printed = 0;
    std::vector<std::size_t> running;
    std::vector<std::string> failed;
    while (printed < planned.size()) {
        StartMore(parsed, planned, atOnce, batchStart, workers, started, running);
        if (!WaitForWorkers(workers, running))
            break;
        // What the finished conversions printed, in the inputs' order.
        while (printed < started && workers[printed].status >= 0) {
            const Worker& worker = workers[printed];
            const std::string name = VisibleText(planned[printed].input);
            PrintPrefixed(out, worker.out, name + ": ", false);
            PrintPrefixed(err, worker.err, "ms3dexport: " + name + ": ", true);
            if (worker.status != kExitWritten)
                failed.push_back(name);
            ++printed;
        }
    }
    // Waiting failed: what was not seen to finish is not counted as done.
    for (; printed < planned.size(); ++printed)
        failed.push_back(VisibleText(planned[printed].input));
    return BatchSummary(parsed, planned.size(), failed, err);
}

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Arguments parsed = ParseArguments(args);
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
    std::ostream quietOut(nullptr);
    std::ostream& shown = parsed.quiet ? quietOut : out;

    if (parsed.request == Arguments::Request::Info) {
        MemScene scene;
        SceneConversion conversion;
        try {
            if (const int failed = Convert(parsed, scene, conversion, err))
                return failed;
        } catch (const std::bad_alloc&) {
            err << "ms3dexport: cannot read '" << VisibleText(parsed.inputPath) << "': out of memory\n";
            return kExitNotWritten;
        } catch (const std::exception& e) {
            err << "ms3dexport: cannot read '" << VisibleText(parsed.inputPath) << "': " << VisibleText(e.what())
                << '\n';
            return kExitNotWritten;
        }
        shown << SceneInfoText(conversion.contents, !parsed.noSimplify);
        return kExitWritten;
    }

    std::string error;
    ClicksForOptions(parsed.options, parsed.all, &error);
    if (!error.empty())
        return BadArguments(err, error);
    std::vector<PlannedConversion> planned;
    error = PlanConversions(parsed.inputPaths, parsed.outputPath, parsed.outputOption, &planned);
    if (!error.empty())
        return BadArguments(err, error);
    if (!parsed.previewPath.empty() && planned.size() > 1)
        return BadArguments(err, "--preview draws one file: give one input");
    if (!parsed.previewPath.empty() && SameFileAsAny(parsed.previewPath, parsed.inputPaths))
        return BadArguments(err, "the preview sheet would replace the input '" + parsed.previewPath + "'");
    if (planned.size() == 1 && parsed.inputPaths.size() <= 1) {
        parsed.outputPath = planned[0].output;
        return ExportOneCaught(parsed, parsed.inputPaths, shown, err);
    }
    // The folder of a batch, made once nothing stands against the batch.
    const std::string folder = parsed.outputPath;
    struct stat info;
    if (stat(folder.c_str(), &info) != 0 && mkdir(folder.c_str(), 0777) != 0) {
        err << "ms3dexport: cannot make the folder '" << VisibleText(folder) << "': " << std::strerror(errno) << '\n';
        return kExitNotWritten;
    }
    return ExportBatch(parsed, planned, shown, err);
}

} // namespace

int RunExportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    LineLimit outLines(out), errLines(err);
    std::ostream fittedOut(&outLines), fittedErr(&errLines);
    return Run(args, fittedOut, fittedErr);
}
