// Little-endian fields one by one from a cursor that stops at the end of the
// bytes: a read past it marks the cursor spent and gives zeros.
#include "import/reading/ms3d_file.h"

#include <cstring>
#include <utility>

#include "import/reading/system_files.h"

namespace {

// Holds a reference to the bytes, not a copy, so the vector must outlive the cursor. Once ok is
// false it stays false, so a decoder can read a whole record and check ok once at the end.
class Cursor {
public:
    explicit Cursor(const std::vector<std::uint8_t>& bytes) : bytes(bytes) {}
    bool ok = true;

    std::size_t Left() const { return bytes.size() - at; }
    std::uint8_t U8() { return Has(1) ? bytes[at++] : 0; }
    std::uint16_t U16() {
        if (!Has(2))
            return 0;
        const std::uint16_t value = static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
        at += 2;
        return value;
    }
    std::uint32_t U32() {
        if (!Has(4))
            return 0;
        std::uint32_t value = 0;
        // From the highest byte down, each step shifting the earlier ones up: 04 01 00 00 gives
        // 0x0104, that is 260.
        for (int i = 3; i >= 0; --i)
            value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
        at += 4;
        return value;
    }
    std::int32_t I32() {
        const std::uint32_t bits = U32();
        std::int32_t value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    float F32() {
        const std::uint32_t bits = U32();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // Into a record's packed fields, which may lie at any address.
    void Floats(void* to, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            const float value = F32();
            std::memcpy(static_cast<char*>(to) + i * sizeof value, &value, sizeof value);
        }
    }
    // All or nothing: when fewer than size bytes are left, the target keeps what it held, so check
    // ok before using it.
    void Chars(char* to, std::size_t size) {
        if (!Has(size))
            return;
        std::memcpy(to, bytes.data() + at, size);
        at += size;
    }
    // The bytes end before what is to be read next.
    void Spend() { ok = false; }
    // Whether size more bytes are there, without taking them.
    bool Holds(std::size_t size) const { return ok && size <= Left(); }

private:
    // Compares with what is left rather than adding to at, so a huge size cannot overflow. A
    // failure is final: with 2 bytes left a U32 fails, and a U8 after it gives 0 too.
    bool Has(std::size_t size) {
        ok = ok && size <= Left();
        return ok;
    }
    const std::vector<std::uint8_t>& bytes;
    std::size_t at = 0;
};

const char kSignature[10] = {'M', 'S', '3', 'D', '0', '0', '0', '0', '0', '0'};

ExportVertex Vertex(Cursor& in) {
    ExportVertex v;
    v.flags = in.U8();
    in.Floats(v.position, 3);
    v.boneId = in.U8();
    v.referenceCount = in.U8();
    return v;
}

ExportTriangle Triangle(Cursor& in) {
    ExportTriangle t;
    t.flags = in.U16();
    for (std::size_t k = 0; k < 3; ++k)
        t.vertexIndices[k] = in.U16();
    in.Floats(t.vertexNormals, 9);
    in.Floats(t.s, 3);
    in.Floats(t.t, 3);
    t.smoothingGroup = in.U8();
    t.groupIndex = in.U8();
    return t;
}

ExportGroup Group(Cursor& in) {
    ExportGroup g;
    g.flags = in.U8();
    in.Chars(g.name, sizeof g.name);
    g.numTriangles = in.U16();
    // Asked before resizing, so a count the file cannot hold allocates nothing: 300 triangles need
    // 600 bytes.
    if (in.Holds(2 * std::size_t(g.numTriangles))) {
        g.triangleIndices.resize(g.numTriangles);
        for (std::uint16_t& index : g.triangleIndices)
            index = in.U16();
    } else {
        // Without this the material index would be taken from the bytes of the triangle indices;
        // once spent, the cursor gives 0 and VaryingSection returns false.
        in.Spend();
    }
    g.materialIndex = in.U8();
    return g;
}

ExportMaterial Material(Cursor& in) {
    ExportMaterial m;
    in.Chars(m.name, sizeof m.name);
    in.Floats(m.ambient, 4);
    in.Floats(m.diffuse, 4);
    in.Floats(m.specular, 4);
    in.Floats(m.emissive, 4);
    m.shininess = in.F32();
    m.transparency = in.F32();
    m.mode = in.U8();
    in.Chars(m.texture, sizeof m.texture);
    in.Chars(m.alphamap, sizeof m.alphamap);
    return m;
}

std::vector<JointKey> Keys(Cursor& in, std::uint16_t count) {
    std::vector<JointKey> keys;
    // A key is read as four floats, 16 bytes, while the check goes by sizeof(JointKey), so the two
    // must stay equal.
    if (!in.Holds(sizeof(JointKey) * std::size_t(count))) {
        in.Spend();
        return keys;
    }
    keys.resize(count);
    for (JointKey& key : keys) {
        key.time = in.F32();
        in.Floats(key.value, 3);
    }
    return keys;
}

Ms3dJoint Joint(Cursor& in) {
    Ms3dJoint j;
    ExportJointHeader& h = j.header;
    h.flags = in.U8();
    in.Chars(h.name, sizeof h.name);
    in.Chars(h.parentName, sizeof h.parentName);
    in.Floats(h.rotation, 3);
    in.Floats(h.position, 3);
    h.numKeyFramesRot = in.U16();
    h.numKeyFramesTrans = in.U16();
    j.rotationKeys = Keys(in, h.numKeyFramesRot);
    j.positionKeys = Keys(in, h.numKeyFramesTrans);
    return j;
}

// Records of one size behind a 16-bit count, read only when all are there
// (a count the rest of the file cannot hold reserves nothing).
template <class Record, class Read>
bool Section(Cursor& in, std::size_t size, std::vector<Record>& to, Read read) {
    // A missing count reads as 0, so ok is what tells an absent section from an empty one, which
    // counts as whole.
    const std::uint16_t count = in.U16();
    if (!in.ok || !in.Holds(size * count))
        return false;
    to.reserve(count);
    for (std::uint16_t i = 0; i < count; ++i)
        to.push_back(read(in));
    return in.ok;
}

// Records of varying size: each needs at least size bytes.
template <class Record, class Read>
bool VaryingSection(Cursor& in, std::size_t size, std::vector<Record>& to, Read read) {
    const std::uint16_t count = in.U16();
    if (!in.ok || !in.Holds(size * count))
        return false;
    to.reserve(count);
    // The check above covered only the smallest records, so longer ones can still run out. The
    // record that does is pushed before the loop stops, so after a false return the last one may
    // be incomplete.
    for (std::uint16_t i = 0; i < count && in.ok; ++i)
        to.push_back(read(in));
    return in.ok;
}

// The extension after the joints: the comments (version 1), then one
// weights record per vertex (version 1 in parts of 255; version 2 in parts of
// 100, with four bytes more a record). False when the bytes are not that.
bool Extension(Cursor& in, std::size_t vertices, std::string* comment, std::vector<ExportVertexWeights>* weights) {
    if (in.I32() != 1 || !in.ok)
        return false;
    // Kinds 0 to 2 are the comments of groups, materials and joints; kind 3 is the model's own, at
    // most one and with no index before it. A huge count ends early, as each comment uses up
    // bytes.
    for (int kind = 0; kind < 4 && in.ok; ++kind) {
        const std::int32_t count = in.I32();
        if (count < 0 || (kind == 3 && count > 1))
            return false;
        for (std::int32_t c = 0; c < count && in.ok; ++c) {
            if (kind < 3)
                in.I32(); // the group's, material's or joint's index
            const std::int32_t length = in.I32();
            // The sign is tested first, since a negative length would become a huge size_t. A
            // spent cursor gives length 0, which Holds still refuses because it looks at ok.
            if (length < 0 || !in.Holds(static_cast<std::size_t>(length)))
                return false;
            std::string text(static_cast<std::size_t>(length), '\0');
            in.Chars(&text[0], text.size());
            if (kind == 3)
                *comment = text;
        }
    }
    if (!in.ok)
        return false;
    if (in.Left() == 0)
        return true;
    const std::int32_t version = in.I32();
    // Three joint indices and three weights make 6 bytes, and the extra data of version 2 makes it
    // 10: 100 vertices then need 1000 bytes.
    const std::size_t size = version == 2 ? 10 : 6;
    if (!in.ok || (version != 1 && version != 2) || !in.Holds(size * vertices))
        return true; // the comments stand; weights of another kind are not read
    weights->resize(vertices);
    for (ExportVertexWeights& w : *weights) {
        for (std::size_t k = 0; k < 3; ++k)
            w.boneIds[k] = static_cast<std::int8_t>(in.U8());
        for (std::size_t k = 0; k < 3; ++k) {
            const std::uint8_t weight = in.U8();
            // Percent becomes a share of 255, rounded: 50 gives (12750 + 50) / 100 = 128. From 100
            // up it is held at 255, since 101 would give 258 and wrap to 2 in a byte.
            w.weights[k] =
                version == 2 ? static_cast<std::uint8_t>(weight >= 100 ? 255 : (weight * 255 + 50) / 100) : weight;
        }
        if (version == 2)
            in.U32(); // the extra data of version 2
    }
    return true;
}

const char* SectionName(Ms3dSection s) {
    // Names the section after the last whole one, where the reading stopped: with Vertices whole,
    // the triangles are cut short. The default serves Animation, as DecodeMs3d does not ask once
    // the joints are whole.
    switch (s) {
    case Ms3dSection::None:
        return "header";
    case Ms3dSection::Header:
        return "vertices";
    case Ms3dSection::Vertices:
        return "triangles";
    case Ms3dSection::Triangles:
        return "groups";
    case Ms3dSection::Groups:
        return "materials";
    case Ms3dSection::Materials:
        return "animation settings";
    default:
        return "joints";
    }
}

} // namespace

// The whole field moves on only after a section has been read to its end; on a failure the list of
// the next section may already hold some records. The error is written only on failure and not
// cleared here.
Ms3dContents DecodeMs3d(const std::vector<std::uint8_t>& bytes, std::string* error) {
    Ms3dContents contents;
    Cursor in(bytes);
    char signature[sizeof kSignature];
    in.Chars(signature, sizeof signature);
    const std::int32_t version = in.I32();
    // The test of ok comes first because a file shorter than the signature leaves the array
    // uninitialised.
    if (!in.ok || std::memcmp(signature, kSignature, sizeof kSignature) != 0) {
        *error = "not a MilkShape 3D file";
        return contents;
    }
    if (version != 4) {
        *error = "a MilkShape 3D file of version " + std::to_string(version) + ", not 4";
        return contents;
    }
    contents.whole = Ms3dSection::Header;
    if (Section(in, sizeof(ExportVertex), contents.vertices, Vertex)) {
        contents.whole = Ms3dSection::Vertices;
        if (Section(in, sizeof(ExportTriangle), contents.triangles, Triangle)) {
            contents.whole = Ms3dSection::Triangles;
            if (VaryingSection(in, sizeof(ExportGroupHeader) + 1, contents.groups, Group)) {
                contents.whole = Ms3dSection::Groups;
                if (Section(in, sizeof(ExportMaterial), contents.materials, Material)) {
                    contents.whole = Ms3dSection::Materials;
                    contents.frameRate = in.F32();
                    contents.currentTime = in.F32();
                    contents.totalFrames = in.I32();
                    if (in.ok) {
                        contents.whole = Ms3dSection::Animation;
                        if (VaryingSection(in, sizeof(ExportJointHeader), contents.joints, Joint))
                            contents.whole = Ms3dSection::Joints;
                    }
                }
            }
        }
    }
    if (contents.whole != Ms3dSection::Joints) {
        *error = std::string("cut short in the ") + SectionName(contents.whole);
        return contents;
    }
    std::string comment;
    std::vector<ExportVertexWeights> weights;
    // A refused extension leaves whole at Joints and the error unwritten, so the file still counts
    // as read.
    if (in.Left() > 0 && Extension(in, contents.vertices.size(), &comment, &weights)) {
        contents.whole = Ms3dSection::Extension;
        contents.comment = std::move(comment);
        contents.vertexWeights = std::move(weights);
    }
    return contents;
}

// When the file cannot be read, contents is left alone; when decoding fails, it is replaced by
// what was decoded up to there.
bool ReadMs3dContents(const std::string& path, Ms3dContents* contents, std::string* error) {
    std::vector<std::uint8_t> bytes;
    if (!ReadRegularFile(path, bytes, error))
        return false;
    // An empty error is the sign of success below, so text left from an earlier call would make a
    // good file fail.
    error->clear();
    *contents = DecodeMs3d(bytes, error);
    return error->empty();
}
