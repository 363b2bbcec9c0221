// The program's --preview on shared models, its sheets read back as a user
// would look at them: the texture's colours on the box, a labelled row per
// clip whose joints move from frame to frame, a missing texture named once,
// and files that cannot be drawn refused with one line and no sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <stb_image.h>

#include "support/large_model.h"
#include "support/test_support.h"
#include "tools/export_command.h"

namespace {

const std::string kModels = MS3D_MODELS_DIR;
const std::string kBox = kModels + "/gltf/BoxTextured.glb";
const std::string kWuson = kModels + "/x/Testwuson.X";

struct CommandRun {
    int status;
    std::string out;
    std::string err;
};

CommandRun RunProgram(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = RunExportCommand(args, out, err);
    return CommandRun{status, out.str(), err.str()};
}

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;

    const std::uint8_t* At(int x, int y) const {
        return &rgb[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3];
    }
};

Picture ReadPng(const std::string& path) {
    Picture picture;
    int channels = 0;
    stbi_uc* pixels = stbi_load(path.c_str(), &picture.width, &picture.height, &channels, 3);
    if (pixels) {
        picture.rgb.assign(pixels, pixels + std::size_t(picture.width) * std::size_t(picture.height) * 3);
        stbi_image_free(pixels);
    }
    return picture;
}

// A colour without its brightness: red's and green's shares of the sum, which
// white light of any strength leaves as they are.
struct Chroma {
    double r = 0, g = 0;
};

Chroma ChromaOf(const std::uint8_t* p) {
    const double sum = std::max(1, p[0] + p[1] + p[2]);
    return {p[0] / sum, p[1] / sum};
}

// The mean chroma of the picture's pixels that pass the test.
template <class Test>
Chroma MeanChroma(const Picture& picture, Test test) {
    Chroma mean;
    int count = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            if (test(picture.At(x, y))) {
                const Chroma c = ChromaOf(picture.At(x, y));
                mean.r += c.r, mean.g += c.g, ++count;
            }
        }
    }
    mean.r /= std::max(1, count), mean.g /= std::max(1, count);
    return mean;
}

// The share of the picture's pixels whose chroma lies near c.
double ShareNear(const Picture& picture, Chroma c) {
    int count = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const Chroma p = ChromaOf(picture.At(x, y));
            count += std::abs(p.r - c.r) < 0.02 && std::abs(p.g - c.g) < 0.02;
        }
    }
    return double(count) / (picture.width * picture.height);
}

// The box texture's sky and grass.
bool Bluish(const std::uint8_t* p) { return p[2] > p[0] + 40 && p[2] > p[1]; }
bool Greenish(const std::uint8_t* p) { return p[1] > p[0] + 20 && p[1] > p[2] + 20; }

} // namespace

// The written name is lower-cased (Box.MS3D becomes box.ms3d), and that file
// is the one drawn.
TEST(PreviewSheet, TheTexturesColoursAppearOnTheBoxsFaces) {
    TempDir dir;
    const CommandRun run = RunProgram({kBox, dir / "Box.MS3D", "--preview", dir / "box.png"});
    ASSERT_EQ(run.status, kExitWritten) << run.err;
    EXPECT_EQ(run.err.find("texture"), std::string::npos) << run.err;
    const Picture sheet = ReadPng(dir / "box.png");
    ASSERT_EQ(sheet.width, 320); // the rest pose alone: the box has no keys
    ASSERT_EQ(sheet.height, 240);

    const Picture texture = ReadPng(dir / "BoxTextured_0.png");
    ASSERT_GT(texture.width, 0);
    for (const Chroma colour : {MeanChroma(texture, Bluish), MeanChroma(texture, Greenish)})
        EXPECT_GT(ShareNear(sheet, colour), 0.03) << colour.r << " " << colour.g;
}

// The program itself, as built (in the sanitizer build too, whose leak
// check runs when the program ends): a preview ends with status 0, a
// sheet, and nothing on standard error but the export's summary.
TEST(PreviewSheet, TheProgramItselfPreviewsAndEndsCleanly) {
    TempDir dir;
    const std::string command = "'" + std::string(MS3D_PROGRAM_PATH) + "' '" + kBox + "' '" + (dir / "box.ms3d") +
                                "' --preview '" + (dir / "box.png") + "' >'" + (dir / "out.txt") + "' 2>'" +
                                (dir / "err.txt") + "'";
    const int status = std::system(command.c_str());
    const std::vector<std::uint8_t> err = ReadFileBytes(dir / "err.txt");
    const std::string said(err.begin(), err.end());
    EXPECT_EQ(status, 0) << said;
    EXPECT_EQ(said.find("Sanitizer"), std::string::npos) << said;
    EXPECT_EQ(said.find("ms3dexport: "), std::string::npos) << said;
    EXPECT_TRUE(FileExists(dir / "box.png"));
}

