// Walks vertices (15 bytes each), triangles (70), groups (36 bytes plus two
// per triangle index) and materials (361) to reach the animation fields.
#include "winhost/animation_fields.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Reads a byte vector from front to back. Each method checks what is left before it moves, so at
// never passes the end and the subtraction cannot wrap; a call that fails changes neither at nor
// value.
class Bytes {
public:
    explicit Bytes(std::vector<unsigned char> data) : bytes(std::move(data)) {}
    bool Skip(std::size_t n) {
        if (bytes.size() - at < n)
            return false;
        at += n;
        return true;
    }
    bool U16(unsigned& value) {
        if (bytes.size() - at < 2)
            return false;
        value = bytes[at] | (bytes[at + 1] << 8);
        at += 2;
        return true;
    }
    bool U32(std::uint32_t& value) {
        if (bytes.size() - at < 4)
            return false;
        value = 0;
        // The lowest byte comes first in the file, so the loop starts from the last: 1E 00 00 00
        // gives 30.
        for (int i = 3; i >= 0; --i)
            value = (value << 8) | bytes[at + i];
        at += 4;
        return true;
    }

private:
    std::vector<unsigned char> bytes;
    std::size_t at = 0;
};

bool SkipRecords(Bytes& in, std::size_t recordSize) {
    unsigned count = 0;
    return in.U16(count) && in.Skip(count * recordSize);
}

bool SkipGroups(Bytes& in) {
    unsigned groups = 0;
    if (!in.U16(groups))
        return false;
    for (unsigned g = 0; g < groups; ++g) {
        unsigned triangles = 0;
        // 33 bytes before the count, its own two and one after the indices make the fixed 36; a
        // group of 10 triangles takes 56.
        if (!in.Skip(1 + 32) || !in.U16(triangles) || !in.Skip(2 * triangles + 1))
            return false;
    }
    return true;
}

} // namespace

// A file that does not open gives no bytes, so the first Skip fails and fields returns as it was
// built.
AnimationFields ReadAnimationFields(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    Bytes in(std::vector<unsigned char>(std::istreambuf_iterator<char>(file), {}));
    AnimationFields fields;
    std::uint32_t fps = 0;
    // Read only to step over it to the frame count.
    std::uint32_t currentTime = 0;
    std::uint32_t frames = 0;
    if (!in.Skip(14) || !SkipRecords(in, 15) || !SkipRecords(in, 70) || !SkipGroups(in) || !SkipRecords(in, 361) ||
        !in.U32(fps) || !in.U32(currentTime) || !in.U32(frames))
        return fields;
    // Copies the bits as they are; an assignment would convert the integer's value instead.
    std::memcpy(&fields.framesPerSecond, &fps, sizeof fps);
    fields.totalFrames = static_cast<int>(frames);
    fields.read = true;
    return fields;
}
