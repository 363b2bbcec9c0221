#include "tools/arguments.h"

namespace {

// Each switch ticks one box of the options dialog.
struct Switch {
    const char* name;
    bool ExportOptions::*flag;
};

const Switch kSwitches[] = {
    {"--bones", &ExportOptions::exportBones},
    {"--geometry", &ExportOptions::exportGeometry},
    {"--animation", &ExportOptions::exportAnimation},
    {"--materials", &ExportOptions::exportMaterials},
    {"--selected-bones-only", &ExportOptions::selectedBonesOnly},
    {"--no-smoothing", &ExportOptions::noSmoothing},
};

Arguments Invalid(const std::string& error) {
    Arguments parsed;
    parsed.request = Arguments::Request::Invalid;
    parsed.error = error;
    return parsed;
}

} // namespace

Arguments ParseArguments(const std::vector<std::string>& args) {
    bool switchesEnded = false;
    for (const std::string& arg : args) {
        if (arg == "--")
            switchesEnded = true;
        else if (!switchesEnded && arg == "--help")
            return Arguments{Arguments::Request::Help, {}, false, {}, {}};
    }
    switchesEnded = false;
    for (const std::string& arg : args) {
        if (arg == "--")
            switchesEnded = true;
        else if (!switchesEnded && arg == "--version")
            return Arguments{Arguments::Request::Version, {}, false, {}, {}};
    }

    Arguments parsed;
    bool anySwitch = false;
    std::vector<std::string> paths;
    switchesEnded = false;
    for (const std::string& arg : args) {
        if (switchesEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            paths.push_back(arg);
            continue;
        }
        if (arg == "--") {
            switchesEnded = true;
            continue;
        }
        anySwitch = true;
        if (arg == "--all") {
            parsed.all = true;
            continue;
        }
        bool known = false;
        for (const Switch& option : kSwitches) {
            if (arg == option.name) {
                parsed.options.*option.flag = true;
                known = true;
            }
        }
        if (!known)
            return Invalid("unknown option '" + arg + "'");
    }
    if (!anySwitch)
        parsed.all = true;

    if (paths.empty())
        return Invalid("missing the output path");
    if (paths.size() > 1)
        return Invalid("one output path expected, got " + std::to_string(paths.size()) + " paths");
    if (paths[0].empty())
        return Invalid("the output path is empty");
    parsed.outputPath = paths[0];
    return parsed;
}

const char* UsageText() {
    return "Usage: ms3dexport [OPTIONS] OUTPUT.ms3d\n"
           "\n"
           "Exports the built-in demo scene (bones Hip and Spine, a box-shaped mesh Body\n"
           "with the material Skin) to a MilkShape 3D file, through the same export\n"
           "operation and options dialog as the 3ds Max plug-in. Each option ticks one box\n"
           "of the dialog; without any option, the dialog's \"All\" button is pressed.\n"
           "\n"
           "Options:\n"
           "  --bones                export bone nodes as joints\n"
           "  --geometry             export geometric objects as meshes\n"
           "  --animation            export the joints' keys (needs --bones)\n"
           "  --materials            export the meshes' materials (needs --geometry)\n"
           "  --selected-bones-only  export only selected bones\n"
           "  --no-smoothing         give every triangle flat normals\n"
           "  --all                  press \"All\": bones, geometry, animation, materials\n"
           "  --help                 print this help and exit\n"
           "  --version              print the version and exit\n"
           "\n"
           "Every message box the export shows is printed to standard error as one line,\n"
           "\"Caption: text\", with the text's line breaks shown as \" | \" and its tabs as a\n"
           "space. The closing summary is also printed as it is to standard output.\n"
           "\n"
           "Exit status: 0 the file was written, 1 it was not, 2 bad arguments.\n";
}
