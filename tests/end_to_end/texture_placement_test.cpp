// Textures beside the output: found only inside the input's folder tree,
// named uniquely, placed as new files (never through a link, into a pipe or
// a device, over another file, or in part), and only those the written file
// names.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <fstream>
#include <utility>
#include <csignal>
#include <set>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/types.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include "import/textures/new_file_placement.h"
#include "import/textures/texture_gathering.h"
#include "import/textures/texture_lookup.h"
#include "import/textures/texture_placement.h"
#include "support/ms3d_file_reader.h"
#include "support/program_run.h"
#include "support/address_sanitizer.h"
#include "support/test_support.h"
#include "tools/export_command.h"

namespace {

ImportedScene Textured(const std::vector<std::string>& textures) {
    ImportedScene scene;
    for (const std::string& texture : textures) {
        ImportedMaterial material;
        material.texture = texture;
        scene.materials.push_back(material);
    }
    return scene;
}

std::set<std::string> NamesOf(const std::vector<GatheredTexture>& textures) {
    std::set<std::string> names;
    for (const GatheredTexture& texture : textures)
        names.insert(texture.fileName);
    return names;
}

// A file with two one-triangle meshes under materials a and b, textured by
// the two maps given.
void WriteObj(const TempDir& dir, const std::string& mapA, const std::string& mapB) {
    WriteFileBytes(dir / "model.mtl",
                   Ascii(("newmtl a\nmap_Kd " + mapA + "\nnewmtl b\nmap_Kd " + mapB + "\n").c_str()));
    WriteFileBytes(dir / "model.obj", Ascii("mtllib model.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\n"
                                            "o A\nusemtl a\nf 1 2 3\no B\nusemtl b\nf 2 4 3\n"));
}

} // namespace

TEST(Textures, CandidatesOnlyFromTheInputsFolder) {
    EXPECT_EQ(TextureCandidates("C:\\x\\skin.png", "/in/model.fbx"),
              (std::vector<std::string>{"/in/C:/x/skin.png", "/in/skin.png"}));
    EXPECT_EQ(TextureCandidates("maps/wood.jpg", "model.x"),
              (std::vector<std::string>{"./maps/wood.jpg", "./wood.jpg"}));
    EXPECT_EQ(TextureCandidates("/abs/t.png", "/in/m.glb"), (std::vector<std::string>{"/abs/t.png", "/in/t.png"}));
    EXPECT_EQ(TextureCandidates("t.png", "/in/m.glb"), (std::vector<std::string>{"/in/t.png"}));
}

// Found beside the input by its bare name, one file for one texture; an
// existing different file is kept with a warning; a missing one is named.
TEST(Textures, PlacedBesideTheOutputNeverOverwritten) {
    TempDir in, out;
    WriteFileBytes(in / "skin.png", Ascii("skin bytes"));
    WriteFileBytes(in / "wood.jpg", Ascii("wood bytes"));
    WriteFileBytes(out / "wood.jpg", Ascii("someone else's wood"));
    ImportedScene source = Textured({"D:\\art\\skin.png", "skin.png", "wood.jpg", "lost.tga", "inner.png"});
    source.materials[4].embeddedTexture = 0; // the same bytes as another: one file
    source.embeddedTextures = {EmbeddedTexture{"inner.png", {9, 8, 7}}};
    const std::vector<GatheredTexture> textures = GatherTextures(source, in / "model.fbx");
    EXPECT_EQ(NamesOf(textures), (std::set<std::string>{"inner.png", "lost.tga", "skin.png", "wood.jpg"}));
    EXPECT_EQ(source.materials[1].textureFile, "skin.png"); // the same bytes as the first
    const std::vector<std::string> warnings = PlaceTextures(textures, NamesOf(textures), out / "model.ms3d");
    EXPECT_EQ(ReadFileBytes(out / "skin.png"), Ascii("skin bytes"));
    EXPECT_EQ(ReadFileBytes(out / "wood.jpg"), Ascii("someone else's wood"));
    EXPECT_EQ(ReadFileBytes(out / "inner.png"), (std::vector<std::uint8_t>{9, 8, 7}));
    EXPECT_EQ(out.Entries(), (std::vector<std::string>{"inner.png", "skin.png", "wood.jpg"}));
    EXPECT_EQ(warnings,
              (std::vector<std::string>{"texture 'wood.jpg': '" + out / "wood.jpg" + "' exists and differs; kept it",
                                        "texture 'lost.tga' not found; the file names it all the same"}));
    // A second run finds everything in place and says nothing new.
    EXPECT_EQ(PlaceTextures(textures, {"skin.png", "inner.png"}, out / "model.ms3d").size(), 0u);
}

