/*
 * Turns the bytes of a MilkShape 3D file into an Ms3dFile and checks the floats in it. ParseMs3d
 * sets a Cursor on the bytes, runs ReadAll over the main sections and, when bytes remain,
 * ReadExtension; both fill the same Ms3dFile, and the order of their reads is the file layout. A
 * short read or an unexpected extension value throws Truncated, which ParseMs3d turns into the
 * error text. The two First functions walk the parsed records and name the first offending one,
 * while NameField and FieldText convert between plain text and zero-padded fields.
 */
#include "support/ms3d_file_reader.h"

#include <cmath>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include "support/test_support.h"

namespace {

// Also thrown for a wrong version, flag or count in the extension, so that one catch in ParseMs3d
// handles each way a parse stops.
struct Truncated : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads the file front to back; every read names what it reads, so a short
// file says where it ended.
class Cursor {
public:
    // Keeps a reference, so the vector has to outlive the cursor.
    explicit Cursor(const std::vector<std::uint8_t>& b) : bytes(b) {}

    std::uint8_t U8(const char* what) {
        Need(1, what);
        return bytes[at++];
    }
    std::uint16_t U16(const char* what) {
        Need(2, what);
        // The low byte comes first: bytes 0x34 0x12 give 0x1234, which is 4660. The shift binds
        // tighter than the or.
        const std::uint16_t v = static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
        at += 2;
        return v;
    }
    std::uint32_t U32(const char* what) {
        Need(4, what);
        std::uint32_t v = 0;
        // Goes from the highest byte down, so the result does not depend on the host's byte order:
        // bytes 01 02 00 00 build 0, 0, 2 and then 2 * 256 + 1 = 513.
        for (int i = 3; i >= 0; --i)
            v = v << 8 | bytes[at + static_cast<std::size_t>(i)];
        at += 4;
        return v;
    }
    std::int32_t I32(const char* what) {
        const std::uint32_t bits = U32(what);
        std::int32_t v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    float F32(const char* what) {
        const std::uint32_t bits = U32(what);
        float v;
        // Copies the bit pattern unchanged, so NaN and infinity in the file survive for
        // FirstNonFiniteFloat to find.
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    template <std::size_t N>
    std::array<float, N> Floats(const char* what) {
        std::array<float, N> v{};
        for (float& f : v)
            f = F32(what);
        return v;
    }
    // Keeps zero bytes inside the string, since the length is given and not searched for.
    std::string Bytes(std::size_t count, const char* what) {
        Need(count, what);
        std::string v(reinterpret_cast<const char*>(bytes.data() + at), count);
        at += count;
        return v;
    }
    std::size_t Left() const { return bytes.size() - at; }
    std::size_t At() const { return at; }

private:
    void Need(std::size_t count, const char* what) {
        // The position never passes the end, so the subtraction cannot wrap; adding count to the
        // position could, for the huge counts that negative lengths turn into.
        if (bytes.size() - at < count) {
            std::ostringstream message;
            message << "file ends at byte " << bytes.size() << " inside " << what << " at byte " << at;
            throw Truncated(message.str());
        }
    }

    const std::vector<std::uint8_t>& bytes;
    std::size_t at = 0;
};

FileKey Key(Cursor& in) {
    FileKey key;
    key.time = in.F32("key time");
    key.value = in.Floats<3>("key value");
    return key;
}

// Reads the sections in file order, each count just before its records. The signature and version
// are stored as found and do not steer the parse. Records go into file one by one, so those
// completed before a Truncated stay there.
void ReadAll(Cursor& in, Ms3dFile& file) {
    file.signature = in.Bytes(10, "signature");
    file.version = in.I32("version");

    const std::uint16_t vertices = in.U16("vertex count");
    for (std::uint16_t i = 0; i < vertices; ++i) {
        FileVertex v;
        v.flags = in.U8("vertex flags");
        v.position = in.Floats<3>("vertex position");
        v.boneId = in.U8("vertex bone id");
        v.referenceCount = in.U8("vertex reference count");
        file.vertices.push_back(v);
    }

    const std::uint16_t triangles = in.U16("triangle count");
    for (std::uint16_t i = 0; i < triangles; ++i) {
        FileTriangle t;
        t.flags = in.U16("triangle flags");
        // The three indices are stored without a check against the vertex count; code that follows
        // them has to test the range, as FirstNonUnitNormal does.
        for (std::uint16_t& index : t.vertexIndices)
            index = in.U16("triangle vertex index");
        for (auto& normal : t.normals)
            normal = in.Floats<3>("triangle normal");
        t.s = in.Floats<3>("triangle s");
        t.t = in.Floats<3>("triangle t");
        t.smoothingGroup = in.U8("triangle smoothing group");
        t.groupIndex = in.U8("triangle group index");
        file.triangles.push_back(t);
    }

    const std::uint16_t groups = in.U16("group count");
    for (std::uint16_t i = 0; i < groups; ++i) {
        FileGroup g;
        g.flags = in.U8("group flags");
        g.name = in.Bytes(32, "group name");
        const std::uint16_t count = in.U16("group triangle count");
        // Each group has a list of its own length, so a wrong count here shifts every later read.
        for (std::uint16_t k = 0; k < count; ++k)
            g.triangleIndices.push_back(in.U16("group triangle index"));
        g.materialIndex = in.U8("group material index");
        file.groups.push_back(g);
    }

    const std::uint16_t materials = in.U16("material count");
    for (std::uint16_t i = 0; i < materials; ++i) {
        FileMaterial m;
        m.name = in.Bytes(32, "material name");
        m.ambient = in.Floats<4>("material ambient");
        m.diffuse = in.Floats<4>("material diffuse");
        m.specular = in.Floats<4>("material specular");
        m.emissive = in.Floats<4>("material emissive");
        m.shininess = in.F32("material shininess");
        m.transparency = in.F32("material transparency");
        m.mode = in.U8("material mode");
        m.texture = in.Bytes(128, "material texture");
        m.alphamap = in.Bytes(128, "material alphamap");
        file.materials.push_back(m);
    }

    file.framesPerSecond = in.F32("frames per second");
    file.currentTime = in.F32("current time");
    file.totalFrames = in.I32("total frames");

    const std::uint16_t joints = in.U16("joint count");
    for (std::uint16_t i = 0; i < joints; ++i) {
        FileJoint j;
        j.flags = in.U8("joint flags");
        j.name = in.Bytes(32, "joint name");
        j.parentName = in.Bytes(32, "joint parent name");
        j.rotation = in.Floats<3>("joint rotation");
        j.position = in.Floats<3>("joint position");
        // Both counts stand before both key lists, so they must be read together before the first
        // key.
        const std::uint16_t rotationKeys = in.U16("joint rotation key count");
        const std::uint16_t positionKeys = in.U16("joint position key count");
        for (std::uint16_t k = 0; k < rotationKeys; ++k)
            j.rotationKeys.push_back(Key(in));
        for (std::uint16_t k = 0; k < positionKeys; ++k)
            j.positionKeys.push_back(Key(in));
        file.joints.push_back(j);
    }
}

// Reads one comment list: a 32-bit count, then for each comment its index, its length and its
// text. The name in what serves both the read of the count and the message about a bad one.
std::vector<FileComment> Comments(Cursor& in, const char* what) {
    const std::int32_t count = in.I32(what);
    // Checked before the vector is sized, so a damaged count cannot ask for gigabytes. Each
    // comment takes at least 8 bytes (index and length), so a count above the bytes left can never
    // be right.
    if (count < 0 || static_cast<std::size_t>(count) > in.Left())
        throw Truncated(std::string(what) + " " + std::to_string(count) + " past the file's end");
    std::vector<FileComment> comments(static_cast<std::size_t>(count));
    for (FileComment& comment : comments) {
        comment.index = in.I32("comment index");
        // A negative length becomes a huge size in the cast, which Need refuses, so it ends as a
        // Truncated and not as an allocation.
        comment.text = in.Bytes(static_cast<std::size_t>(in.I32("comment length")), "comment text");
    }
    return comments;
}

// Needs file.vertices already filled, because the vertex records at the end carry no count of
// their own. The flag hasExtension is set last, so it stays false when any part of the extension
// fails.
void ReadExtension(Cursor& in, Ms3dFile& file) {
    FileExtension& x = file.extension;
    x.commentVersion = in.I32("comment version");
    // Stops here because another version could lay out what follows differently, and the reads
    // after it would make no sense.
    if (x.commentVersion != 1)
        throw Truncated("comment version " + std::to_string(x.commentVersion) + ", expected 1");
    x.groupComments = Comments(in, "group comment count");
    x.materialComments = Comments(in, "material comment count");
    x.jointComments = Comments(in, "joint comment count");
    const std::int32_t hasModelComment = in.I32("model comment flag");
    // Anything but 0 or 1 suggests that the reads have lost their place, so it is an error and not
    // taken as true.
    if (hasModelComment != 0 && hasModelComment != 1)
        throw Truncated("model comment flag " + std::to_string(hasModelComment));
    x.hasModelComment = hasModelComment == 1;
    // Without the flag the file holds no length either, and the next four bytes are the vertex
    // version.
    if (x.hasModelComment)
        x.modelComment = in.Bytes(static_cast<std::size_t>(in.I32("model comment length")), "model comment");
    x.vertexVersion = in.I32("vertex extra version");
    if (x.vertexVersion != 1)
        throw Truncated("vertex extra version " + std::to_string(x.vertexVersion) + ", expected 1");
    // One record of six bytes per vertex: a file of 100 vertices must hold 600 bytes here.
    for (std::size_t v = 0; v < file.vertices.size(); ++v) {
        FileVertexWeights w;
        // The byte is taken as signed, so 0xFF becomes -1, the mark for no joint.
        for (std::int8_t& id : w.boneIds)
            id = static_cast<std::int8_t>(in.U8("vertex extra joint"));
        for (std::uint8_t& weight : w.weights)
            weight = in.U8("vertex extra weight");
        x.vertexWeights.push_back(w);
    }
    file.hasExtension = true;
}

} // namespace

// Does not throw for a malformed file: the result then has read false, a message in error and
// whatever records were completed before the stop.
Ms3dFile ParseMs3d(const std::vector<std::uint8_t>& bytes) {
    Ms3dFile file;
    Cursor in(bytes);
    try {
        ReadAll(in, file);
        // No bytes after the joints means a file without an extension, which is whole as it is.
        if (in.Left() != 0)
            ReadExtension(in, file);
    } catch (const Truncated& t) {
        file.error = t.what();
        return file;
    }
    // Bytes can be left here only after a complete extension, since any that followed the joints
    // were given to ReadExtension. They make the file unread, though all its records are filled
    // in.
    if (in.Left() != 0) {
        std::ostringstream message;
        message << in.Left() << " bytes after the last joint, from byte " << in.At();
        file.error = message.str();
        return file;
    }
    file.read = true;
    return file;
}

Ms3dFile ReadMs3dFile(const std::string& path) { return ParseMs3d(ReadFileBytes(path)); }

// Text longer than size is cut and then has no zero byte at its end; "Arm" with size 32 becomes 3
// letters and 29 zero bytes.
std::string NameField(const std::string& text, std::size_t size) {
    std::string field = text.substr(0, size);
    field.resize(size, '\0');
    return field;
}

// With no zero byte find gives npos, and substr then returns the whole field.
std::string FieldText(const std::string& field) { return field.substr(0, field.find('\0')); }

namespace {

template <std::size_t N>
bool Finite(const std::array<float, N>& values) {
    for (float v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

std::string Where(const char* what, std::size_t index, const char* part) {
    return std::string(what) + " " + std::to_string(index) + " " + part;
}

} // namespace

// Searches vertices, triangles, materials, the timing values and then joints, in file order, so
// the answer is the earliest section with a bad float. Within a triangle, normals are tested
// before texture coordinates.
std::string FirstNonFiniteFloat(const Ms3dFile& file) {
    for (std::size_t v = 0; v < file.vertices.size(); ++v)
        if (!Finite(file.vertices[v].position))
            return Where("vertex", v, "position");
    for (std::size_t t = 0; t < file.triangles.size(); ++t) {
        const FileTriangle& tri = file.triangles[t];
        if (!Finite(tri.normals[0]) || !Finite(tri.normals[1]) || !Finite(tri.normals[2]))
            return Where("triangle", t, "normal");
        if (!Finite(tri.s) || !Finite(tri.t))
            return Where("triangle", t, "texture coordinate");
    }
    for (std::size_t m = 0; m < file.materials.size(); ++m) {
        const FileMaterial& mat = file.materials[m];
        if (!Finite(mat.ambient) || !Finite(mat.diffuse) || !Finite(mat.specular) || !Finite(mat.emissive) ||
            !std::isfinite(mat.shininess) || !std::isfinite(mat.transparency))
            return Where("material", m, "colour, shininess or transparency");
    }
    if (!std::isfinite(file.framesPerSecond) || !std::isfinite(file.currentTime))
        return "frame rate or current time";
    for (std::size_t j = 0; j < file.joints.size(); ++j) {
        const FileJoint& joint = file.joints[j];
        if (!Finite(joint.rotation) || !Finite(joint.position))
            return Where("joint", j, "rest");
        // Both key lists give the same message, so it tells the joint but not which list or key.
        for (const auto* keys : {&joint.rotationKeys, &joint.positionKeys})
            for (const FileKey& key : *keys)
                if (!std::isfinite(key.time) || !Finite(key.value))
                    return Where("joint", j, "key");
    }
    return "";
}

std::string FirstNonUnitNormal(const Ms3dFile& file) {
    for (std::size_t t = 0; t < file.triangles.size(); ++t) {
        const FileTriangle& tri = file.triangles[t];
        for (int k = 0; k < 3; ++k) {
            const auto& n = tri.normals[static_cast<std::size_t>(k)];
            // Squares in double, since the square of a large float such as 1e30 would overflow to
            // infinity in float.
            const double length = std::sqrt(double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2]);
            // A length of 1.0005 passes and 1.0023 does not. A NaN length fails this comparison
            // and the test for zero below, so it is reported.
            if (std::fabs(length - 1) <= 1e-3)
                continue;
            // Only an exact zero can be excused; a normal that is merely short is reported
            // whatever its triangle looks like.
            if (length == 0) {
                // In doubles, which hold any float's products exactly enough.
                double p[3][3];
                bool known = true;
                for (int c = 0; c < 3; ++c) {
                    const std::size_t v = tri.vertexIndices[static_cast<std::size_t>(c)];
                    // Once one index is out of range, known stays false and no further position is
                    // read. The zero normal is then reported, as nothing shows that the triangle
                    // is flat.
                    known = known && v < file.vertices.size();
                    for (int i = 0; i < 3 && known; ++i)
                        p[c][i] = file.vertices[v].position[static_cast<std::size_t>(i)];
                }
                if (known) {
                    // Two edges from the third corner. Their cross product is zero just when the
                    // corners lie on one line: (0,0,0), (1,0,0), (2,0,0) give edges (-2,0,0) and
                    // (-1,0,0) and a zero product.
                    const double u[3] = {p[0][0] - p[2][0], p[0][1] - p[2][1], p[0][2] - p[2][2]};
                    const double w[3] = {p[1][0] - p[2][0], p[1][1] - p[2][1], p[1][2] - p[2][2]};
                    const double cross[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                                             u[0] * w[1] - u[1] * w[0]};
                    if (cross[0] == 0 && cross[1] == 0 && cross[2] == 0)
                        continue;
                }
            }
            std::ostringstream where;
            where << "triangle " << t << " corner " << k << " normal of length " << length;
            return where.str();
        }
    }
    return "";
}
