// Little-endian encoding of the file's fields, and the one buffered path by
// which the encoded records reach the file. Every byte of the file is written
// here, one byte at a time, so the output does not depend on the byte order
// of the machine that writes it (compilers merge the byte stores of a field
// into one).
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "output/file_output.h"

static_assert(std::numeric_limits<float>::is_iec559 && sizeof(float) == 4,
              "the file stores IEEE-754 single-precision floats");

// Encodes fields one after the other into memory it does not own; whoever
// makes one guarantees room for every byte written through it.
class ByteWriter {
public:
    explicit ByteWriter(std::uint8_t* at) : cursor(at) {}

    // The byte after the last one written.
    std::uint8_t* End() const { return cursor; }

    void U8(std::uint8_t v) { *cursor++ = v; }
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
        std::memcpy(cursor, data, size);
        cursor += size;
    }

private:
    std::uint8_t* cursor;
};

// Records on their way to a FileReplacement, gathered in one fixed buffer
// that is handed over whenever the next record does not fit, so the file is
// written in large pieces and never held whole in memory. A failed write is
// remembered by the file, which then ignores the rest; the records are still
// encoded, so whatever their encoding asks of the model happens all the same.
class RecordStream {
public:
    static constexpr std::size_t kCapacity = 64 * 1024;

    explicit RecordStream(FileReplacement& target) : file(target), buffer(kCapacity) {}

    // Encodes one record of exactly size bytes (at most kCapacity):
    // encode(ByteWriter&) writes its fields.
    template <class Encode>
    void Put(std::size_t size, Encode encode) {
        assert(size <= kCapacity);
        if (kCapacity - used < size)
            Flush();
        ByteWriter out(buffer.data() + used);
        encode(out);
        assert(out.End() == buffer.data() + used + size);
        used += size;
    }

    // Hands what is buffered to the file; false once any write has failed.
    bool Flush() {
        const bool written = file.Write(buffer.data(), used);
        used = 0;
        return written;
    }

private:
    FileReplacement& file;
    std::vector<std::uint8_t> buffer; // kCapacity bytes, the first `used` of them pending
    std::size_t used = 0;
};
