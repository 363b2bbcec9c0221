// Reading a whole regular file with the system's calls: never through a
// link, never waiting on a pipe or a device, and never by a stream, whose
// read errors throw (libstdc++'s file buffer throws on EIO whatever its
// exception mask says).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The bytes of the regular file at path, path's last part not a link;
// false with the system's reason ("not a regular file" for anything else)
// in *reason.
bool ReadRegularFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string* reason);
