// Little-endian encoding of the file's fields. Every byte of the file goes
// through here, one byte at a time, so the output does not depend on the byte
// order of the machine that writes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

static_assert(std::numeric_limits<float>::is_iec559 && sizeof(float) == 4,
              "the file stores IEEE-754 single-precision floats");

// Appends to a byte vector it does not own.
class ByteWriter {
public:
    explicit ByteWriter(std::vector<std::uint8_t>& out) : bytes(out) {}

    void U8(std::uint8_t v) { bytes.push_back(v); }
    void U16(std::uint16_t v) {
        U8(static_cast<std::uint8_t>(v));
        U8(static_cast<std::uint8_t>(v >> 8));
    }
    void U32(std::uint32_t v) {
        U16(static_cast<std::uint16_t>(v));
        U16(static_cast<std::uint16_t>(v >> 16));
    }
    void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
    void F32(float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        U32(bits);
    }
    // Arrays inside the packed records: a packed field need not be aligned
    // for its type, so its elements are copied out byte-wise, never read
    // through a float or u16 pointer.
    void F32Array(const void* first, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            float v;
            std::memcpy(&v, static_cast<const std::uint8_t*>(first) + i * sizeof v, sizeof v);
            F32(v);
        }
    }
    void U16Array(const void* first, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            std::uint16_t v;
            std::memcpy(&v, static_cast<const std::uint8_t*>(first) + i * sizeof v, sizeof v);
            U16(v);
        }
    }
    // Raw bytes: character fields such as names, which have no byte order.
    void Bytes(const void* data, std::size_t size) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
    }

private:
    std::vector<std::uint8_t>& bytes;
};
