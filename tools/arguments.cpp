/*
 * Turns the command line into one Arguments value that says what to do, or why the line is
 * refused, and holds the help text. Help and version are looked for first; then one pass sorts the
 * arguments into switches, whose values are checked as they are read, and paths, and only
 * afterwards are the paths given their roles, since these depend on which switches were seen.
 * Helpers report a problem as a non-empty string or as false, and the first problem ends the
 * parse. No file is opened or looked up here: paths are handled as text only.
 */
#include "tools/arguments.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "host/max_types.h"

namespace {

// Each switch ticks one box of the options dialog.
struct Switch {
    // The long name with its dashes, compared with the whole argument.
    const char* name;
    // A pointer to member, so that one loop can set whichever box the matching row names.
    bool ExportOptions::*flag;
};

// Both IsSwitch and TakeSwitch walk this table, so a new box is understood once it has a row here;
// the help text has to be extended by hand. Vertex weights are not a row, because their switches
// have three states and do not count as ticking a box.
const Switch kSwitches[] = {
    {"--bones", &ExportOptions::exportBones},
    {"--geometry", &ExportOptions::exportGeometry},
    {"--animation", &ExportOptions::exportAnimation},
    {"--materials", &ExportOptions::exportMaterials},
    {"--selected-bones-only", &ExportOptions::selectedBonesOnly},
    {"--no-smoothing", &ExportOptions::noSmoothing},
};

// The frame rate of --fps: a whole number that divides the host's ticks per
// second, so that every frame is a whole number of ticks. False with a
// one-line reason otherwise.
bool ParseFramesPerSecond(const std::string& text, int* fps, std::string* error) {
    // At most nine digits, so the largest number, 999999999, still fits an int and atoi cannot
    // overflow. Signs, spaces and decimal points are refused here, before any conversion.
    const bool digits = !text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string::npos;
    // Text that is not all digits becomes 0, which the range check below refuses together with a
    // typed 0.
    const int n = digits ? std::atoi(text.c_str()) : 0;
    // The test for 0 has to stand before the remainder, which would otherwise divide by zero. With
    // 4800 ticks, 30 passes at 160 ticks a frame, while 29 leaves a remainder of 15 and is
    // refused, as is anything above 4800.
    if (n <= 0 || TIME_TICKSPERSEC % n != 0) {
        *error = "--fps wants a frame rate that divides 4800 (such as 24, 25, 30 or 60), not '" + text + "'";
        return false;
    }
    *fps = n;
    return true;
}

// --read-timeout: seconds, digits with at most one decimal point, more than
// 0 and at most a million.
bool ParseSeconds(const std::string& text, double* seconds) {
    // strtod alone would also accept leading spaces, signs, exponents, "inf" and "nan"; the
    // character list keeps these out. Equal first and last positions of the point mean there is
    // one or none. ".5" and "5." pass, a lone "." does not.
    const bool plain = !text.empty() && text.size() <= 16 &&
                       text.find_first_not_of("0123456789.") == std::string::npos &&
                       text.find('.') == text.rfind('.') && text != ".";
    const double value = plain ? std::strtod(text.c_str(), nullptr) : 0;
    // A text refused above arrives as 0 and fails here too, so "0", "0.0" and "abc" all end the
    // same way, with seconds left untouched.
    if (!(value > 0 && value <= 1e6))
        return false;
    *seconds = value;
    return true;
}

// --read-memory: whole MiB, from 1 to 2^30 (a pebibyte).
bool ParseMegabytes(const std::string& text, long long* megabytes) {
    // Ten digits are needed because the upper bound, 1073741824, has ten. Such a number can exceed
    // 32 bits (9999999999 does), hence atoll and long long.
    const bool digits = !text.empty() && text.size() <= 10 && text.find_first_not_of("0123456789") == std::string::npos;
    const long long value = digits ? std::atoll(text.c_str()) : 0;
    // The bound also keeps the size in bytes, at most 2^50, well inside a long long.
    if (value < 1 || value > (1LL << 30))
        return false;
    *megabytes = value;
    return true;
}

// The budget of --max-triangles: 1 to the file's limit.
bool ParseMaxTriangles(const std::string& text, std::size_t* budget, std::string* error) {
    // Nine digits fit a long even where it has 32 bits.
    const bool digits = !text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string::npos;
    const long n = digits ? std::atol(text.c_str()) : 0;
    // The test for n below 1 comes first, so the cast to an unsigned type only sees positive
    // numbers. Text that is not a number has become 0 and gets the same message.
    if (n < 1 || static_cast<std::size_t>(n) > kMaxTriangles) {
        *error = "--max-triangles wants a number from 1 to " + std::to_string(kMaxTriangles) + ", not '" + text + "'";
        return false;
    }
    *budget = static_cast<std::size_t>(n);
    return true;
}

// A sheet cell's size, "WxH" in pixels, each side from 16 to 4096.
std::string ParseCellSize(const std::string& text, int* width, int* height) {
    // The first lower-case x splits the text. Without one, w is the whole text and h is empty, so
    // "320" is refused for its missing height; in "320x240x2" h is "240x2", which is refused for
    // not being all digits.
    const std::size_t x = text.find('x');
    const std::string w = text.substr(0, x), h = x == std::string::npos ? "" : text.substr(x + 1);
    // Gives the side in pixels, or 0 for anything unusable; 0 can stand for failure because valid
    // sides start at 16. Four digits are enough for 4096.
    const auto side = [](const std::string& digits) {
        const bool ok =
            !digits.empty() && digits.size() <= 4 && digits.find_first_not_of("0123456789") == std::string::npos;
        const int n = ok ? std::atoi(digits.c_str()) : 0;
        return n >= 16 && n <= 4096 ? n : 0;
    };
    // Both sides are checked before either is stored, so a bad height does not leave a new width
    // behind.
    if (!side(w) || !side(h))
        return "--preview-size wants WIDTHxHEIGHT in pixels, each from 16 to 4096, not '" + text + "'";
    *width = side(w);
    *height = side(h);
    return "";
}

// --jobs: 1 to 1024 conversions at once.
bool ParseJobs(const std::string& text, int* jobs) {
    // Four digits cover the upper bound of 1024, and anything longer is refused without being
    // converted.
    const bool digits = !text.empty() && text.size() <= 4 && text.find_first_not_of("0123456789") == std::string::npos;
    const int n = digits ? std::atoi(text.c_str()) : 0;
    if (n < 1 || n > 1024)
        return false;
    *jobs = n;
    return true;
}

// --scale: a finite number above 0, as C reads it ("2", "0.01", "1e-2").
bool ParseScale(const std::string& text, double* scale) {
    // The character list shuts out what strtod would otherwise read: "inf", "nan", hexadecimal
    // numbers and leading spaces. It still lets malformed text such as "1e" or "1-2" through to
    // the check of end below.
    if (text.empty() || text.size() > 32 || text.find_first_not_of("0123456789.eE+-") != std::string::npos)
        return false;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // strtod has to use up the whole text: for "1e" it stops before the e, so the text is refused.
    // The factor must also survive as a float: 1e39 is finite as a double but beyond a float's
    // range, and 1e-50 would become 0.
    if (end != text.c_str() + text.size() || !std::isfinite(value) || !(value > 0) ||
        !std::isfinite(static_cast<float>(value)) || static_cast<float>(value) <= 0)
        return false;
    *scale = value;
    return true;
}

// The value of a switch that takes one into parsed; "" or what is wrong.
std::string TakeValue(const std::string& name, const std::string& value, Arguments& parsed) {
    // Filled only by the parsers that word their own message; the other branches build theirs
    // here, around the value as it was typed.
    std::string error;
    // For most switches a repeat simply overwrites, so "--fps 24 --fps 30" ends with 30. Only
    // --output refuses a second use.
    if (name == "--fps")
        return ParseFramesPerSecond(value, &parsed.framesPerSecond, &error) ? "" : error;
    if (name == "--max-triangles")
        return ParseMaxTriangles(value, &parsed.maxTriangles, &error) ? "" : error;
    if (name == "--read-timeout")
        return ParseSeconds(value, &parsed.readTimeoutSeconds)
                   ? ""
                   : "--read-timeout wants seconds, a number above 0 (such as 120 or 0.5), not '" + value + "'";
    if (name == "--read-memory")
        return ParseMegabytes(value, &parsed.readMemoryMegabytes)
                   ? ""
                   : "--read-memory wants a whole number of megabytes above 0, not '" + value + "'";
    if (name == "--preview") {
        // Stored even when empty, which does no harm: the message returned with it makes
        // ParseArguments drop the whole of parsed. After a successful parse an empty previewPath
        // therefore means that no sheet was asked for.
        parsed.previewPath = value;
        return value.empty() ? "--preview needs the sheet's path" : "";
    }
    if (name == "--preview-size")
        return ParseCellSize(value, &parsed.previewWidth, &parsed.previewHeight);
    if (name == "--output") {
        // With -o the remaining paths are all inputs, so a second -o would leave unclear where
        // they go.
        if (parsed.outputOption)
            return "-o/--output is given twice";
        // A flag of its own, apart from outputPath, because TakePaths also fills outputPath when
        // the output is given as a plain path.
        parsed.outputOption = true;
        parsed.outputPath = value;
        return value.empty() ? "-o/--output needs the output file's or folder's path" : "";
    }
    if (name == "--jobs")
        return ParseJobs(value, &parsed.jobs)
                   ? ""
                   : "--jobs wants a number of conversions from 1 to 1024, not '" + value + "'";
    if (name == "--scale")
        return ParseScale(value, &parsed.scale)
                   ? ""
                   : "--scale wants a factor above 0 (such as 0.01 for centimetres to metres), not '" + value + "'";
    // What is left is --clip, since callers pass only names that TakesValue accepts. A new switch
    // listed there needs its own branch above this line, or its value would be taken for a clip.
    // Whether the clip exists cannot be known before the input is read.
    if (value.empty())
        return "--clip needs a clip's name or index, or all";
    parsed.clip = value;
    return "";
}

// For answers that need nothing else from the command line: the other fields keep their defaults.
Arguments Request(Arguments::Request request) {
    Arguments parsed;
    parsed.request = request;
    return parsed;
}

// Starts from a fresh Arguments, so nothing from a half-finished parse travels along with the
// error.
Arguments Invalid(const std::string& error) {
    Arguments parsed;
    parsed.request = Arguments::Request::Invalid;
    parsed.error = error;
    return parsed;
}

// True when one of names stands among the switches, before any "--".
bool HasSwitch(const std::vector<std::string>& args, std::initializer_list<const char*> names) {
    for (const std::string& arg : args) {
        // After "--" even "--help" is a path, just as in TakeSwitches.
        if (arg == "--")
            return false;
        for (const char* name : names) {
            // The whole argument has to match. "--help=1" is not found here and is later refused
            // by TakeSwitch as a switch that takes no value.
            if (arg == name)
                return true;
        }
    }
    return false;
}

// The short forms, as their long names.
std::string LongName(const std::string& arg) {
    static const char* const kShort[][2] = {
        {"-o", "--output"}, {"-j", "--jobs"}, {"-q", "--quiet"}, {"-v", "--verbose"}, {"-h", "--help"}};
    for (const auto& pair : kShort) {
        // Only the bare two-character form matches. A form with its value attached, such as "-j4",
        // must be cut to its first two characters by the caller.
        if (arg == pair[0])
            return pair[1];
    }
    // Long and unknown names come back unchanged, so callers can pass any argument through without
    // testing it first.
    return arg;
}

// The switches that take no value.
bool IsSwitch(const std::string& name) {
    // This list only decides the wording of an error, "takes no value" or "unknown option", when a
    // value was attached with '='. What the switches do is settled in TakeSwitch and, for help and
    // version, in ParseArguments.
    for (const char* flag : {"--help", "--version", "--info", "--no-simplify", "--quiet", "--verbose",
                             "--keep-textures", "--weights", "--single-weight", "--all"}) {
        if (name == flag)
            return true;
    }
    for (const Switch& option : kSwitches) {
        if (name == option.name)
            return true;
    }
    return false;
}

// Decides whether TakeSwitch consumes a value. Expects the long name, so short forms go through
// LongName first. Each name here must be handled in TakeValue, whose last branch takes whatever it
// does not recognise as --clip.
bool TakesValue(const std::string& name) {
    for (const char* valued : {"--clip", "--fps", "--max-triangles", "--read-timeout", "--read-memory", "--preview",
                               "--preview-size", "--output", "--jobs", "--scale"}) {
        if (name == valued)
            return true;
    }
    return false;
}

// The switch args[*i] into parsed; a switch with a value takes it after '='
// or as the next argument (and *i moves past it). Sets *ticksABox for the
// switches of the dialog's boxes and --all. Returns "" when the switch is
// understood, else what is wrong.
std::string TakeSwitch(const std::vector<std::string>& args, std::size_t* i, Arguments& parsed, bool* ticksABox) {
    // A reference into args, which nobody changes, so it still names the switch after *i has moved
    // on to the value.
    const std::string& given = args[*i];
    // "-j4" and "-oout.ms3d", as getopt reads them.
    if (given.size() > 2 && given[1] != '-' && TakesValue(LongName(given.substr(0, 2))))
        return TakeValue(LongName(given.substr(0, 2)), given.substr(2), parsed);
    // Only long forms are split at '=', and only at the first one: "--output=a=b.ms3d" gives the
    // value "a=b.ms3d". A short form with attached text has already been handled above.
    const std::size_t equals = given.rfind("--", 0) == 0 ? given.find('=') : std::string::npos;
    const std::string arg = LongName(equals == std::string::npos ? given : given.substr(0, equals));
    // "--fps=" passes an empty value on, and TakeValue refuses it; a switch that ends the command
    // line has no value at all and is refused here.
    if (TakesValue(arg)) {
        if (equals != std::string::npos)
            return TakeValue(arg, given.substr(equals + 1), parsed);
        if (*i + 1 >= args.size())
            return arg + " needs a value";
        // Moving *i makes the caller's loop step over the value, which would otherwise be read
        // again as a path or a switch. The next argument is taken as it stands, even if it starts
        // with '-'.
        return TakeValue(arg, args[++*i], parsed);
    }
    // Switches with a value have returned by now, so an equals sign is an error in any case.
    if (equals != std::string::npos)
        return IsSwitch(arg) ? arg + " takes no value" : "unknown option '" + given + "'";
    // The switches from here down to the weights return before *ticksABox is set.
    // "--keep-textures" or "--weights" alone therefore still exports everything.
    if (arg == "--info") {
        parsed.request = Arguments::Request::Info;
        return "";
    }
    if (arg == "--no-simplify") {
        parsed.noSimplify = true;
        return "";
    }
    if (arg == "--quiet" || arg == "--verbose") {
        (arg == "--quiet" ? parsed.quiet : parsed.verbose) = true;
        // Checked after the flag is set, so the clash is noticed in either order, while the same
        // switch given twice is accepted.
        return parsed.quiet && parsed.verbose ? "--quiet and --verbose exclude each other" : "";
    }
    if (arg == "--keep-textures") {
        parsed.keepTextures = true;
        return "";
    }
    // The weights switches refine what the box switches ask for.
    if (arg == "--weights" || arg == "--single-weight") {
        const auto wanted = arg == "--weights" ? Arguments::Weights::On : Arguments::Weights::Off;
        // Repeating the same switch is harmless; only the opposite of an earlier choice is
        // refused. Default means that neither has been given so far.
        if (parsed.weights != Arguments::Weights::Default && parsed.weights != wanted)
            return "--weights and --single-weight exclude each other";
        parsed.weights = wanted;
        return "";
    }
    *ticksABox = true;
    // --all counts as a box as well, although TakeSwitches would set the same flag if no box were
    // ticked. Beside "--bones" it has to be said, because that switch turns the default off.
    if (arg == "--all") {
        parsed.all = true;
        return "";
    }
    // An unknown switch gets this far too and has already set *ticksABox; that does not matter,
    // since its error ends the parse.
    for (const Switch& option : kSwitches) {
        if (arg == option.name) {
            // The member access binds tighter than .*, so this reads option.flag first and then
            // sets the box it points to in parsed.options.
            parsed.options.*option.flag = true;
            return "";
        }
    }
    return "unknown option '" + given + "'";
}

// Every switch into parsed and every other argument, in order, into paths;
// "--" ends the switches. Without any switch of a box, "All" is pressed.
// *exporting: a switch other than the preview's was given. Returns "" or
// what is wrong.
std::string TakeSwitches(const std::vector<std::string>& args, Arguments& parsed, std::vector<std::string>& paths,
                         bool* exporting) {
    // Gathers over all switches whether any of them ticked a box; TakeSwitch only ever sets it to
    // true.
    bool anyBox = false;
    bool switchesEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" and an empty argument count as paths. The empty one is kept so that TakePaths
        // can say which path is empty, and testing for it first makes arg[0] meaningful.
        if (switchesEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            paths.push_back(arg);
        } else if (arg == "--") {
            switchesEnded = true;
        } else {
            // Cut at '=' so that "--preview=sheet.png" is recognised as the preview's switch too.
            // Without an equals sign the whole argument is the name.
            const std::string name = arg.substr(0, arg.find('='));
            *exporting = *exporting || (name != "--preview" && name != "--preview-size");
            // May advance i past a value, so a switch's value never reaches the path branch.
            std::string error = TakeSwitch(args, &i, parsed, &anyBox);
            if (!error.empty())
                return error;
        }
    }
    // Can only be decided after the last argument, because a box may be ticked anywhere, even
    // behind the paths.
    if (!anyBox)
        parsed.all = true;
    // Compares the value, not whether the switch was given, and relies on maxTriangles starting
    // out as kMaxTriangles. Naming exactly that limit beside --no-simplify is thus accepted, as it
    // asks for nothing different. Done after the loop, so the order of the two switches does not
    // matter.
    if (parsed.noSimplify && parsed.maxTriangles != kMaxTriangles)
        return "--max-triangles and --no-simplify exclude each other";
    return "";
}