TEST(PreviewSheet, AMissingTextureIsNamedOnceAndTheBoxDrawnInItsMaterialsColour) {
    TempDir dir;
    ASSERT_EQ(RunProgram({kBox, dir / "box.ms3d"}).status, kExitWritten);
    const Picture texture = ReadPng(dir / "BoxTextured_0.png");
    ASSERT_EQ(std::remove((dir / "BoxTextured_0.png").c_str()), 0);

    const CommandRun run = RunProgram({"--preview", dir / "box.png", dir / "box.ms3d"});
    ASSERT_EQ(run.status, kExitWritten) << run.err;
    EXPECT_EQ(run.err, "ms3dexport: warning: texture 'BoxTextured_0.png': not found beside '" + dir / "box.ms3d" +
                           "'; drawn in its material's colour\n");
    const Picture sheet = ReadPng(dir / "box.png");
    ASSERT_EQ(sheet.width, 320);
    for (const Chroma colour : {MeanChroma(texture, Bluish), MeanChroma(texture, Greenish)})
        EXPECT_LT(ShareNear(sheet, colour), 0.001);
    // The white box, grey in the light: a fifth of the picture at least.
    int box = 0;
    for (int y = 0; y < sheet.height; ++y) {
        for (int x = 0; x < sheet.width; ++x) {
            const std::uint8_t* p = sheet.At(x, y);
            box += std::abs(p[0] - p[2]) < 3 && std::abs(p[0] - 168) > 12;
        }
    }
    EXPECT_GT(box, sheet.width * sheet.height / 5);
}

namespace {

const int kCellWidth = 160;
const int kCellHeight = 120;

// The cell's pixels of the joints' colour, as offsets within the cell.
std::vector<int> JointPixels(const Picture& sheet, int row, int column) {
    std::vector<int> at;
    for (int y = 0; y < kCellHeight; ++y) {
        for (int x = 0; x < kCellWidth; ++x) {
            const std::uint8_t* p = sheet.At(column * kCellWidth + x, row * kCellHeight + y);
            if (p[0] == 255 && std::abs(p[1] - 140) <= 2 && std::abs(p[2] - 13) <= 2)
                at.push_back(y * kCellWidth + x);
        }
    }
    return at;
}

// The white pixels of the label band along the cell's top, as offsets.
std::vector<int> LabelPixels(const Picture& sheet, int row, int column) {
    std::vector<int> at;
    for (int y = 0; y < 14; ++y) {
        for (int x = 0; x < kCellWidth; ++x) {
            const std::uint8_t* p = sheet.At(column * kCellWidth + x, row * kCellHeight + y);
            if (p[0] == 255 && p[1] == 255 && p[2] == 255)
                at.push_back(y * kCellWidth + x);
        }
    }
    return at;
}

bool Empty(const Picture& sheet, int row, int column) {
    for (int y = 0; y < kCellHeight; ++y) {
        for (int x = 0; x < kCellWidth; ++x) {
            const std::uint8_t* p = sheet.At(column * kCellWidth + x, row * kCellHeight + y);
            if (p[0] != 64 || p[1] != 64 || p[2] != 66)
                return false;
        }
    }
    return true;
}

} // namespace

// Testwuson.X's three clips on one timeline: rest pose; Wuson_Run, frames
// 0-29; Wuson_Walk, 31-139; Wuson_Bind, 141 alone.
TEST(PreviewSheet, EachClipGetsALabelledRowAndItsMovingJointsChangeThePicture) {
    TempDir dir;
    const std::string size = std::to_string(kCellWidth) + "x" + std::to_string(kCellHeight);
    const CommandRun run = RunProgram(
        {"--clip", "all", kWuson, dir / "wuson.ms3d", "--preview", dir / "wuson.png", "--preview-size", size});
    ASSERT_EQ(run.status, kExitWritten) << run.err;
    const Picture sheet = ReadPng(dir / "wuson.png");
    ASSERT_EQ(sheet.width, 6 * kCellWidth);
    ASSERT_EQ(sheet.height, 4 * kCellHeight);

    const int cellsInRow[4] = {1, 6, 6, 1};
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 6; ++column) {
            const bool drawn = column < cellsInRow[row];
            EXPECT_EQ(Empty(sheet, row, column), !drawn) << row << " " << column;
            if (drawn) {
                EXPECT_GT(LabelPixels(sheet, row, column).size(), 40u) << row << " " << column;
                EXPECT_GT(JointPixels(sheet, row, column).size(), 100u) << row << " " << column;
            }
        }
    }
    // Each row's clip name: the labels of the rows' first frames differ.
    EXPECT_NE(LabelPixels(sheet, 1, 0), LabelPixels(sheet, 2, 0));
    EXPECT_NE(LabelPixels(sheet, 2, 0), LabelPixels(sheet, 3, 0));
    // The legs swing: frames of one clip show their joints in other places.
    for (int row : {1, 2}) {
        for (int column = 1; column < 6; ++column)
            EXPECT_NE(JointPixels(sheet, row, 0), JointPixels(sheet, row, column)) << row << " " << column;
    }
}

