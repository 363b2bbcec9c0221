// Vertices compared bit for bit: a fixed number of floats (and ids) as bit
// patterns, the key of the hash maps that weld or merge vertices.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

template <std::size_t N>
struct BitKey {
    std::array<std::uint32_t, N> bits{};
    bool operator==(const BitKey& o) const { return bits == o.bits; }
};

// FNV-1a over the key's words.
struct BitKeyHash {
    template <std::size_t N>
    std::size_t operator()(const BitKey<N>& k) const {
        std::uint64_t h = 1469598103934665603ull;
        for (std::uint32_t b : k.bits)
            h = (h ^ b) * 1099511628211ull;
        return static_cast<std::size_t>(h);
    }
};

// The float's bit pattern, -0 counted as +0.
inline std::uint32_t FloatBits(float v) {
    v += 0.0f; // -0 becomes +0
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}
