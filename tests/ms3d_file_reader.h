// A reader of MilkShape 3D version 4 files for the tests, written from the
// file layout alone (it shares no code with the writer): every record field
// by field, little-endian, with the name fields kept as their raw bytes so
// that a test sees their zero padding too.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct FileVertex {
    std::uint8_t flags = 0;
    std::array<float, 3> position{};
    std::uint8_t boneId = 0;
    std::uint8_t referenceCount = 0;
};

struct FileTriangle {
    std::uint16_t flags = 0;
    std::array<std::uint16_t, 3> vertexIndices{};
    std::array<std::array<float, 3>, 3> normals{}; // corner by corner
    std::array<float, 3> s{};
    std::array<float, 3> t{};
    std::uint8_t smoothingGroup = 0;
    std::uint8_t groupIndex = 0;
};

struct FileGroup {
    std::uint8_t flags = 0;
    std::string name; // all 32 bytes of the field
    std::vector<std::uint16_t> triangleIndices;
    std::uint8_t materialIndex = 0;
};

struct FileMaterial {
    std::string name; // 32 bytes
    std::array<float, 4> ambient{};
    std::array<float, 4> diffuse{};
    std::array<float, 4> specular{};
    std::array<float, 4> emissive{};
    float shininess = 0;
    float transparency = 0;
    std::uint8_t mode = 0;
    std::string texture;  // 128 bytes
    std::string alphamap; // 128 bytes
};

struct FileKey {
    float time = 0; // seconds
    std::array<float, 3> value{};
};

struct FileJoint {
    std::uint8_t flags = 0;
    std::string name;       // 32 bytes
    std::string parentName; // 32 bytes
    std::array<float, 3> rotation{};
    std::array<float, 3> position{};
    std::vector<FileKey> rotationKeys;
    std::vector<FileKey> positionKeys;
};

struct Ms3dFile {
    bool read = false;  // false: the bytes do not hold one whole file
    std::string error;  // why, when not read
    std::string signature; // 10 bytes
    std::int32_t version = 0;
    std::vector<FileVertex> vertices;
    std::vector<FileTriangle> triangles;
    std::vector<FileGroup> groups;
    std::vector<FileMaterial> materials;
    float framesPerSecond = 0;
    float currentTime = 0;
    std::int32_t totalFrames = 0;
    std::vector<FileJoint> joints;
};

// Reads a whole file: every section in order, every count followed by its
// records. Bytes missing before the last joint, or bytes after it, leave
// read false with a message naming the place.
Ms3dFile ParseMs3d(const std::vector<std::uint8_t>& bytes);
Ms3dFile ReadMs3dFile(const std::string& path);

// Where the file holds a float that is not a finite number ("vertex 3
// position"), the first one met; "" when every float is finite.
std::string FirstNonFiniteFloat(const Ms3dFile& file);

// A name field as it should stand in the file: text, then zero bytes up to
// size.
std::string NameField(const std::string& text, std::size_t size = 32);
// A name field up to its first zero byte.
std::string FieldText(const std::string& field);