// The paths into parsed: INPUT alone with --info, FILE alone with only the
// preview's switches, else OUTPUT alone or INPUT then OUTPUT. The sheet may
// not replace any of them.
Arguments TakePaths(Arguments parsed, const std::vector<std::string>& paths, bool exporting) {
    // Stands before the roles are given out, so it covers inputs and a plainly given output alike
    // in every form of the command.
    for (const std::string& path : paths) {
        if (!parsed.previewPath.empty() && path == parsed.previewPath)
            return Invalid("the preview sheet would replace '" + path + "'");
    }
    if (parsed.request == Arguments::Request::Info && !parsed.previewPath.empty())
        return Invalid("--info writes nothing to preview");
    // Preview alone: "--preview s.png a.ms3d" draws a.ms3d, while "--preview s.png a.fbx a.ms3d"
    // has two paths and goes on as an export that also gets a sheet. Since --info and -o both set
    // exporting, neither can end up here.
    if (!parsed.previewPath.empty() && !exporting && paths.size() == 1) {
        parsed.request = Arguments::Request::Preview;
        parsed.inputPath = paths[0];
        // The file to draw goes into inputPath alone; inputPaths is not filled for this request.
        return paths[0].empty() ? Invalid("the path of the file to preview is empty") : parsed;
    }
    if (parsed.request == Arguments::Request::Info && parsed.outputOption)
        return Invalid("--info writes nothing: leave out -o/--output");
    // Returns in every case, so the rules below deal with exports only.
    if (parsed.request == Arguments::Request::Info) {
        if (paths.size() != 1)
            return Invalid("--info takes one input path, got " + std::to_string(paths.size()));
        if (paths[0].empty())
            return Invalid("the input path is empty");
        parsed.inputPath = paths[0];
        // The same path is stored in both forms, the single one and the list, as for an export
        // with one input.
        parsed.inputPaths = {paths[0]};
        return parsed;
    }
    // The output is already known and was checked for emptiness in TakeValue, so all paths are
    // inputs, however many there are.
    if (parsed.outputOption) {
        for (const std::string& path : paths) {
            if (path.empty())
                return Invalid("an input path is empty");
        }
        parsed.inputPaths = paths;
        // No path is allowed here: an empty inputPath with an empty list stands for the built-in
        // demo scene.
        parsed.inputPath = paths.empty() ? "" : paths[0];
        return parsed;
    }
    if (paths.empty())
        return Invalid("missing the output path");
    // Without -o a third path would have no clear role, so the message points to the form that
    // takes several inputs.
    if (paths.size() > 2)
        return Invalid("an input and an output path expected, got " + std::to_string(paths.size()) +
                       " paths (for several inputs name the output folder with -o DIR)");
    // With a single path this is skipped and inputPath stays empty, which selects the demo scene;
    // the path is then the output.
    if (paths.size() == 2) {
        if (paths[0].empty())
            return Invalid("the input path is empty");
        parsed.inputPath = paths[0];
        parsed.inputPaths = {paths[0]};
    }
    // The last path is the output whether there are one or two, and the check for no paths above
    // guarantees that back() exists.
    if (paths.back().empty())
        return Invalid("the output path is empty");
    parsed.outputPath = paths.back();
    return parsed;
}

} // namespace