// A texture is looked up relative to the input's folder only, and copied
// only as a regular file inside that folder's tree, links followed.
TEST(Textures, OnlyFilesInsideTheInputsFolderTreeAreCopied) {
    TempDir root, out;
    const std::string in = root / "in";
    ASSERT_EQ(mkdir(in.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((in + "/maps").c_str(), 0755), 0);
    WriteFileBytes(root / "secret.png", Ascii("beside the folder"));
    WriteFileBytes(in + "/maps/wood.png", Ascii("wood"));
    ASSERT_EQ(symlink("/etc/hostname", (in + "/host.png").c_str()), 0);
    ASSERT_EQ(symlink("maps/wood.png", (in + "/alias.png").c_str()), 0);
    ImportedScene source = Textured({"/etc/passwd", "/proc/self/environ", "/proc/self/mem", "../secret.png", "host.png",
                                     "maps/wood.png", "alias.png", in + "/maps/wood.png"});
    const std::vector<GatheredTexture> textures = GatherTextures(source, in + "/model.gltf");
    const std::vector<std::string> warnings = PlaceTextures(textures, NamesOf(textures), out / "model.ms3d");
    EXPECT_EQ(out.Entries(), std::vector<std::string>{"wood.png"});
    EXPECT_EQ(ReadFileBytes(out / "wood.png"), Ascii("wood"));
    for (const char* outside : {"/etc/passwd", "/proc/self/environ", "/proc/self/mem", "../secret.png", "host.png"})
        EXPECT_NE(std::find(warnings.begin(), warnings.end(),
                            std::string("texture '") + outside + "' is outside the input's folder; not copied"),
                  warnings.end())
            << outside;
    EXPECT_EQ(warnings.size(), 5u);

    // The program's working folder is never looked in.
    char previous[PATH_MAX];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(root.Path().c_str()), 0);
    ImportedScene relative = Textured({"secret.png"});
    const std::vector<GatheredTexture> found = GatherTextures(relative, in + "/model.gltf");
    ASSERT_EQ(chdir(previous), 0);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].problem, "texture 'secret.png' not found; the file names it all the same");
}

