// Where an external texture is found. A scene file may name any path (an
// uploaded file may name /etc/passwd or /proc/self/environ), so a texture
// is looked up only relative to INPUT's folder, and taken only when it is a
// regular file inside that folder's tree once every link is followed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Where a texture named by path is looked for, in order: the path as given
// (backslashes read as slashes; a relative one from INPUT's folder), then
// its bare name beside INPUT.
std::vector<std::string> TextureCandidates(const std::string& path, const std::string& inputPath);

struct FoundTexture {
    enum class Result { Read, Outside, NotFound, Unreadable };
    Result result = Result::NotFound;
    std::vector<std::uint8_t> bytes; // for Read
    std::string reason;              // for Unreadable: the system's words
};

// The first candidate that is a regular file inside INPUT's folder tree,
// read whole (Read); else Outside when some candidate exists beyond that
// tree, NotFound when none exists there either, Unreadable when the one
// found cannot be read. Never throws.
FoundTexture FindTexture(const std::string& path, const std::string& inputPath);
