// Whole files through the system's calls. Reading: never through a link,
// never waiting on a pipe or a device, and never by a stream, whose read
// errors throw (libstdc++'s file buffer throws on EIO whatever its
// exception mask says). Writing: every byte, however the system splits it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The bytes of the regular file at path, path's last part not a link;
// false with the system's reason ("not a regular file" for anything else)
// in *reason.
bool ReadRegularFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string* reason);

// Writes size bytes to fd, again after an interruption; false (errno set)
// when the system refuses. Allocates nothing, so that it also serves where
// memory has run out.
bool WriteAll(int fd, const std::uint8_t* bytes, std::size_t size);
