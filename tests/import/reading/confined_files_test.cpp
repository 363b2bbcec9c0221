// assimp's file access kept to the input's folder: the input and regular
// files inside its folder tree open, links followed; nothing else opens,
// and each refused path is named once. Checked by the object's log of
// opens, and through assimp's own reading of files that name paths outside.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <assimp/IOStream.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include "import/reading/assimp_reading.h"
#include "import/reading/confined_files.h"
#include "support/test_support.h"

namespace {

// It starts with the quote that closes the path, so a test builds a whole warning as an opening
// quote, the path and this text, or looks for this text alone as a part of a line.
const std::string kOutside = "' not read: it lies outside the input's folder";

// A line that holds part twice still counts once, so the result is a number of warnings and not of
// matches.
std::size_t Count(const std::vector<std::string>& lines, const std::string& part) {
    std::size_t count = 0;
    for (const std::string& line : lines)
        count += line.find(part) != std::string::npos;
    return count;
}

// The bytes go to the file as they stand, with no closing zero and no change of line ends.
void WriteText(const std::string& path, const std::string& text) {
    WriteFileBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// dir/in holds the input, dir/outside what it must not reach.
struct Folders {
    Folders() {
        // The parent folder in has to exist before in/sub can be made; in and outside are already
        // set here, as members are initialised before the constructor's body runs.
        mkdir(in.c_str(), 0755);
        mkdir(outside.c_str(), 0755);
        mkdir((in + "/sub").c_str(), 0755);
    }
    // Declared first because in and outside are built from it, and members are initialised in
    // order of declaration; it is also destroyed last.
    TempDir dir;
    const std::string in = dir / "in";
    const std::string outside = dir / "outside";
};

// A glTF triangle whose one buffer, 36 bytes of positions, is at uri.
std::string TriangleGltf(const std::string& uri) {
    // The accessor asks for 3 positions of 3 floats, and 3 * 3 * 4 bytes gives the 36 that both
    // the buffer view and the buffer state. The uri is pasted in without escaping, so it must hold
    // no quote or backslash.
    return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],)"
           R"("meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],)"
           R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3",)"
           R"("min":[0,0,0],"max":[1,1,0]}],"bufferViews":[{"buffer":0,"byteLength":36}],)"
           R"("buffers":[{"byteLength":36,"uri":")" +
           uri + R"("}]})";
}

// Corners (0,0,0), (1,0,0) and (0,1,0), which agree with the min and max that TriangleGltf
// declares. The 9 floats are copied in the host's byte order, which on a little-endian machine is
// the order glTF wants.
std::vector<std::uint8_t> TrianglePositions() {
    const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(positions);
    return std::vector<std::uint8_t>(bytes, bytes + sizeof positions);
}

} // namespace

// Each path is asked for three times, once by Exists and twice by Open, and the answers, the log
// of opens and the warnings must all agree.
TEST(ConfinedFiles, OpensTheInputAndRegularFilesInsideItsFolderTreeOnly) {
    Folders f;
    const std::string input = f.in + "/model.gltf";
    WriteText(input, "{}");
    WriteText(f.in + "/near.bin", "near");
    WriteText(f.in + "/sub/deep.bin", "deep");
    WriteText(f.outside + "/secret.bin", "secret");
    // A relative link target is resolved from the folder that holds the link, not from the working
    // directory, so this one leads from in to outside/secret.bin.
    ASSERT_EQ(symlink("../outside/secret.bin", (f.in + "/out-link.bin").c_str()), 0);
    ASSERT_EQ(symlink("sub/deep.bin", (f.in + "/in-link.bin").c_str()), 0);
    ASSERT_EQ(symlink("../outside", (f.in + "/out-folder").c_str()), 0);
    // Nothing ever writes to this pipe, so a plain blocking open for reading would wait forever;
    // the refusal has to come without such an open.
    ASSERT_EQ(mkfifo((f.in + "/pipe").c_str(), 0644), 0);

    // Two kinds of path fail without a warning: one that does not exist, even when it points
    // outside, and one that is a folder. A warning is expected only where there is something to
    // refuse: an existing file outside, or the pipe.
    const struct {
        std::string path;
        bool opens;
        std::string warning; // the one warning it gets, if any
    } cases[] = {
        {input, true, ""},
        {f.in + "/near.bin", true, ""},
        {f.in + "/sub/deep.bin", true, ""},
        {f.in + "/sub/../near.bin", true, ""},
        {f.in + "/in-link.bin", true, ""},
        {f.in + "/missing.bin", false, ""},
        {f.in + "/../outside/missing.bin", false, ""},
        {f.in + "/../outside/secret.bin", false, "'" + f.in + "/../outside/secret.bin" + kOutside},
        {f.in + "/out-link.bin", false, "'" + f.in + "/out-link.bin" + kOutside},
        {f.in + "/out-folder/secret.bin", false, "'" + f.in + "/out-folder/secret.bin" + kOutside},
        {"/etc/passwd", false, "'/etc/passwd" + kOutside},
        {f.in + "/pipe", false, "'" + f.in + "/pipe' not read: not a regular file"},
        {f.in + "/sub", false, ""},
        {f.in + "/out-folder", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Both are new for each case, so a warning already given for one path cannot hide or add
        // to another's. The vector is declared before files because files adds to it during later
        // calls, and so it must outlive them.
        std::vector<std::string> warnings;
        ConfinedFiles files(input, warnings);
        EXPECT_EQ(files.Exists(c.path.c_str()), c.opens);
        // The caller owns the stream that Open returns; the unique_ptr deletes it, and a null
        // result is simply left alone.
        std::unique_ptr<Assimp::IOStream> stream(files.Open(c.path.c_str(), "rb"));
        EXPECT_EQ(stream != nullptr, c.opens);
        // Asked again: no second warning.
        std::unique_ptr<Assimp::IOStream> again(files.Open(c.path.c_str(), "rb"));
        // The log has one entry for each successful Open and none for Exists, hence two and not
        // three. Entries keep the path as it was asked for: in/sub/../near.bin is not shortened to
        // in/near.bin.
        const std::vector<std::string> opened =
            c.opens ? std::vector<std::string>{c.path, c.path} : std::vector<std::string>{};
        EXPECT_EQ(files.Opened(), opened);
        EXPECT_EQ(warnings, c.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.warning});
        // Refusals gives the same lines, in the same order, as those added to the caller's vector.
        EXPECT_EQ(files.Refusals(), warnings);
    }
}

