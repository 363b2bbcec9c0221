/*
 * Gives tests a controlled environment: message boxes go to a recorder, files go to throwaway
 * directories, and expected bytes and texts are put together here. A BoxRecorder installs its own
 * presenter when made and puts back the one it displaced when destroyed, so recorders must end in
 * the reverse order of their creation. A TempDir claims a directory of its own, and on destruction
 * first offers the content to KeepCopy and then deletes it. The byte helpers each return a vector,
 * so that Concat can join them into a whole expected file, as EmptyExportBytes does.
 */
#include "support/test_support.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <stdexcept>

#include <gtest/gtest.h>

#include "output/message_boxes.h"

namespace fs = std::filesystem;

// The presenter captures this, so the recorder must stay at one address while installed; copying
// is deleted for that reason. Text and caption become strings here, so a box stays readable after
// the caller's buffers are gone.
BoxRecorder::BoxRecorder() {
    previous = SetMessageBoxPresenter([this](const char* text, const char* caption, UINT type) {
        boxes.push_back(ShownBox{text, caption, type});
    });
}

BoxRecorder::~BoxRecorder() { SetMessageBoxPresenter(std::move(previous)); }

// The address of a function-local static is the same on each call and differs from
// FakeHostWindow's, which is all that a handle used as a key needs.
HINSTANCE FakeModule() {
    static char module;
    return reinterpret_cast<HINSTANCE>(&module);
}

HWND FakeHostWindow() {
    static char window;
    return reinterpret_cast<HWND>(&window);
}

std::vector<ShownBox> BoxRecorder::WithCaption(const std::string& caption) const {
    std::vector<ShownBox> found;
    for (const ShownBox& box : boxes) {
        if (box.caption == caption)
            found.push_back(box);
    }
    return found;
}

TempDir::TempDir() {
    static std::atomic<int> serial{0};
    // An empty MS3D_TEST_TMP counts as unset.
    const char* base = std::getenv("MS3D_TEST_TMP");
    fs::path root = base && *base ? fs::path(base) : fs::temp_directory_path() / "ms3dexport-tests";
    fs::create_directories(root);
    for (;;) {
        fs::path candidate = root / ("t" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        // False means the name is already taken, perhaps by an earlier process with the same id,
        // so t812-0 is followed by t812-1. Other failures throw, which keeps the loop from running
        // forever.
        if (fs::create_directory(candidate)) {
            path = candidate.string();
            return;
        }
    }
}

namespace {

// With MS3D_TEST_KEEP set, what a test left in its temporary directories is
// copied to $MS3D_TEST_KEEP/<suite.test>/<n> (n counting the test's
// directories), so that the files two builds write can be compared.
void KeepCopy(const std::string& path) {
    // These outlive a call: the number restarts at 0 when the test's name changes. Copies are
    // numbered as directories are destroyed, so of two locals in a test the one declared last gets
    // 0.
    static std::string lastTest;
    static int serial = 0;
    const char* keep = std::getenv("MS3D_TEST_KEEP");
    if (!keep || !*keep)
        return;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "outside-tests";
    // Parameterized tests have slashes in their names; Cases/ParseArgumentsTable.Parses/3 becomes
    // the single directory Cases_ParseArgumentsTable.Parses_3.
    std::replace(name.begin(), name.end(), '/', '_');
    serial = name == lastTest ? serial + 1 : 0;
    lastTest = name;
    std::error_code ignored;
    const fs::path target = fs::path(keep) / name / std::to_string(serial);
    fs::create_directories(target, ignored);
    fs::copy(path, target, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ignored);
}

} // namespace

TempDir::~TempDir() {
    // The copy must come before the removal. Filesystem errors here go into an error_code, because
    // an exception leaving a destructor would end the test program.
    KeepCopy(path);
    std::error_code ignored;
    // A test may have taken write permission from the directory; without it the entries could not
    // be removed.
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path, ignored);
}

std::vector<std::string> TempDir::Entries() const {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(path))
        names.push_back(entry.path().filename().string());
    // The order of directory iteration is unspecified, so tests can compare lists only after
    // sorting.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open " + path);
    // Stream buffer iterators keep whitespace bytes, which formatted reading would skip. An empty
    // file gives an empty vector.
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // This check also covers a failed open, since writing to a failed stream leaves it failed.
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

bool FileExists(const std::string& path) {
    std::error_code ignored;
    return fs::exists(path, ignored);
}

std::vector<std::uint8_t> Le32(std::uint32_t bits) {
    // Shifting makes the result independent of the host's byte order: 0x3F800000 gives 00 00 80
    // 3F.
    return {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
            static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
}

std::vector<std::uint8_t> Zeros(std::size_t count) { return std::vector<std::uint8_t>(count, 0); }

std::vector<std::uint8_t> Ascii(const char* text) {
    // The terminating null is left out, so "Material01" gives 10 bytes and the caller pads the
    // field, there with Zeros(22) to 32.
    return std::vector<std::uint8_t>(text, text + std::char_traits<char>::length(text));
}

std::vector<std::uint8_t> Concat(std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

const std::vector<std::uint8_t>& EmptyExportBytes() {
    // The sizes add up to 397: 14 for the header, 8 for the four counts, 361 for the material and
    // 14 for the timing and the joint count.
    static const std::vector<std::uint8_t> bytes = Concat({
        Ascii("MS3D000000"),
        {0x04, 0x00, 0x00, 0x00}, // signature, version 4
        {0x00, 0x00},             // no vertices
        {0x00, 0x00},             // no triangles
        {0x00, 0x00},             // no groups
        {0x01, 0x00},             // one material: the default one
        Ascii("Material01"),
        Zeros(22),
        {0xCD, 0xCC, 0x4C, 0x3F, 0xCD, 0xCC, 0x4C, 0x3F, 0xCD, 0xCC, 0x4C, 0x3F, 0x00, 0x00, 0x80, 0x3F}, // ambient
        {0x0A, 0xD7, 0x23, 0x3E, 0xF6, 0x28, 0xDC, 0x3E, 0xB8, 0x1E, 0x05, 0x3F, 0x00, 0x00, 0x80, 0x3F}, // diffuse
        Zeros(12),
        {0x00, 0x00, 0x80, 0x3F}, // specular
        Zeros(12),
        {0x00, 0x00, 0x80, 0x3F}, // emissive
        Zeros(4),                 // shininess
        {0x00, 0x00, 0x80, 0x3F}, // transparency 1.0
        {0x02},                   // mode
        Zeros(128),
        Zeros(128),               // texture, alpha map
        {0x00, 0x00, 0xF0, 0x41}, // 30.0 frames per second
        {0x00, 0x00, 0x00, 0x00}, // current time 0.0
        {0x06, 0x00, 0x00, 0x00}, // 6 frames
        {0x00, 0x00},             // no joints
    });
    return bytes;
}

std::string SummaryText(int joints, int vertices, int faces, int materials, int rotationKeys, int translationKeys,
                        int objects) {
    return "number of joints:\t" + std::to_string(joints) + "\nnumber of vertices:\t" + std::to_string(vertices) +
           "\nfacecount:\t\t" + std::to_string(faces) + "\nmaterials exported:\t" + std::to_string(materials) +
           "\nrotation keys:\t\t" + std::to_string(rotationKeys) + "\ntranslation keys:\t" +
           std::to_string(translationKeys) + "\nnumber of objects:\t" + std::to_string(objects) +
           "\n\nFor updates and other cool stuff:\n" + kSummaryWebAddress;
}

std::string TestName(std::string name) {
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}
