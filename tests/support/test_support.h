// Fixtures shared by the test files: a recorder of message boxes, stand-in
// module and window handles, temporary directories, file helpers and the
// bytes of an export without content.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/win32_standin.h"

// A message box as the system showed it.
struct ShownBox {
    std::string text;
    std::string caption;
    UINT type;
};

// Records every message box shown while it lives; restores the previous
// presenter when it goes.
class BoxRecorder {
public:
    BoxRecorder();
    ~BoxRecorder();
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    const std::vector<ShownBox>& Boxes() const { return boxes; }
    // The boxes with that caption, in order.
    std::vector<ShownBox> WithCaption(const std::string& caption) const;

private:
    std::vector<ShownBox> boxes;
    MessageBoxPresenter previous;
};

// A module handle and a host window for the plug-in's entry and its dialog:
// only compared and used as keys, never dereferenced.
HINSTANCE FakeModule();
HWND FakeHostWindow();

// A new empty directory under $MS3D_TEST_TMP (or the system's temporary
// directory), removed with its content when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path; }
    // path + "/" + name
    std::string operator/(const std::string& name) const { return path + "/" + name; }
    // Names of the entries directly inside, sorted.
    std::vector<std::string> Entries() const;

private:
    std::string path;
};

std::vector<std::uint8_t> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
bool FileExists(const std::string& path);

// Little-endian bit patterns for expected byte arrays.
std::vector<std::uint8_t> Le32(std::uint32_t bits);
std::vector<std::uint8_t> Zeros(std::size_t count);
std::vector<std::uint8_t> Ascii(const char* text);
std::vector<std::uint8_t> Concat(std::initializer_list<std::vector<std::uint8_t>> parts);

// The 397 bytes of an export without vertices, triangles, groups, materials
// or joints from a scene of 0..960 ticks at 160 ticks per frame, 30 fps.
const std::vector<std::uint8_t>& EmptyExportBytes();

// A case's name as a test's name: each character other than a letter or a
// digit becomes '_'.
std::string TestName(std::string name);

// The summary text for the given counts, with the configured web address.
std::string SummaryText(int joints, int vertices, int faces, int materials, int rotationKeys, int translationKeys,
                        int objects);