TEST(ConfinedFiles, ReadsWholeFilesAndNeverWritesMakesOrDeletes) {
    Folders f;
    const std::string input = f.in + "/model.gltf";
    WriteText(input, "{}");
    WriteText(f.in + "/near.bin", "0123456789");
    std::vector<std::string> warnings;
    ConfinedFiles files(input, warnings);
    std::unique_ptr<Assimp::IOStream> stream(files.Open((f.in + "/near.bin").c_str(), "rb"));
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->FileSize(), 10u);
    char bytes[4] = {};
    // From offset 6 of 10 bytes, reading 4 items of 1 byte ends exactly at the end of the file, so
    // Tell then gives 10.
    EXPECT_EQ(stream->Seek(6, aiOrigin_SET), aiReturn_SUCCESS);
    EXPECT_EQ(stream->Read(bytes, 1, 4), 4u);
    EXPECT_EQ(std::string(bytes, 4), "6789");
    EXPECT_EQ(stream->Tell(), 10u);
    // The result is the number of items written, so 0 means that nothing was.
    EXPECT_EQ(stream->Write("x", 1, 1), 0u);

    // A real open with "wb" would empty near.bin at once, and "ab" would create new.bin. The
    // checks of the disk at the end of the test would show either.
    EXPECT_EQ(files.Open((f.in + "/near.bin").c_str(), "wb"), nullptr);
    EXPECT_EQ(files.Open((f.in + "/new.bin").c_str(), "ab"), nullptr);
    EXPECT_FALSE(files.CreateDirectory(f.in + "/made"));
    EXPECT_FALSE(files.DeleteFile(f.in + "/near.bin"));
    // Four requests were turned down but only two such lines are expected, one for each path that
    // was opened for writing.
    EXPECT_EQ(Count(warnings, "' not read: files are only read"), 2u);
    EXPECT_EQ(ReadFileBytes(f.in + "/near.bin"), Ascii("0123456789"));
    EXPECT_FALSE(FileExists(f.in + "/new.bin"));
    EXPECT_FALSE(FileExists(f.in + "/made"));
}

// A link to the input from elsewhere: the input opens, its neighbours are
// those of the link's folder.
TEST(ConfinedFiles, AnInputReachedThroughALinkOpensWithTheLinksFolderAsItsTree) {
    Folders f;
    WriteText(f.outside + "/real.gltf", "{}");
    WriteText(f.outside + "/beside-real.bin", "x");
    WriteText(f.in + "/beside-link.bin", "y");
    const std::string input = f.in + "/model.gltf";
    // The input's name lies in the folder in while its content lies in outside; this is the one
    // path allowed to lead out of the tree.
    ASSERT_EQ(symlink("../outside/real.gltf", input.c_str()), 0);
    std::vector<std::string> warnings;
    ConfinedFiles files(input, warnings);
    EXPECT_TRUE(std::unique_ptr<Assimp::IOStream>(files.Open(input.c_str(), "rb")));
    EXPECT_TRUE(std::unique_ptr<Assimp::IOStream>(files.Open((f.in + "/beside-link.bin").c_str(), "rb")));
    // The real file's own neighbour stays closed: following the input's link does not open up the
    // folder it leads to.
    EXPECT_FALSE(std::unique_ptr<Assimp::IOStream>(files.Open((f.outside + "/beside-real.bin").c_str(), "rb")));
    // The single warning belongs to the refused neighbour, so opening the input through its link
    // gives none.
    EXPECT_EQ(warnings.size(), 1u);
}

