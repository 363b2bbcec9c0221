// The command-line program: argument parsing, the one-line form of message
// boxes, and whole runs in-process with their output and exit status.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/assimp_oracle.h"
#include "support/test_support.h"
#include "tools/arguments.h"
#include "tools/box_printer.h"
#include "tools/export_command.h"

namespace {

// One command line and what parsing it must give. How many fields count depends on request:
// Invalid rows use only error, Help and Version rows need just an empty message, and Export rows
// have the remaining fields compared.
struct ParseCase {
    std::vector<std::string> args;
    Arguments::Request request;
    // True with --all or when no part is chosen. --bones or --selected-bones-only makes it false,
    // while --weights and --single-weight alone leave it true.
    bool all;
    // bones, geometry, animation, materials, selected bones only, no
    // smoothing, vertex weights
    std::string flags;
    // The last path given; rows that also name an input do not check the input.
    std::string outputPath;
    std::string error; // a part of the message, for Invalid
};

// Each option has a fixed place, so a mismatch shows at once which one is wrong: bones with vertex
// weights gives "B-----W".
std::string Flags(const ExportOptions& o) {
    std::string flags;
    flags += o.exportBones ? 'B' : '-';
    flags += o.exportGeometry ? 'G' : '-';
    flags += o.exportAnimation ? 'A' : '-';
    flags += o.exportMaterials ? 'M' : '-';
    flags += o.selectedBonesOnly ? 'S' : '-';
    flags += o.noSmoothing ? 'N' : '-';
    flags += o.exportVertexWeights ? 'W' : '-';
    return flags;
}

using R = Arguments::Request;

// Several rows settle precedence. --help wins over an unknown option before it and over a
// --version after it, but behind "--" it is an ordinary path. A lone "-" is a path too, while "-b"
// is an unknown option. An empty path gets a message of its own, apart from a missing one.
const ParseCase kParseCases[] = {
    {{"out.ms3d"}, R::Export, true, "-------", "out.ms3d", ""},
    {{"--all", "out.ms3d"}, R::Export, true, "-------", "out.ms3d", ""},
    {{"--bones", "out.ms3d"}, R::Export, false, "B------", "out.ms3d", ""},
    {{"out.ms3d", "--geometry", "--materials"}, R::Export, false, "-G-M---", "out.ms3d", ""},
    {{"--bones", "--animation", "--geometry", "--materials", "x"}, R::Export, false, "BGAM---", "x", ""},
    {{"--selected-bones-only", "out.ms3d"}, R::Export, false, "----S--", "out.ms3d", ""},
    {{"--no-smoothing", "--all", "o"}, R::Export, true, "-----N-", "o", ""},
    {{"--bones", "--bones", "o"}, R::Export, false, "B------", "o", ""},
    {{"--", "--bones"}, R::Export, true, "-------", "--bones", ""},
    {{"--geometry", "--", "-odd.ms3d"}, R::Export, false, "-G-----", "-odd.ms3d", ""},
    {{"-"}, R::Export, true, "-------", "-", ""},
    {{"--help"}, R::Help, false, "-------", "", ""},
    {{"--bogus", "--help"}, R::Help, false, "-------", "", ""},
    {{"--version", "x", "y"}, R::Version, false, "-------", "", ""},
    {{"--help", "--version"}, R::Help, false, "-------", "", ""},
    {{"--", "--help"}, R::Export, true, "-------", "--help", ""},
    {{}, R::Invalid, false, "-------", "", "missing the output path"},
    {{"--bones"}, R::Invalid, false, "-------", "", "missing the output path"},
    {{"in.glb", "b.ms3d", "c.ms3d"}, R::Invalid, false, "-------", "", "an input and an output path expected, got 3"},
    {{"--bogus", "out.ms3d"}, R::Invalid, false, "-------", "", "unknown option '--bogus'"},
    {{"-b", "out.ms3d"}, R::Invalid, false, "-------", "", "unknown option '-b'"},
    {{"--Bones", "out.ms3d"}, R::Invalid, false, "-------", "", "unknown option '--Bones'"},
    {{""}, R::Invalid, false, "-------", "", "the output path is empty"},
    {{"--weights", "o"}, R::Export, true, "------W", "o", ""},
    {{"--bones", "--weights", "in.glb", "o"}, R::Export, false, "B-----W", "o", ""},
    {{"--single-weight", "in.glb", "o"}, R::Export, true, "-------", "o", ""},
    {{"--weights", "--weights", "o"}, R::Export, true, "------W", "o", ""},
    {{"--weights", "--single-weight", "o"}, R::Invalid, false, "-------", "", "exclude each other"},
    // Without --weights the box is clear here; a converted skin ticks it.
    {{"in.glb", "o"}, R::Export, true, "-------", "o", ""},
    {{"--bones", "--single-weight", "in.glb", "o"}, R::Export, false, "B------", "o", ""},
};

// Empty on purpose: it only ties the parameter type to the suite name that TEST_P and the
// instantiation share.
class ParseArgumentsTable : public ::testing::TestWithParam<ParseCase> {};

struct CommandRun {
    int status;
    std::string out;
    std::string err;
};

// Runs the command inside the test process with string streams in place of the standard ones, so
// the status and both outputs can be checked separately.
CommandRun RunCommand(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunExportCommand(args, out, err);
    return CommandRun{status, out.str(), err.str()};
}

// The line expected on the error stream for a summary box, whose caption is "Done".
std::string OneLine(const std::string& text) { return OneLineBox("Done", text); }

} // namespace

