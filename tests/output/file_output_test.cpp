// Whole-file replacement: concurrent exports to one target, names at the
// system's length limits, symbolic links, permission bits, targets that must
// not be replaced, and temporary files left behind by killed runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include "geometry/material_conversion.h"
#include "memhost/memory_scene.h"
#include "model/export_model.h"
#include "support/ms3d_file_reader.h"
#include "output/file_output.h"
#include "output/ms3d_writer.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

// The export's last two stages: the material records, then the file.
bool SaveModel(ExportModel& model, const std::string& path) {
    ConvertMaterials(model);
    return SaveFile(model, path.c_str());
}

using Bytes = std::vector<std::uint8_t>;

// The file's bytes, or nothing when it cannot be opened.
Bytes BytesIfAny(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return in ? Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()) : Bytes();
}

unsigned Mode(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777u : ~0u;
}

// A model of count vertices, all at (value, value, value).
void FillVertices(ExportModel& model, std::size_t count, float value) {
    ExportVertex v;
    v.position[0] = v.position[1] = v.position[2] = value;
    model.vertices.assign(count, v);
}

class FileOutput : public ::testing::Test {
protected:
    FileOutput() { scene.SetTime(160, 30, 0, 960); }

    // Saves the empty model at path and checks the result: written whole, or
    // refused with the error box and the target as it was.
    void ExpectWritten(const std::string& path, const std::string& file) {
        ExportModel model(&scene);
        EXPECT_TRUE(SaveModel(model, path)) << path;
        EXPECT_TRUE(boxes.Boxes().empty());
        EXPECT_EQ(BytesIfAny(file), EmptyExportBytes());
    }
    void ExpectRefused(const std::string& path) {
        const std::size_t shown = boxes.Boxes().size();
        ExportModel model(&scene);
        EXPECT_FALSE(SaveModel(model, path)) << path;
        ASSERT_EQ(boxes.Boxes().size(), shown + 1);
        EXPECT_EQ(boxes.Boxes().back().text, "Could not write file:\n" + path);
        EXPECT_EQ(boxes.Boxes().back().caption, "Error");
    }

    MemScene scene;
    TempDir dir;
    BoxRecorder boxes;
};

// Exports model to path count times in a child process; the child's exit
// status is 0 when every export reported success. Boxes go nowhere.
pid_t ExportRepeatedly(ExportModel& model, const std::string& path, int count) {
    const pid_t child = ::fork();
    if (child == 0) {
        SetMessageBoxPresenter([](const char*, const char*, UINT) {});
        int failures = 0;
        for (int i = 0; i < count; ++i)
            failures += SaveModel(model, path) ? 0 : 1;
        ::_exit(failures == 0 ? 0 : 1);
    }
    return child;
}

int ExitStatus(pid_t child) {
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

// Processes export two different models to one target again and again at
// the same time (small models, so that the exports follow each other
// closely); whenever the target is read it is one of the two models whole,
// every export reports success, and the target ends as one of the models
// with no temporary file left.
TEST_F(FileOutput, ConcurrentExportsToOneTargetNeverMix) {
    ExportModel a(&scene);
    ExportModel b(&scene);
    FillVertices(a, 40, 1.0f);
    FillVertices(b, 70, 2.0f);
    ASSERT_TRUE(SaveModel(a, dir / "a.ms3d"));
    ASSERT_TRUE(SaveModel(b, dir / "b.ms3d"));
    const Bytes bytesA = ReadFileBytes(dir / "a.ms3d");
    const Bytes bytesB = ReadFileBytes(dir / "b.ms3d");
    fs::remove(dir / "a.ms3d");
    fs::remove(dir / "b.ms3d");

    const std::string target = dir / "model.ms3d";
    const int exports = 1000;
    std::vector<pid_t> children;
    for (ExportModel* model : {&a, &b, &a, &b})
        children.push_back(ExportRepeatedly(*model, target, exports));
    int reads = 0;
    int mixed = 0;
    for (int i = 0; i < 2000; ++i) {
        const Bytes seen = BytesIfAny(target);
        if (seen.empty())
            continue;
        ++reads;
        if (seen != bytesA && seen != bytesB)
            ++mixed;
    }
    for (pid_t child : children)
        EXPECT_EQ(ExitStatus(child), 0) << "an export failed";
    EXPECT_EQ(mixed, 0) << "of " << reads << " reads";

    const Ms3dFile file = ReadMs3dFile(target);
    ASSERT_TRUE(file.read) << file.error;
    ASSERT_TRUE(file.vertices.size() == 40 || file.vertices.size() == 70) << file.vertices.size();
    const float value = file.vertices.size() == 40 ? 1.0f : 2.0f;
    EXPECT_TRUE(std::all_of(file.vertices.begin(), file.vertices.end(),
                            [value](const FileVertex& v) { return v.position[0] == value && v.position[2] == value; }));
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"model.ms3d"});
}