// The entry point. A refusal is not thrown but returned with request set to Invalid and error
// filled, so the caller has to look at request before using any other field.
Arguments ParseArguments(const std::vector<std::string>& args) {
    // Looked for before anything is parsed, so help is given even when another argument is wrong.
    // It also wins over --version, wherever the two stand.
    if (HasSwitch(args, {"--help", "-h"}))
        return Request(Arguments::Request::Help);
    if (HasSwitch(args, {"--version"}))
        return Request(Arguments::Request::Version);
    Arguments parsed;
    std::vector<std::string> paths;
    bool exporting = false;
    // On an error parsed may be half filled; it is left behind and a fresh Invalid result is
    // returned instead.
    const std::string error = TakeSwitches(args, parsed, paths, &exporting);
    if (!error.empty())
        return Invalid(error);
    parsed = TakePaths(parsed, paths, exporting);
    // Default and Off both give false here. The caller can still tell "not said" from
    // --single-weight by parsed.weights, which keeps all three states.
    parsed.options.exportVertexWeights = parsed.weights == Arguments::Weights::On;
    return parsed;
}

namespace {

// Adjacent literals join into one string, so each row needs its own \n. The limits and defaults
// are plain text here: a changed bound in a parser above, such as 4800, 65534 or the table of
// boxes, has to be changed in these rows as well.
const char kUsageText[] = "Usage: ms3dexport [OPTIONS] [INPUT] OUTPUT.ms3d [--preview SHEET.png]\n"
                          "       ms3dexport [OPTIONS] -o OUTPUT.ms3d|FOLDER INPUT\n"
                          "       ms3dexport [OPTIONS] -o FOLDER INPUT...\n"
                          "       ms3dexport --info INPUT\n"
                          "       ms3dexport --preview SHEET.png [--preview-size WxH] FILE.ms3d\n"
                          "\n"
                          "Converts scene files (glTF, FBX, Collada, DirectX .x, B3D, MD5, OBJ, SMD and\n"
                          "every other format Debian's assimp reads) to MilkShape 3D files, through the\n"
                          "same export operation as the 3ds Max plug-in. Without INPUT, the built-in demo\n"
                          "scene is exported (bones Hip and Spine, a box-shaped mesh Body with the\n"
                          "material Skin). OUTPUT must end in .ms3d, and no output ever replaces an\n"
                          "input: either slip is refused before anything is read. The output file's name\n"
                          "is written in lower case. Without any of the switches --bones, --geometry,\n"
                          "--animation, --materials, --selected-bones-only, --no-smoothing and --all,\n"
                          "everything is exported.\n"
                          "\n"
                          "What to export:\n"
                          "  --bones                bone nodes as joints\n"
                          "  --geometry             geometric objects as meshes\n"
                          "  --animation            the joints' keys (needs --bones)\n"
                          "  --materials            the meshes' materials (needs --geometry)\n"
                          "  --selected-bones-only  only selected bones\n"
                          "  --no-smoothing         flat normals on every triangle\n"
                          "  --all                  bones, geometry, animation and materials\n"
                          "  --weights              up to four weighted joints per vertex (needs --bones\n"
                          "                         or --all; the default for a skinned INPUT)\n"
                          "  --single-weight        one joint per vertex, its strongest\n"
                          "  --clip NAME|N|all      the clip of INPUT to export: by name, by 0-based index,\n"
                          "                         or all clips one after another, a frame apart, with\n"
                          "                         each one's first and last frame printed (default: the\n"
                          "                         first clip)\n"
                          "  --fps N                frames per second of the file; N must divide 4800\n"
                          "                         (default 30)\n"
                          "  --scale F              every position (vertices, joints, keys) times F, a\n"
                          "                         number above 0 (0.01 turns centimetres into metres)\n"
                          "  --max-triangles N      simplify INPUT's meshes to at most N triangles and N\n"
                          "                         vertices in all (1 to 65534, the file's limit and the\n"
                          "                         default; 32767 for readers counting in signed 16 bits)\n"
                          "  --no-simplify          never simplify: objects past the file's limits are\n"
                          "                         left out, each with a message\n"
                          "\n"
                          "Where to write:\n"
                          "  -o, --output PATH      the output: a file ending in .ms3d, or a folder, which\n"
                          "                         gets <INPUT's name in lower case>.ms3d for each INPUT\n"
                          "                         (one INPUT or several; textures beside them)\n"
                          "  -j, --jobs N           convert N inputs at once (default: one per core); each\n"
                          "                         file is the same as when converted alone\n"
                          "  --keep-textures        keep a texture already beside the output even when the\n"
                          "                         source's differs (by default it is replaced)\n"
                          "\n"
                          "Reading:\n"
                          "  --read-timeout S       give up reading INPUT after S seconds (default 120)\n"
                          "  --read-memory MB       give up reading INPUT past MB megabytes of address\n"
                          "                         space (default 4096, or 64 times INPUT's size)\n"
                          "  --info                 print the meshes (with their total and whether it is\n"
                          "                         past the budget), materials, bones, clips and the\n"
                          "                         skinned vertices by how many bones weigh on them\n"
                          "                         found in INPUT, and write nothing\n"
                          "\n"
                          "Preview:\n"
                          "  --preview SHEET.png    read the written file back and draw it into a PNG\n"
                          "                         sheet: the rest pose, then six frames of each clip;\n"
                          "                         alone with one path, draw that file as it is\n"
                          "  --preview-size WxH     a sheet cell's size in pixels (default 320x240)\n"
                          "\n"
                          "Messages:\n"
                          "  -q, --quiet            print only errors\n"
                          "  -v, --verbose          print every warning of the reader as it gives it (by\n"
                          "                         default those of one kind are counted in one line)\n"
                          "  -h, --help             print this help and exit\n"
                          "  --version              print the version and exit\n"
                          "\n"
                          "A switch's value may also follow an equals sign: --fps=24, --output=out.ms3d.\n"
                          "\"--\" ends the switches, so that a path may start with '-'.\n"
                          "\n"
                          "From INPUT are converted: every mesh as one object named after its node\n"
                          "(polygons triangulated, texture coordinates of the first channel, the source's\n"
                          "hard edges), placed as in the source; each material's name, colours, opacity,\n"
                          "shininess and diffuse texture. Every texture the file names is put beside\n"
                          "OUTPUT (embedded ones written out, external ones copied from INPUT's folder\n"
                          "and the folders below it only, found whatever the letter case of their name;\n"
                          "none larger than 256 MiB). A copy from an earlier run that differs is\n"
                          "replaced, with a note; a link, pipe or device at a texture's name is never\n"
                          "written through; a second texture of a taken name gets \"_2\". Not converted:\n"
                          "points and lines, cameras, lights, further UV channels, vertex colours, other\n"
                          "texture kinds. Meshes past the file's 65534 vertices or triangles (or\n"
                          "--max-triangles) are simplified to fit, every mesh kept, with a warning that\n"
                          "says how far the surface moved.\n"
                          "\n"
                          "Skeletons and animation: every node a skin's bones name or a clip animates,\n"
                          "with its ancestors, becomes a bone. The file rests in the source's bind pose,\n"
                          "skinned vertices where the source binds them, and each vertex keeps up to four\n"
                          "weighted bones in the file's extension (its strongest alone with\n"
                          "--single-weight). The model's comment names the source file (and, with --clip\n"
                          "all, the clips' frames). A mesh without skin under an animated node moves with\n"
                          "it. The clip's rotation and position keys become the joints' keys, at the\n"
                          "source's key times. A joint that both turns at rest and moves gets a parent\n"
                          "\"<name>_move\" that carries the moves, so the file plays alike in MilkShape\n"
                          "3D, assimp and Irrlicht. Not converted: scale keys (a note says so), weights\n"
                          "that are not numbers, negative or name no node (a warning says so), more\n"
                          "than four joints per vertex.\n"
                          "\n"
                          "Messages go to standard error, one line each, at most 300 characters: the\n"
                          "reader's as \"ms3dexport: warning: ...\", errors as \"ms3dexport: ...\", and the\n"
                          "export's own as \"Caption: text\" (\"Done: ...\" for its summary, which is also\n"
                          "printed as it is to standard output). With several inputs every line names\n"
                          "its input, and the run ends with one line counting the files converted.\n"
                          "Control characters in names are shown as \\xNN.\n"
                          "\n"
                          "Exit status: 0 every file was written (or --info printed), 1 one was not (an\n"
                          "INPUT cannot be read, or a file cannot be written) or the preview cannot be\n"
                          "drawn, 2 bad arguments (nothing is then written).\n"
                          "\n"
                          "Examples:\n"
                          "  ms3dexport robot.gltf robot.ms3d          one file\n"
                          "  ms3dexport -o out/ -j 4 models/*.fbx      a folder of files, four at once\n"
                          "  ms3dexport --clip Walk robot.fbx walk.ms3d\n"
                          "                                            one clip; --clip all for every one\n"
                          "  ms3dexport --max-triangles 5000 city.obj city.ms3d\n"
                          "                                            a budget for the meshes\n"
                          "  ms3dexport --scale 0.01 hero.fbx hero.ms3d\n"
                          "                                            centimetres to metres\n"
                          "  ms3dexport robot.gltf robot.ms3d --preview robot.png\n"
                          "                                            the file drawn, to check it\n"
                          "  ms3dexport --info robot.gltf              what the file holds\n";

} // namespace

// Points to a constant that lives as long as the program; the caller must not free it.
const char* UsageText() { return kUsageText; }