TEST_P(ParseArgumentsTable, Parses) {
    const ParseCase& c = GetParam();
    const Arguments parsed = ParseArguments(c.args);
    EXPECT_EQ(parsed.request, c.request);
    if (c.request == R::Invalid) {
        // Only a part of the message is compared. An Invalid row needs a non-empty error, because
        // an empty one would be found in whatever text came back.
        EXPECT_NE(parsed.error.find(c.error), std::string::npos) << parsed.error;
        return;
    }
    EXPECT_TRUE(parsed.error.empty());
    // The other columns of Help and Version rows are fillers and are not compared.
    if (c.request != R::Export)
        return;
    EXPECT_EQ(parsed.all, c.all);
    EXPECT_EQ(Flags(parsed.options), c.flags);
    EXPECT_EQ(parsed.outputPath, c.outputPath);
}

// Tests are named by row index, such as Cases/ParseArgumentsTable.Parses/0, so a row inserted in
// the middle renumbers the ones after it.
INSTANTIATE_TEST_SUITE_P(Cases, ParseArgumentsTable, ::testing::ValuesIn(kParseCases));

TEST(BoxLines, LineBreaksAndTabsBecomeOneReadableLine) {
    EXPECT_EQ(OneLineBox("Note", "plain"), "Note: plain");
    EXPECT_EQ(OneLineBox("Error", "Could not write file:\n/tmp/x.ms3d"), "Error: Could not write file: | /tmp/x.ms3d");
    // Runs collapse: the two tabs become one space and the two line breaks a single " | ".
    EXPECT_EQ(OneLineBox("Done", "facecount:\t\t0\n\nFor updates:\nhttp://x/"),
              "Done: facecount: 0 | For updates: | http://x/");
    // A break at the end leaves no separator behind.
    EXPECT_EQ(OneLineBox("Note", "Modifier 9\n"), "Note: Modifier 9");
    // A carriage return with its line feed counts as one break, not two.
    EXPECT_EQ(OneLineBox("Warning", "a\r\nb"), "Warning: a | b");
    // With no text, the caption, the colon and the space still appear.
    EXPECT_EQ(OneLineBox("Body", ""), "Body: ");
}