// A glTF buffer outside the folder, named as a path or reached through a
// link: assimp cannot have it, and says what it lacks.
TEST(ConfinedFiles, AGltfBufferOutsideTheFolderIsNeverReadAndNamedOnce) {
    // The third uri leaves the folder, comes back into it and leaves again, so a check that looks
    // only at how the path begins would not settle it.
    for (const std::string uri : {"../outside/positions.bin", "link.bin", "../in/../outside/positions.bin"}) {
        SCOPED_TRACE(uri);
        // New folders for each uri; in the same ones the second symlink call would fail because
        // link.bin already exists.
        Folders f;
        WriteFileBytes(f.outside + "/positions.bin", TrianglePositions());
        ASSERT_EQ(symlink("../outside/positions.bin", (f.in + "/link.bin").c_str()), 0);
        const std::string input = f.in + "/model.gltf";
        WriteText(input, TriangleGltf(uri));
        ImportedScene scene;
        std::string error;
        EXPECT_FALSE(ReadSceneFile(input, scene, &error));
        EXPECT_NE(error, "");
        // This count and the next together say that the refusal is the only warning. The warnings
        // reach the scene even though the read fails and leaves it without meshes.
        EXPECT_EQ(scene.warnings.size(), 1u);
        EXPECT_EQ(Count(scene.warnings, kOutside), 1u);
        EXPECT_TRUE(scene.meshes.empty());
    }
}

TEST(ConfinedFiles, AGltfBufferInsideTheFolderOrAsADataUriIsRead) {
    Folders f;
    WriteFileBytes(f.in + "/sub/positions.bin", TrianglePositions());
    const std::string dataUri = "data:application/octet-stream;base64,"
                                "AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA";
    // The first item is spelled as a std::string so that both items of the list have one type.
    // Each round overwrites the same model.gltf, and both uris must lead to the same mesh.
    for (const std::string& uri : {std::string("sub/positions.bin"), dataUri}) {
        SCOPED_TRACE(uri);
        const std::string input = f.in + "/model.gltf";
        WriteText(input, TriangleGltf(uri));
        ImportedScene scene;
        std::string error;
        ASSERT_TRUE(ReadSceneFile(input, scene, &error)) << error;
        // The shorter text "not read" is common to every refusal message these tests expect, so
        // none of them may appear.
        EXPECT_EQ(Count(scene.warnings, "not read"), 0u);
        ASSERT_EQ(scene.meshes.size(), 1u);
        EXPECT_EQ(scene.meshes[0].positions.size(), 3u);
        // The second corner's x is 1, which a buffer left at zero would not give.
        EXPECT_EQ(scene.meshes[0].positions[1][0], 1.0f);
    }
}

// An OBJ's material library outside the folder is not read: the model
// keeps its mesh, and no name from the library reaches it.
TEST(ConfinedFiles, AnObjMaterialLibraryOutsideTheFolderIsNeverRead) {
    Folders f;
    WriteText(f.outside + "/secret.mtl", "newmtl Secret\nmap_Kd stolen.png\n");
    const std::string input = f.in + "/model.obj";
    // The face uses a material that only the refused library defines, and the read must still
    // succeed with the one triangle.
    WriteText(input, "mtllib ../outside/secret.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl Secret\nf 1 2 3\n");
    ImportedScene scene;
    std::string error;
    ASSERT_TRUE(ReadSceneFile(input, scene, &error)) << error;
    // The part begins at the file's name, so the check does not depend on how the folders before
    // it are written.
    EXPECT_EQ(Count(scene.warnings, "secret.mtl" + kOutside), 1u);
    ASSERT_EQ(scene.meshes.size(), 1u);
    EXPECT_EQ(scene.meshes[0].triangles.size(), 1u);
    // The word stolen occurs only in the library's texture line, so finding it in a material would
    // prove that the library had been read.
    for (const ImportedMaterial& material : scene.materials)
        EXPECT_EQ(material.texture.find("stolen"), std::string::npos) << material.texture;
}