// Every legal name can be written and replaced: the longest file name the
// system allows, and whole paths one byte short of its limit.
TEST_F(FileOutput, NamesAndPathsAtTheSystemsLimitsAreWritten) {
    const std::string longest(NAME_MAX - 5, 'n');
    ExpectWritten(dir / (longest + ".ms3d"), dir / (longest + ".ms3d"));
    ExpectWritten(dir / (longest + ".ms3d"), dir / (longest + ".ms3d")); // replaced
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{longest + ".ms3d"});

    for (const std::string& name : {longest + ".ms3d", std::string("abc.ms3d")}) {
        SCOPED_TRACE(name.size());
        // Directories that bring the path to PATH_MAX - 1 bytes, the most a
        // path can have with its terminating zero.
        std::size_t remaining = PATH_MAX - 1 - dir.Path().size() - 1 - name.size();
        std::string path = dir.Path();
        auto addDirectory = [&path, &remaining](std::size_t length) {
            path += "/" + std::string(length, 'd');
            remaining -= length + 1;
        };
        while (remaining > NAME_MAX + 2)
            addDirectory(NAME_MAX);
        if (remaining == NAME_MAX + 2)
            addDirectory(NAME_MAX / 2);
        addDirectory(remaining - 1);
        fs::create_directories(path);
        path += "/" + name;
        ASSERT_EQ(path.size(), static_cast<std::size_t>(PATH_MAX - 1));
        ExpectWritten(path, path);
        WriteFileBytes(path, Bytes(10, 0x42));
        ExpectWritten(path, path);
        EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(path).parent_path()), fs::directory_iterator()), 1);
        fs::remove_all(dir / std::string(NAME_MAX, 'd'));
    }
}

// A link is followed: the file it leads to gets the new content and keeps its
// permission bits, the link stays as it was, and nothing is left beside
// either of them. A link to a file that does not exist yet creates that file.
TEST_F(FileOutput, SymbolicLinksAreFollowedAndStay) {
    fs::create_directory(dir / "real");
    const std::string actual = dir / "real/actual.ms3d";
    WriteFileBytes(actual, Bytes(100, 0x42));
    ::chmod(actual.c_str(), 0640);
    fs::create_symlink("real/actual.ms3d", dir / "relative.ms3d");
    fs::create_symlink(actual, dir / "absolute.ms3d");
    fs::create_symlink("relative.ms3d", dir / "chain.ms3d");
    fs::create_symlink("real/later.ms3d", dir / "dangling.ms3d");

    for (const char* link : {"relative.ms3d", "absolute.ms3d", "chain.ms3d"}) {
        SCOPED_TRACE(link);
        WriteFileBytes(actual, Bytes(100, 0x42));
        ExpectWritten(dir / link, actual);
        EXPECT_EQ(Mode(actual), 0640u);
    }
    ExpectWritten(dir / "dangling.ms3d", dir / "real/later.ms3d");

    EXPECT_EQ(fs::read_symlink(dir / "relative.ms3d"), "real/actual.ms3d");
    EXPECT_EQ(fs::read_symlink(dir / "absolute.ms3d"), actual);
    EXPECT_EQ(fs::read_symlink(dir / "chain.ms3d"), "relative.ms3d");
    EXPECT_EQ(fs::read_symlink(dir / "dangling.ms3d"), "real/later.ms3d");
    EXPECT_EQ(dir.Entries(),
              (std::vector<std::string>{"absolute.ms3d", "chain.ms3d", "dangling.ms3d", "real", "relative.ms3d"}));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "real"), fs::directory_iterator()), 2);
}

TEST_F(FileOutput, ALinkLoopIsRefused) {
    fs::create_symlink("b.ms3d", dir / "a.ms3d");
    fs::create_symlink("a.ms3d", dir / "b.ms3d");
    ExpectRefused(dir / "a.ms3d");
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"a.ms3d", "b.ms3d"}));
}

TEST_F(FileOutput, AReplacedFileKeepsItsPermissionBits) {
    const std::string path = dir / "model.ms3d";
    for (unsigned mode : {0600u, 0640u, 0664u, 0751u, 0200u}) {
        SCOPED_TRACE(mode);
        WriteFileBytes(path, Bytes(10, 0x42));
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        ExportModel model(&scene);
        EXPECT_TRUE(SaveModel(model, path));
        EXPECT_EQ(Mode(path), mode);
        ::chmod(path.c_str(), 0600);
        EXPECT_EQ(ReadFileBytes(path), EmptyExportBytes());
    }
    EXPECT_TRUE(boxes.Boxes().empty());
}