TEST(Command, HelpAndVersionGoToStandardOutput) {
    const CommandRun help = RunCommand({"--help"});
    // Help and version share the exit status of a successful export, although no file is written.
    EXPECT_EQ(help.status, kExitWritten);
    EXPECT_EQ(help.out, UsageText());
    EXPECT_NE(help.out.find("Usage: ms3dexport [OPTIONS] [INPUT] OUTPUT.ms3d"), std::string::npos);
    EXPECT_NE(help.out.find("ms3dexport --info INPUT"), std::string::npos);
    EXPECT_TRUE(help.err.empty());
    const CommandRun version = RunCommand({"--version"});
    EXPECT_EQ(version.status, kExitWritten);
    EXPECT_EQ(version.out, "ms3dexport 1.1\n");
}

TEST(Command, BadArgumentsExitWith2AndWriteNothing) {
    TempDir dir;
    const std::string path = dir / "out.ms3d";
    // In turn: an unknown option, no path at all, too many paths, animation without bones,
    // materials alone, and animation with geometry but still no bones.
    const std::vector<std::vector<std::string>> runs = {{"--bogus", path},     {},
                                                        {path, path, path},    {"--animation", path},
                                                        {"--materials", path}, {"--animation", "--geometry", path}};
    for (const auto& args : runs) {
        const CommandRun run = RunCommand(args);
        EXPECT_EQ(run.status, kExitBadArguments);
        // Searching backwards from position 0 can match only at the start, so this tests that the
        // message begins with the program's name.
        EXPECT_EQ(run.err.rfind("ms3dexport: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find("--help"), std::string::npos);
        EXPECT_TRUE(run.out.empty());
    }
    EXPECT_NE(RunCommand({"--animation", path}).err.find("--animation needs --bones"), std::string::npos);
    // The runs that name a path all point into this directory, so an empty listing shows that
    // arguments are refused before an output file is created.
    EXPECT_TRUE(dir.Entries().empty());
}

TEST(Command, SelectedBonesOnlyWritesThe397ByteFile) {
    TempDir dir;
    const std::string path = dir / "out.ms3d";
    // The switch turns the export of everything off without choosing a part itself, so nothing of
    // the scene gets into the file.
    const CommandRun run = RunCommand({"--selected-bones-only", path});
    EXPECT_EQ(run.status, kExitWritten);
    EXPECT_EQ(ReadFileBytes(path), EmptyExportBytes());
    EXPECT_TRUE(AssimpAccepts(path));
    // The material count is 0 although the file holds one material: the default one is written but
    // not counted.
    const std::string summary = SummaryText(0, 0, 0, 0, 0, 0, 0);
    // The summary goes to standard output with its line breaks, and the same box goes to the error
    // stream as one line.
    EXPECT_EQ(run.out, summary + "\n");
    EXPECT_EQ(run.err, OneLine(summary) + "\n");
}

TEST(Command, NoOptionExportsEverythingOfTheDemoScene) {
    TempDir dir;
    const std::string path = dir / "demo.ms3d";
    // The single path is the output; with no input given, the demo scene is exported.
    const CommandRun run = RunCommand({path});
    EXPECT_EQ(run.status, kExitWritten);
    // Hip and Spine, Body's 8 vertices and 12 faces, the material Skin,
    // Spine's two rotation keys, one group.
    EXPECT_EQ(run.out, SummaryText(2, 8, 12, 1, 2, 0, 1) + "\n");
    AssimpView view;
    ASSERT_TRUE(AssimpAccepts(path, &view));
    // Asserted rather than expected, because the next line indexes the first mesh.
    ASSERT_EQ(view.meshes.size(), 1u);
    EXPECT_EQ(view.meshes[0].triangles, 12u);
    EXPECT_TRUE(view.HasEdge("Hip", "Spine"));
}

TEST(Command, UnwritableTargetExitsWith1AfterTheErrorBox) {
    TempDir dir;
    // The directory "missing" does not exist, so the file cannot be opened for writing.
    const std::string path = dir / "missing/demo.ms3d";
    const CommandRun run = RunCommand({"--bones", path});
    EXPECT_EQ(run.status, kExitNotWritten);
    const std::string firstLine = run.err.substr(0, run.err.find('\n'));
    EXPECT_EQ(firstLine, "Error: Could not write file: | " + path);
    // The leading line break requires the summary to start a later line than the error. It still
    // counts the two joints, although no file came of them.
    EXPECT_NE(run.err.find("\nDone: number of joints: 2 | "), std::string::npos);
    // The failed export must not have created the missing directory either.
    EXPECT_TRUE(dir.Entries().empty());
}

// Names from a scene file reach the terminal with their control characters
// shown as \xNN: a line break in a node name forges no "ms3dexport:" line,
// an escape code moves no cursor. Warnings, cannot-read lines, boxes and
// --info alike.
TEST(Command, ControlCharactersInNamesAreShownAsEscapes) {
    // The caption is escaped as well. Line breaks and tabs keep their usual treatment, as " | "
    // and a space; only the other control characters turn into \xNN.
    EXPECT_EQ(OneLineBox("Note\x1b", "mesh 'a\x1b[2Jb' Skin\nmodifier\x7f\tend"),
              "Note\\x1B: mesh 'a\\x1B[2Jb' Skin | modifier\\x7F end");

    TempDir dir;
    const std::string input = dir / "evil.gltf";
    const std::string scene = R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
        "nodes": [{"name": "Evil\nms3dexport: warning: forged\u001b[2J", "mesh": 0}],
        "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "TEXCOORD_0": 1}, "material": 0}]}],
        "materials": [{"name": "Red\u0007", "pbrMetallicRoughness": {"baseColorTexture": {"index": 0}}}],
        "textures": [{"source": 0}], "images": [{"uri": "t\u001b]0;x.png"}],
        "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3",
                       "min": [0, 0, 0], "max": [1, 1, 0]},
                      {"bufferView": 1, "componentType": 5126, "count": 3, "type": "VEC2"}],
        "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36},
                        {"buffer": 0, "byteOffset": 36, "byteLength": 24}],
        "buffers": [{"byteLength": 60, "uri": "data:application/octet-stream;base64,AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAAAAAAAAAAAAAAAIA/AAAAAAAAAAAAAIA/"}]})";
    WriteFileBytes(input, Ascii(scene.c_str()));

    const CommandRun run = RunCommand({"--all", input, dir / "out.ms3d"});
    ASSERT_EQ(run.status, kExitWritten) << run.err;
    // The image is not in the directory, which brings up the warning with its name; the export
    // still succeeds. The leading line break makes sure that the warning starts a line.
    EXPECT_NE(run.err.find("\nms3dexport: warning: texture 't\\x1B]0;x.png' not found;"), std::string::npos) << run.err;
    const CommandRun info = RunCommand({"--info", input});
    // The name appears cut to its first 31 characters, the line break counting as one: 4 for
    // "Evil", 1 for the break and 26 up to "forge". The escape code behind that is cut off, so the
    // texture's name below is what covers escape codes here.
    EXPECT_NE(info.out.find("   Evil\\x0Ams3dexport: warning: forge  "), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("   Red\\x07  t\\x1B]0;x.png\n"), std::string::npos) << info.out;
    // The file does not exist; its name has to come back escaped inside the quotes of the error.
    const CommandRun missing = RunCommand({"--info", dir / "a\nb\x1b[1m.glb"});
    EXPECT_EQ(missing.err,
              "ms3dexport: cannot read '" + dir.Path() + "/a\\x0Ab\\x1B[1m.glb': No such file or directory\n");
    // Unlike in a box's text, a carriage return in an option is escaped rather than taken as a
    // line break.
    const CommandRun bad = RunCommand({"--bogus\r\x1b[A", dir / "out.ms3d"});
    EXPECT_EQ(bad.err.substr(0, bad.err.find('\n')), "ms3dexport: unknown option '--bogus\\x0D\\x1B[A'");

    // No byte but the line ends (and the summary's tabs) is a control character.
    for (const std::string* text : {&run.err, &info.out, &missing.err, &bad.err}) {
        std::istringstream lines(*text);
        for (std::string line; std::getline(lines, line);) {
            // getline has already removed the line feeds. The cast keeps bytes from 0x80 up from
            // being negative where char is signed, which would count them as control characters.
            for (char c : line)
                EXPECT_FALSE((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f) << line;
        }
    }
}

