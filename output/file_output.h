// Whole-file output: a file is either written completely or not at all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes bytes as the file at path, replacing any file of that name. The
// bytes go to a temporary file in the same directory ("<path>.part", or
// "<path>.<n>.part" when that name is taken), which is renamed over path only
// after every write and the close have succeeded. Returns false when that
// failed; then no temporary file is left and an existing file at path is
// unchanged. Shows no message: the caller reports.
bool WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