// A file nobody may write (read-only for everyone, an administrator too) is
// refused, with the error box; it stays as it was, and nothing is left.
TEST_F(FileOutput, AReadOnlyTargetIsRefused) {
    const std::string path = dir / "model.ms3d";
    for (unsigned mode : {0444u, 0400u, 0555u, 0000u}) {
        SCOPED_TRACE(mode);
        ::chmod(path.c_str(), 0600);
        WriteFileBytes(path, Bytes(10, 0x42));
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        ExpectRefused(path);
        EXPECT_EQ(Mode(path), mode);
        ::chmod(path.c_str(), 0600);
        EXPECT_EQ(ReadFileBytes(path), Bytes(10, 0x42));
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{"model.ms3d"});
    }
}

// As an administrator: a file of another user that this user may not write
// is refused, even in a directory where this user may create files.
TEST_F(FileOutput, AFileTheUserMayNotWriteIsRefused) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs a second user: run as root";
    const uid_t nobody = 65534;
    const std::string path = dir / "model.ms3d";
    WriteFileBytes(path, Bytes(10, 0x42));
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(nobody) != 0 || ::setuid(nobody) != 0)
            ::_exit(3);
        const std::size_t shown = boxes.Boxes().size();
        ExportModel model(&scene);
        const bool written = SaveModel(model, path);
        ::_exit(!written && boxes.Boxes().size() == shown + 1 ? 0 : 1);
    }
    EXPECT_EQ(ExitStatus(child), 0);
    EXPECT_EQ(ReadFileBytes(path), Bytes(10, 0x42));
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"model.ms3d"});
}

// A target that is not a regular file (a named pipe, a device node, a link
// to one) is refused and stays what it was.
TEST_F(FileOutput, ATargetThatIsNotARegularFileIsRefused) {
    ASSERT_EQ(::mkfifo((dir / "pipe.ms3d").c_str(), 0644), 0);
    fs::create_symlink("pipe.ms3d", dir / "link.ms3d");
    std::vector<std::string> names = {"pipe.ms3d", "link.ms3d"};
    // A node like /dev/null, where the system lets us make one.
    if (::mknod((dir / "null.ms3d").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
        names.push_back("null.ms3d");
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        ExpectRefused(dir / name);
    }
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(dir / "pipe.ms3d")));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "link.ms3d")));
    if (names.size() == 3) {
        EXPECT_TRUE(fs::is_character_file(fs::symlink_status(dir / "null.ms3d")));
    }
    std::vector<std::string> entries = names;
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(dir.Entries(), entries);
}

// Runs killed in the middle of writing leave their temporary files behind;
// however many there are, the next export is written, and leaves them alone
// (another export may still be writing one of them).
TEST_F(FileOutput, TemporaryFilesOfKilledRunsNeverBlock) {
    const std::string path = dir / "model.ms3d";
    const int killed = 120;
    for (int run = 0; run < killed; ++run) {
        const pid_t child = ::fork();
        if (child == 0) {
            FileReplacement output(path);
            output.Write("MS3D0000", 8);
            std::fflush(nullptr);
            ::kill(::getpid(), SIGKILL);
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
    }
    const std::vector<std::string> leftovers = dir.Entries();
    ASSERT_EQ(leftovers.size(), static_cast<std::size_t>(killed));
    ExpectWritten(path, path);
    std::vector<std::string> expected = leftovers;
    expected.push_back("model.ms3d");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(dir.Entries(), expected);
}

// Two replacements of one target open at once each write their own file;
// the one committed last is the one that stays, whole.
TEST_F(FileOutput, TwoOpenReplacementsOfOneTargetKeepTheirOwnBytes) {
    const std::string path = dir / "model.ms3d";
    FileReplacement first(path);
    FileReplacement second(path);
    ASSERT_TRUE(first.IsOpen());
    ASSERT_TRUE(second.IsOpen());
    EXPECT_TRUE(first.Write("first", 5));
    EXPECT_TRUE(second.Write("second", 6));
    EXPECT_TRUE(first.Write("!", 1));
    EXPECT_TRUE(second.Commit());
    EXPECT_TRUE(first.Commit());
    EXPECT_EQ(ReadFileBytes(path), Ascii("first!"));
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"model.ms3d"});
}