// The pipeline switches: short forms, values after '=' or attached to a
// short switch, -o making every path an INPUT.
TEST(ParseArgumentsPipeline, ValuesShortFormsAndTheOutputOption) {
    const Arguments equals = ParseArguments({"--fps=24", "--clip=Walk", "--max-triangles=500", "in.glb", "o.ms3d"});
    EXPECT_EQ(equals.request, R::Export) << equals.error;
    EXPECT_EQ(equals.framesPerSecond, 24);
    EXPECT_EQ(equals.clip, "Walk");
    EXPECT_EQ(equals.maxTriangles, 500u);

    // Without -o the last path would be the output; with it both paths are inputs, kept in the
    // order given.
    const Arguments batch = ParseArguments({"-j", "3", "-q", "--keep-textures", "-o", "out", "a.glb", "b.fbx"});
    EXPECT_EQ(batch.request, R::Export) << batch.error;
    EXPECT_EQ(batch.jobs, 3);
    EXPECT_TRUE(batch.quiet && batch.keepTextures && batch.outputOption);
    EXPECT_EQ(batch.outputPath, "out");
    EXPECT_EQ(batch.inputPaths, (std::vector<std::string>{"a.glb", "b.fbx"}));

    // What follows the letter of a short switch is its value: "-j4" gives 4 and "-oout.ms3d" gives
    // "out.ms3d". A single input is also available as inputPath.
    const Arguments attached = ParseArguments({"-j4", "-oout.ms3d", "--verbose", "--scale=0.01", "a.glb"});
    EXPECT_EQ(attached.jobs, 4);
    EXPECT_EQ(attached.outputPath, "out.ms3d");
    EXPECT_EQ(attached.inputPath, "a.glb");
    EXPECT_TRUE(attached.verbose);
    EXPECT_DOUBLE_EQ(attached.scale, 0.01);

    EXPECT_EQ(ParseArguments({"-h"}).request, R::Help);
    EXPECT_EQ(ParseArguments({"x", "-h", "y"}).request, R::Help);
    // An output given by option does not require an input, so the list stays empty.
    EXPECT_EQ(ParseArguments({"--output", "demo.ms3d"}).inputPaths.size(), 0u);

    // As in the table above, error is only a part of the expected message. Messages use the long
    // name even for a short switch, so "-j 0" is reported as --jobs. In "--scale -2" the second
    // word is read as the value despite its dash, and is refused for its range rather than as an
    // unknown option.
    const struct {
        std::vector<std::string> args;
        const char* error;
    } bad[] = {
        {{"--bones=1", "o.ms3d"}, "--bones takes no value"},
        {{"--fps=", "o.ms3d"}, "--fps wants"},
        {{"-j", "0", "o.ms3d"}, "--jobs wants"},
        {{"--jobs=many", "o.ms3d"}, "--jobs wants"},
        {{"-q", "-v", "o.ms3d"}, "exclude each other"},
        {{"-o", "a.ms3d", "-o", "b.ms3d"}, "given twice"},
        {{"--info", "-o", "x", "in.glb"}, "--info writes nothing"},
        {{"--scale", "-2", "in.glb", "o.ms3d"}, "--scale wants"},
        {{"-x", "o.ms3d"}, "unknown option '-x'"},
    };
    for (const auto& c : bad) {
        const Arguments parsed = ParseArguments(c.args);
        EXPECT_EQ(parsed.request, R::Invalid) << c.args[0];
        EXPECT_NE(parsed.error.find(c.error), std::string::npos) << parsed.error;
    }
}
