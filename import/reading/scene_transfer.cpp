/*
 * Turns a scene into one flat run of bytes and back. SceneFields and the Fields overloads set the
 * order of the data, and Writer and Reader both walk them, so the two directions share one layout.
 * Plain values are copied as they lie in memory, strings and lists get a 64-bit count in front,
 * and an end mark closes the run. Reader carries one failure flag through the whole walk, which
 * DeserializeScene checks once at the end.
 */
#include "import/reading/scene_transfer.h"

#include <cstring>
#include <type_traits>

namespace {

// Every record lists its fields once, for both directions (the writer sees
// const records, the reader mutable ones).
template <class T, class Record>
using IsA = std::enable_if_t<std::is_same_v<std::remove_const_t<T>, Record>, int>;

// A field missing from its record's list compiles but is silently not carried over. Records that
// are trivially copyable need no overload, since Writer and Reader take them whole.
template <class IO, class T, IsA<T, ImportedNode> = 0>
void Fields(IO& io, T& n) {
    io(n.name), io(n.parent), io(n.nodeToParent), io(n.meshes), io(n.cameraOrLight);
}
template <class IO, class T, IsA<T, ImportedMesh> = 0>
void Fields(IO& io, T& m) {
    io(m.name), io(m.material), io(m.positions), io(m.normals), io(m.uvs), io(m.triangles), io(m.bones), io(m.skin);
}
template <class IO, class T, IsA<T, ImportedSkinBone> = 0>
void Fields(IO& io, T& b) {
    io(b.name), io(b.node), io(b.meshToBone), io(b.weights);
}
template <class IO, class T, IsA<T, ImportedChannel> = 0>
void Fields(IO& io, T& c) {
    io(c.node), io(c.positions), io(c.rotations), io(c.scales);
}
template <class IO, class T, IsA<T, ImportedMaterial> = 0>
void Fields(IO& io, T& m) {
    io(m.name), io(m.ambient), io(m.diffuse), io(m.specular), io(m.opacity), io(m.shininess), io(m.texture),
        io(m.embeddedTexture);
}
template <class IO, class T, IsA<T, EmbeddedTexture> = 0>
void Fields(IO& io, T& t) {
    io(t.fileName), io(t.bytes);
}
template <class IO, class T, IsA<T, ImportedClip> = 0>
void Fields(IO& io, T& c) {
    io(c.name), io(c.durationSeconds), io(c.channels), io(c.ticksPerSecond);
}
template <class IO, class Scene>
void SceneFields(IO& io, Scene& s) {
    io(s.nodes), io(s.meshes), io(s.materials), io(s.embeddedTextures), io(s.clips), io(s.warnings);
}

const std::uint32_t kEndMark = 0x4d533344; // "MS3D", after the last field

class Writer {
public:
    std::vector<std::uint8_t> bytes;

    template <class T>
    void operator()(const T& value) {
        if constexpr (std::is_trivially_copyable_v<T>) {
            Raw(&value, sizeof value);
        } else {
            Fields(*this, value);
        }
    }
    void operator()(const std::string& s) {
        Count(s.size());
        Raw(s.data(), s.size());
    }
    template <class T>
    void operator()(const std::vector<T>& list) {
        Count(list.size());
        if constexpr (std::is_trivially_copyable_v<T>) {
            Raw(list.data(), list.size() * sizeof(T));
        } else {
            for (const T& item : list)
                (*this)(item);
        }
    }

private:
    void Count(std::size_t n) {
        const std::uint64_t count = n;
        Raw(&count, sizeof count);
    }
    void Raw(const void* data, std::size_t size) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
    }
};

// Reads until the bytes run out; from then on every read fails and leaves
// its target as it was.
class Reader {
public:
    explicit Reader(const std::vector<std::uint8_t>& bytes) : bytes(bytes) {}
    bool ok = true;

    template <class T>
    void operator()(T& value) {
        if constexpr (std::is_trivially_copyable_v<T>) {
            Raw(&value, sizeof value);
        } else {
            Fields(*this, value);
        }
    }
    void operator()(std::string& s) {
        const std::size_t n = Count(1);
        if (!ok)
            return;
        s.assign(reinterpret_cast<const char*>(bytes.data() + at), n);
        at += n;
    }
    template <class T>
    void operator()(std::vector<T>& list) {
        // An item written field by field takes at least 8 bytes, as it holds a string or a list
        // with its count, so 8 caps the minimum whatever its size in memory. For larger plain
        // items this is only a rough bound, and Raw checks the exact size.
        const std::size_t n = Count(sizeof(T) < 8 ? sizeof(T) : 8);
        if (!ok)
            return;
        if constexpr (std::is_trivially_copyable_v<T>) {
            list.resize(n);
            Raw(list.data(), n * sizeof(T));
        } else {
            list.resize(n);
            for (T& item : list)
                (*this)(item);
        }
    }
    bool AtEnd() const { return at == bytes.size(); }

private:
    // A count of items of at least minSize bytes each, checked against what
    // is left so that a damaged count never asks for a huge allocation.
    std::size_t Count(std::size_t minSize) {
        std::uint64_t count = 0;
        Raw(&count, sizeof count);
        // Dividing what is left avoids the overflow that count * minSize could have: with 20 bytes
        // left and minSize 8, a count of 2 passes and 3 fails.
        if (ok && count > (bytes.size() - at) / minSize)
            ok = false;
        return ok ? static_cast<std::size_t>(count) : 0;
    }
    void Raw(void* data, std::size_t size) {
        if (!ok || size > bytes.size() - at) {
            ok = false;
            return;
        }
        // memcpy must not get a null pointer even for size 0, and an empty list's data() may be
        // null.
        if (size > 0)
            std::memcpy(data, bytes.data() + at, size);
        at += size;
    }

    const std::vector<std::uint8_t>& bytes;
    // Never past bytes.size(), as it moves only after a check, so bytes.size() - at cannot wrap
    // around.
    std::size_t at = 0;
};

} // namespace

std::vector<std::uint8_t> SerializeScene(const ImportedScene& scene) {
    Writer writer;
    SceneFields(writer, scene);
    writer(kEndMark);
    // A member is not moved on return by itself; without std::move the whole buffer would be
    // copied.
    return std::move(writer.bytes);
}

bool DeserializeScene(const std::vector<std::uint8_t>& bytes, ImportedScene& scene) {
    Reader reader(bytes);
    SceneFields(reader, scene);
    std::uint32_t mark = 0;
    reader(mark);
    // The mark shows that the fields lined up, and AtEnd that nothing follows it. On false, scene
    // may be partly filled.
    return reader.ok && mark == kEndMark && reader.AtEnd();
}