// The demo scene's file, whose texture lies on another machine: its one
// timeline (frames 0 to 6) a row.
TEST(PreviewSheet, TheDemoScenesExportIsDrawnWithItsTimeline) {
    TempDir dir;
    const CommandRun run = RunProgram({"--all", dir / "demo.ms3d", "--preview", dir / "demo.png"});
    ASSERT_EQ(run.status, kExitWritten) << run.err;
    EXPECT_NE(run.err.find("ms3dexport: warning: texture 'body.png': not found beside"), std::string::npos) << run.err;
    const Picture sheet = ReadPng(dir / "demo.png");
    EXPECT_EQ(sheet.width, 6 * 320);
    EXPECT_EQ(sheet.height, 2 * 240);
}

// A file past assimp's 32767 triangles (the large model simplified to the
// file's 65534) is drawn: its meshes fill a good part of the cell.
TEST(PreviewSheet, AFileOfTheWholeBudgetIsDrawn) {
    TempDir dir;
    const LargeModelFile model = WriteLargeModel(dir.Path());
    const CommandRun run = RunProgram({"--geometry", model.path, dir / "large.ms3d", "--preview", dir / "large.png"});
    ASSERT_EQ(run.status, kExitWritten) << run.err;
    EXPECT_EQ(run.err.find("cannot preview"), std::string::npos) << run.err;
    const Picture sheet = ReadPng(dir / "large.png");
    ASSERT_EQ(sheet.width, 320);
    ASSERT_EQ(sheet.height, 240);
    int drawn = 0;
    for (int y = 0; y < sheet.height; ++y) {
        for (int x = 0; x < sheet.width; ++x) {
            const std::uint8_t* p = sheet.At(x, y);
            drawn += p[0] != 64 || p[1] != 64 || p[2] != 66;
        }
    }
    EXPECT_GT(drawn, sheet.width * sheet.height / 10);
}

namespace {

std::string LastLine(const std::string& text) {
    std::string trimmed = text;
    while (!trimmed.empty() && trimmed.back() == '\n')
        trimmed.pop_back();
    return trimmed.substr(trimmed.find_last_of('\n') + 1);
}

} // namespace

// Each case ends with one "cannot preview" line naming the file and exit
// status 1; a written model stays, and no sheet, whole or partial, appears.
TEST(PreviewSheet, FilesThatCannotBeDrawnEndWithOneLineAndNoSheet) {
    const struct {
        const char* name;
        std::vector<std::uint8_t> model; // written to model.ms3d first, unless empty
        bool convertBox;                 // convert the box into model.ms3d with the preview
        bool sheetInMissingFolder;
        const char* reason;
    } cases[] = {
        {"not a model", Ascii("this is no model at all"), false, false, ""},
        {"missing file", {}, false, false, "No such file or directory"},
        {"cut short", Concat({Ascii("MS3D000000"), Le32(4), Zeros(20)}), false, false, ""},
        {"sheet in a missing folder", {}, true, true, "cannot write '"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string model = dir / "model.ms3d";
        const std::string sheet = c.sheetInMissingFolder ? dir / "missing/sheet.png" : dir / "sheet.png";
        if (!c.model.empty())
            WriteFileBytes(model, c.model);
        if (!c.sheetInMissingFolder)
            WriteFileBytes(sheet, Ascii("kept"));
        const CommandRun run =
            c.convertBox ? RunProgram({kBox, model, "--preview", sheet}) : RunProgram({"--preview", sheet, model});
        EXPECT_EQ(run.status, kExitNotWritten) << c.name << ": " << run.err;
        const std::string prefix = "ms3dexport: cannot preview '" + model + "': ";
        EXPECT_EQ(LastLine(run.err).rfind(prefix, 0), 0u) << c.name << ": " << run.err;
        EXPECT_NE(LastLine(run.err).find(c.reason), std::string::npos) << c.name << ": " << run.err;
        if (c.convertBox) {
            EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"BoxTextured_0.png", "model.ms3d"})) << c.name;
        } else {
            EXPECT_EQ(ReadFileBytes(sheet), Ascii("kept")) << c.name;
            EXPECT_EQ(dir.Entries().size(), c.model.empty() ? 1u : 2u) << c.name;
        }
    }
}
