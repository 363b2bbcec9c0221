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

// One comment of the extension: the index of its group, material or joint,
// and its text (no terminator in the file).
struct FileComment {
    std::int32_t index = 0;
    std::string text;
};

// A vertex's further joints: boneIds[k] -1 for none; weights in parts of 255,
// weights[0] for the vertex's own boneId, weights[1] for boneIds[0],
// weights[2] for boneIds[1]; boneIds[2] gets what is left.
struct FileVertexWeights {
    std::array<std::int8_t, 3> boneIds{};
    std::array<std::uint8_t, 3> weights{};
};

// The extension after the joints, when the file has one.
struct FileExtension {
    std::int32_t commentVersion = 0;
    std::vector<FileComment> groupComments, materialComments, jointComments;
    bool hasModelComment = false;
    std::string modelComment;
    std::int32_t vertexVersion = 0;
    std::vector<FileVertexWeights> vertexWeights; // one per vertex
};

struct Ms3dFile {
    bool read = false;     // false: the bytes do not hold one whole file
    std::string error;     // why, when not read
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
    bool hasExtension = false;
    FileExtension extension;
};

// Reads a whole file: every section in order, every count followed by its
// records. Bytes missing before the last joint leave read false with a
// message naming the place. Bytes after the last joint must be the
// extension, read strictly: the comments (version 1, 32-bit counts), then
// the vertex records (version 1, six bytes each), and not one byte more.
Ms3dFile ParseMs3d(const std::vector<std::uint8_t>& bytes);
Ms3dFile ReadMs3dFile(const std::string& path);

// Where the file holds a float that is not a finite number ("vertex 3
// position"), the first one met; "" when every float is finite.
std::string FirstNonFiniteFloat(const Ms3dFile& file);

// Where a triangle's corner normal is not of unit length, within 1e-3
// ("triangle 3 corner 1 normal of length 1.0023"), the first one met; ""
// when all are. A zero normal is one only on a triangle whose corners lie
// on one line (in the file's positions, worked out exactly enough), which
// has no normal to give.
std::string FirstNonUnitNormal(const Ms3dFile& file);

// A name field as it should stand in the file: text, then zero bytes up to
// size.
std::string NameField(const std::string& text, std::size_t size = 32);
// A name field up to its first zero byte.
std::string FieldText(const std::string& field);
