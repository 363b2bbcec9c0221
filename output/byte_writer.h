// Little-endian encoding of the file's fields, and the one buffered path by
// which the encoded records reach the file. Every byte of the file is written
// here, one byte at a time, so the output does not depend on the byte order
// of the machine that writes it (compilers merge the byte stores of a field
// into one); only the model's long arrays of packed records go out as they
// lie, and only where that gives the same bytes.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>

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

// Whether this machine keeps the low byte of a number first, as the file
// does; compilers fold this to a constant.
inline bool MachineIsLittleEndian() {
    const std::uint16_t one = 1;
    std::uint8_t first;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

// Records on their way to a FileReplacement, gathered in one fixed buffer
// that is handed over in pieces of exactly kCapacity bytes, so the file is
// written in few large writes (the system handles those far faster than
// small ones) and never held whole in memory. A record may run
// past the piece's end into the buffer's slack; what ran over starts the next
// piece. A failed write is remembered by the file, which then ignores the
// rest; the records are still encoded, so whatever their encoding asks of the
// model happens all the same.
class RecordStream {
public:
    static constexpr std::size_t kCapacity = std::size_t{512} * 1024;
    static constexpr std::size_t kMaxRecord = std::size_t{64} * 1024;

    explicit RecordStream(FileReplacement& target) : file(target), buffer(new std::uint8_t[kCapacity + kMaxRecord]) {}

    // Encodes one record of exactly size bytes (at most kMaxRecord):
    // encode(ByteWriter&) writes its fields.
    template <class Encode>
    void Put(std::size_t size, Encode encode) {
        assert(size <= kMaxRecord);
        ByteWriter out(buffer.get() + used);
        encode(out);
        assert(out.End() == buffer.get() + used + size);
        used += size;
        if (used >= kCapacity)
            HandOverPiece();
    }

    // Puts count records of one packed type, each of which
    // encode(ByteWriter&, const Record&) would write field by field. On a little-endian machine
    // the packed records' bytes in memory already are that encoding, so they
    // go to the file as they lie, in one write and without a copy.
    template <class Record, class Encode>
    void PutRecords(const Record* records, std::size_t count, Encode encode) {
        if (MachineIsLittleEndian()) {
            Flush();
            file.Write(records, count * sizeof(Record));
            return;
        }
        for (std::size_t i = 0; i < count; ++i)
            Put(sizeof(Record), [&](ByteWriter& out) { encode(out, records[i]); });
    }

    // Hands what is buffered to the file; false once any write has failed.
    bool Flush() {
        const bool written = file.Write(buffer.get(), used);
        used = 0;
        return written;
    }

private:
    void HandOverPiece() {
        file.Write(buffer.get(), kCapacity);
        used -= kCapacity;
        std::memmove(buffer.get(), buffer.get() + kCapacity, used);
    }

    FileReplacement& file;
    // kCapacity bytes and the slack for one record past them, the first
    // `used` of them pending; left uninitialised, since every byte handed
    // over is encoded first.
    std::unique_ptr<std::uint8_t[]> buffer;
    std::size_t used = 0;
};