// A new file whole or not at all, never through what stands at its place.
TEST(Textures, PlacedAsNewFilesNeverThroughLinksPipesOrDevices) {
    TempDir out;
    const std::vector<std::uint8_t> bytes = Ascii("texture bytes");
    ASSERT_EQ(mkfifo((out / "pipe.png").c_str(), 0644), 0);
    ASSERT_EQ(symlink((out / "nowhere/made.png").c_str(), (out / "dangling.png").c_str()), 0);
    ASSERT_EQ(symlink(out.Path().c_str(), (out / "folder.png").c_str()), 0);
    ASSERT_EQ(symlink("/dev/null", (out / "device.png").c_str()), 0);
    ASSERT_EQ(symlink((out / "target.png").c_str(), (out / "pointer.png").c_str()), 0);
    for (const char* name : {"pipe.png", "dangling.png", "folder.png", "device.png", "pointer.png"})
        EXPECT_EQ(PlaceNewFile(bytes, out / name), "'" + out / name + "' exists and is not a regular file; kept it")
            << name;
    EXPECT_FALSE(FileExists(out / "target.png"));
    EXPECT_FALSE(FileExists(out / "nowhere"));
    WriteFileBytes(out / "same.png", bytes);
    EXPECT_EQ(PlaceNewFile(bytes, out / "same.png"), "");
    EXPECT_EQ(PlaceNewFile(bytes, out / "new.png"), "");
    EXPECT_EQ(ReadFileBytes(out / "new.png"), bytes);
    EXPECT_EQ(out.Entries(), (std::vector<std::string>{"dangling.png", "device.png", "folder.png", "new.png",
                                                       "pipe.png", "pointer.png", "same.png"}));

    // Cut off mid-copy (the file size limit, in a child of its own): no
    // file, no partial one, no temporary one.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{8, 8};
        setrlimit(RLIMIT_FSIZE, &small);
        const std::string why = PlaceNewFile(bytes, out / "cut.png");
        _exit(why == "cannot write '" + out / "cut.png" + "': File too large" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(out.Entries().size(), 7u);
}

// Two different textures of one name both reach the output, the second as
// "_2"; one named in two ways is one file.
TEST(Textures, ASecondDifferentTextureOfATakenNameGetsItsOwnName) {
    TempDir in, out;
    ASSERT_EQ(mkdir((in / "a").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((in / "b").c_str(), 0755), 0);
    WriteFileBytes(in / "a/t.png", Ascii("first"));
    WriteFileBytes(in / "b/t.png", Ascii("second"));
    WriteFileBytes(in / "b/T.PNG", Ascii("third"));
    ImportedScene source = Textured({"a/t.png", "b/t.png", "a\\t.png", "b/T.PNG"});
    GatherTextures(source, in / "model.obj");
    EXPECT_EQ(source.materials[0].textureFile, "t.png");
    EXPECT_EQ(source.materials[1].textureFile, "t_2.png");
    EXPECT_EQ(source.materials[2].textureFile, "t.png");
    EXPECT_EQ(source.materials[3].textureFile, "T_3.PNG"); // Windows sees T.PNG as t.png

    // Through the program: the file names both, and both are there.
    WriteObj(in, "a/t.png", "b/t.png");
    const ProgramRun run = RunProgram({in / "model.obj", out / "model.ms3d"});
    ASSERT_EQ(run.status, kExitWritten) << run.err;
    const Ms3dFile file = ReadMs3dFile(out / "model.ms3d");
    ASSERT_TRUE(file.read) << file.error;
    std::set<std::string> named;
    for (const FileMaterial& material : file.materials)
        named.insert(FieldText(material.texture));
    EXPECT_EQ(named, (std::set<std::string>{"t.png", "t_2.png"}));
    EXPECT_EQ(ReadFileBytes(out / "t.png"), Ascii("first"));
    EXPECT_EQ(ReadFileBytes(out / "t_2.png"), Ascii("second"));
}

// A mesh the exporter skips at its limits (the converter's simplification
// switched off) takes its texture out of the file: only what the written
// file names is copied.
TEST(Textures, OnlyWhatTheWrittenFileNamesIsCopied) {
    TempDir in, out;
    WriteFileBytes(in / "small.png", Ascii("small"));
    WriteFileBytes(in / "large.png", Ascii("large"));
    std::string obj =
        "mtllib model.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\no Small\nusemtl small\nf 1 2 3\no Large\nusemtl large\n";
    // 65535 vertices of their own: one more than a file holds.
    const int triangles = 21845;
    for (int v = 0; v < triangles * 3; ++v)
        obj += "v " + std::to_string(v) + " " + std::to_string(v % 3) + " 1\n";
    for (int t = 0; t < triangles; ++t)
        obj +=
            "f " + std::to_string(4 + 3 * t) + " " + std::to_string(5 + 3 * t) + " " + std::to_string(6 + 3 * t) + "\n";
    WriteFileBytes(in / "model.obj", Ascii(obj.c_str()));
    WriteFileBytes(in / "model.mtl", Ascii("newmtl small\nmap_Kd small.png\nnewmtl large\nmap_Kd large.png\n"));
    const ProgramRun run =
        RunProgram({"--geometry", "--materials", "--no-simplify", in / "model.obj", out / "model.ms3d"});
    ASSERT_EQ(run.status, kExitWritten) << run.err;
    EXPECT_NE(run.err.find("Large"), std::string::npos) << run.err; // the box that skips it
    EXPECT_EQ(out.Entries(), (std::vector<std::string>{"model.ms3d", "small.png"}));
}

// A texture edited since the last export replaces the earlier copy (a new
// file renamed over it, with one note); --keep-textures keeps it. A link
// at the name is never written through, nor replaced.
TEST(Textures, AChangedTextureReplacesTheEarlierCopyUnlessKept) {
    TempDir in, out;
    WriteObj(in, "skin.png", "wood.png");
    WriteFileBytes(in / "skin.png", Ascii("skin, first"));
    WriteFileBytes(in / "wood.png", Ascii("wood"));
    WriteFileBytes(out / "elsewhere.png", Ascii("not ours"));
    ASSERT_EQ(RunProgram({in / "model.obj", out / "model.ms3d"}).status, kExitWritten);
    ASSERT_EQ(unlink((out / "wood.png").c_str()), 0);
    ASSERT_EQ(symlink((out / "elsewhere.png").c_str(), (out / "wood.png").c_str()), 0);
    WriteFileBytes(in / "skin.png", Ascii("skin, edited"));
    WriteFileBytes(in / "wood.png", Ascii("wood, edited"));

    const ProgramRun kept = RunProgram({"--keep-textures", in / "model.obj", out / "model.ms3d"});
    ASSERT_EQ(kept.status, kExitWritten) << kept.err;
    EXPECT_EQ(ReadFileBytes(out / "skin.png"), Ascii("skin, first"));
    EXPECT_NE(kept.err.find("ms3dexport: warning: texture 'skin.png': '" + out / "skin.png" +
                            "' exists and differs; kept it\n"),
              std::string::npos)
        << kept.err;

    const ProgramRun replaced = RunProgram({in / "model.obj", out / "model.ms3d"});
    ASSERT_EQ(replaced.status, kExitWritten) << replaced.err;
    EXPECT_EQ(ReadFileBytes(out / "skin.png"), Ascii("skin, edited"));
    EXPECT_NE(replaced.err.find("ms3dexport: warning: texture 'skin.png': replaced '" + out / "skin.png" +
                                "', which differed from the source's (--keep-textures keeps earlier copies)\n"),
              std::string::npos)
        << replaced.err;
    EXPECT_NE(replaced.err.find("'" + out / "wood.png" + "' exists and is not a regular file; kept it"),
              std::string::npos)
        << replaced.err;
    EXPECT_EQ(ReadFileBytes(out / "elsewhere.png"), Ascii("not ours"));
    char target[4096];
    const ssize_t n = readlink((out / "wood.png").c_str(), target, sizeof target);
    EXPECT_EQ(std::string(target, n > 0 ? static_cast<std::size_t>(n) : 0), out / "elsewhere.png");
    EXPECT_EQ(out.Entries(), (std::vector<std::string>{"elsewhere.png", "model.ms3d", "skin.png", "wood.png"}));

    // In place and unchanged: nothing more to say.
    const ProgramRun again = RunProgram({in / "model.obj", out / "model.ms3d"});
    EXPECT_EQ(again.err.find("skin.png"), std::string::npos) << again.err;
}

// Written on Windows, a file names SKIN.PNG for skin.png: found letter case
// aside (in folders too), an exact match first, and placed under the name
// the model stores.
TEST(Textures, ANameInAnotherLetterCaseIsFoundInTheInputsTree) {
    TempDir in, out;
    ASSERT_EQ(mkdir((in / "maps").c_str(), 0755), 0);
    WriteFileBytes(in / "skin.png", Ascii("skin"));
    WriteFileBytes(in / "maps/wood.jpg", Ascii("wood"));
    WriteObj(in, "SKIN.PNG", "MAPS\\Wood.JPG");
    const ProgramRun run = RunProgram({in / "model.obj", out / "model.ms3d"});
    ASSERT_EQ(run.status, kExitWritten) << run.err;
    EXPECT_EQ(run.err.find("not found"), std::string::npos) << run.err;
    EXPECT_EQ(ReadFileBytes(out / "SKIN.PNG"), Ascii("skin"));
    EXPECT_EQ(ReadFileBytes(out / "Wood.JPG"), Ascii("wood"));

    // Both spellings there: the exact one wins.
    WriteFileBytes(in / "SKIN.PNG", Ascii("upper"));
    ImportedScene source = Textured({"SKIN.PNG", "skin.png", "Skin.png"});
    const std::vector<GatheredTexture> textures = GatherTextures(source, in / "model.obj");
    ASSERT_EQ(textures.size(), 2u);
    EXPECT_EQ(textures[0].bytes.path, in / "SKIN.PNG");
    EXPECT_EQ(textures[1].bytes.path, in / "skin.png");
    // "Skin.png": the first match in byte order, the same every time.
    EXPECT_EQ(source.materials[2].textureFile, "SKIN.PNG");
}

// Strings that are no file name get a warning saying so, not "not found".
TEST(Textures, PlaceholderNamesAreWarnedAsSuch) {
    TempDir in;
    ImportedScene source = Textured({"$texture_dummy.bmp", "ERROR", "Procedural,num=0,type=Voronoi", "lost.png"});
    const std::vector<GatheredTexture> textures = GatherTextures(source, in / "model.fbx");
    ASSERT_EQ(textures.size(), 4u);
    for (std::size_t t = 0; t < 3; ++t)
        EXPECT_EQ(textures[t].problem, "texture '" + source.materials[t].texture +
                                           "' is no file name (a placeholder or setting of the source); the file "
                                           "names it all the same");
    EXPECT_EQ(textures[3].problem, "texture 'lost.png' not found; the file names it all the same");
}

// A texture past 256 MiB (a sparse file: no disk, no memory) is not copied,
// with one warning naming it; one below is copied piece by piece, its bytes
// whole, by a process with less address space to spare than the file's size.
TEST(Textures, AHugeTextureIsSkippedAndALargeOneCopiedInPieces) {
    TempDir in, out;
    WriteObj(in, "huge.png", "large.png");
    for (const auto& [name, size] : {std::pair<const char*, off_t>{"huge.png", off_t(2560) << 20},
                                     std::pair<const char*, off_t>{"large.png", off_t(240) << 20}}) {
        WriteFileBytes(in / name, Ascii("head"));
        ASSERT_EQ(truncate((in / name).c_str(), size), 0);
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // What the process holds and 160 MiB more: far below the huge
        // texture, below the large one. The reading child, a process of its
        // own, sets its own limit. AddressSanitizer reserves terabytes of
        // address space up front, so it runs without.
        std::ifstream statm("/proc/self/statm");
        std::uint64_t pages = 0;
        statm >> pages;
        const std::uint64_t page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
        const std::uint64_t limit = pages * page + (std::uint64_t(160) << 20);
        const rlimit memory{limit, RLIM_INFINITY};
        if (!kAddressSanitizer)
            setrlimit(RLIMIT_AS, &memory);
        const ProgramRun run = RunProgram({in / "model.obj", out / "model.ms3d"});
        const bool warned = run.err.find("ms3dexport: warning: texture 'huge.png' is larger than 256 MiB (2560 MiB); "
                                         "not copied, the file names it all the same\n") != std::string::npos;
        _exit(run.status == kExitWritten && warned ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(out.Entries(), (std::vector<std::string>{"large.png", "model.ms3d"}));
    struct stat large;
    ASSERT_EQ(stat((out / "large.png").c_str(), &large), 0);
    EXPECT_EQ(large.st_size, off_t(240) << 20);
    const std::vector<std::uint8_t> head = ReadFileBytes(out / "large.png");
    EXPECT_EQ(std::vector<std::uint8_t>(head.begin(), head.begin() + 4), Ascii("head"));
}

// A batch into one folder replaces what an earlier run left there, never
// what another of its own conversions has just written: two inputs whose
// different textures share a name keep the first one placed, with a
// warning for the other.
TEST(Textures, ABatchNeverReplacesATextureItWroteItself) {
    TempDir in, out;
    ASSERT_EQ(mkdir((in / "a").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((in / "b").c_str(), 0755), 0);
    for (const char* folder : {"a", "b"}) {
        TempDir scratch;
        WriteObj(scratch, "skin.png", "skin.png");
        rename((scratch / "model.obj").c_str(), (in / folder + "/" + folder + ".obj").c_str());
        rename((scratch / "model.mtl").c_str(), (in / folder + "/model.mtl").c_str());
        WriteFileBytes(in / folder + "/skin.png", Ascii(folder));
    }
    WriteFileBytes(out / "skin.png", Ascii("from an earlier run"));
    const timeval past[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimes((out / "skin.png").c_str(), past), 0);
    const ProgramRun run = RunProgram({"-j", "1", "-o", out.Path(), in / "a/a.obj", in / "b/b.obj"});
    ASSERT_EQ(run.status, kExitWritten) << run.err;
    EXPECT_EQ(ReadFileBytes(out / "skin.png"), Ascii("a"));
    EXPECT_NE(run.err.find("ms3dexport: " + in / "a/a.obj" + ": warning: texture 'skin.png': replaced"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("ms3dexport: " + in / "b/b.obj" + ": warning: texture 'skin.png': '" + out / "skin.png" +
                           "' differs and was written by this run (another input's texture of that name); kept it"),
              std::string::npos)
        << run.err;
}

// A texture never lands on an input of the command, letter case aside,
// even where changed copies are replaced.
TEST(Textures, ATextureIsNeverPlacedOverAnInput) {
    TempDir out;
    WriteFileBytes(out / "Scene.obj", Ascii("the input"));
    for (const char* name : {"Scene.obj", "SCENE.OBJ"}) {
        ImportedScene source = Textured({name});
        source.materials[0].embeddedTexture = 0;
        source.embeddedTextures = {EmbeddedTexture{name, {1, 2, 3}}};
        const std::vector<GatheredTexture> textures = GatherTextures(source, out / "Scene.obj");
        const std::vector<std::string> warnings =
            PlaceTextures(textures, NamesOf(textures), out / "model.ms3d", Replacing{true}, {out / "Scene.obj"});
        EXPECT_EQ(warnings, std::vector<std::string>{"texture '" + std::string(name) + "': '" + out / name +
                                                     "' is an input of this command; kept it"});
    }
    EXPECT_EQ(ReadFileBytes(out / "Scene.obj"), Ascii("the input"));
    EXPECT_EQ(out.Entries(), std::vector<std::string>{"Scene.obj"});
}
