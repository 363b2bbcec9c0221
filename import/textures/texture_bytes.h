// A texture's bytes where they are: in memory (an embedded texture) or in a
// regular file (an external one), which is read in fixed-size pieces and
// never whole, so that a texture of gigabytes costs no memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The largest texture copied beside the output: far beyond any texture an
// engine loads, far below what fills a disk by surprise.
const std::uint64_t kMaxTextureBytes = std::uint64_t(256) << 20;

struct TextureBytes {
    std::vector<std::uint8_t> bytes; // an embedded texture's, when path is empty
    std::string path;                // a regular file's resolved path, links followed
    std::uint64_t size = 0;          // the file's size when it was found
};

// Whether the regular file at path (its last part not a link) holds exactly
// the texture's bytes. False when it cannot be read.
bool HoldsBytes(const std::string& path, const TextureBytes& texture);

// Whether two textures hold the same bytes.
bool SameBytes(const TextureBytes& a, const TextureBytes& b);

// Writes the texture's bytes to fd in pieces. False when the texture cannot
// be read (why in *readError) or a write fails (*readError empty, errno set).
bool CopyBytes(const TextureBytes& texture, int fd, std::string* readError);
