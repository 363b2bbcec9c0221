// The command line of ms3dexport: option switches, the input scene file and
// the output path.
#pragma once

#include <string>
#include <vector>

#include "model/export_options.h"
#include "model/file_rules.h"

struct Arguments {
    // Info: --info INPUT, print what the reader finds and write nothing.
    // Preview: --preview SHEET FILE alone, draw FILE as it is (in inputPath).
    enum class Request { Export, Info, Preview, Help, Version, Invalid };
    Request request = Request::Export;
    // The boxes to tick in the options dialog. With all, "All" is pressed and
    // only selectedBonesOnly and noSmoothing are read from here.
    ExportOptions options;
    bool all = false;       // --all, or no switch at all
    std::string inputPath;  // the scene file to convert; empty: the demo scene
    std::string outputPath; // the file to write, or with -o the file or folder it names
    // Every INPUT, in order (inputPath is the first); more than one only with
    // -o, which then names a folder.
    std::vector<std::string> inputPaths;
    bool outputOption = false;                // OUTPUT came from -o/--output
    int jobs = 0;                             // --jobs: conversions at once; 0 for one per core
    bool quiet = false;                       // --quiet: only errors are printed
    bool verbose = false;                     // --verbose: every warning of assimp as it gives it
    bool batch = false;                       // one conversion of several: each file's summary on one line
    long long batchStart = 0;                 // for batch: when it started, in seconds since the epoch
    bool keepTextures = false;                // --keep-textures: a texture already beside the output is never replaced
    double scale = 1;                         // --scale: every position of the file times this
    std::string clip;                         // --clip: a clip's name or 0-based index, "all", or "" for the first
    int framesPerSecond = 30;                 // --fps: the host's frame rate, a divisor of 4800
    double readTimeoutSeconds = 120;          // --read-timeout: the reader's time
    long long readMemoryMegabytes = 0;        // --read-memory: the reader's address space in MiB; 0 for the default
    std::size_t maxTriangles = kMaxTriangles; // --max-triangles: the meshes' budget of triangles and vertices
    bool noSimplify = false; // --no-simplify: meshes past the file's limits are skipped by the exporter
    // --weights and --single-weight; options.exportVertexWeights holds what
    // they ask for (Default: clear here; an INPUT with a skin ticks it, see
    // tools/export_command.cpp).
    enum class Weights { Default, On, Off };
    Weights weights = Weights::Default;
    std::string previewPath; // --preview: the PNG sheet of the written file; empty for none
    int previewWidth = 320;  // --preview-size WxH: a sheet cell's size in pixels
    int previewHeight = 240;
    std::string error; // for Invalid: what is wrong, one line
};

// Parses the arguments after the program name. --help (or -h), then
// --version, win over everything else. "--" ends the switches, so a path may
// start with '-'. A switch that takes a value takes it as the next argument
// or after '=' ("--fps=24"). Paths are taken in order: OUTPUT alone, or
// INPUT then OUTPUT; with -o every path is an INPUT; with --info only INPUT.
// What the paths name on disk is not looked at here (tools/output_guard.h).
Arguments ParseArguments(const std::vector<std::string>& args);

// The text --help prints.
const char* UsageText();
