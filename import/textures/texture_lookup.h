// Where an external texture is found. A scene file may name any path (an
// uploaded file may name /etc/passwd or /proc/self/environ), so a texture
// is looked up only relative to INPUT's folder, and taken only when it is a
// regular file inside that folder's tree once every link is followed.
// Files authored on Windows name their textures in any letter case
// ("MP5SIL.BMP" for mp5sil.bmp): inside that tree a name is matched letter
// case aside when no file has it exactly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Where a texture named by path is looked for, in order: the path as given
// (backslashes read as slashes; a relative one from INPUT's folder), then
// its bare name beside INPUT.
std::vector<std::string> TextureCandidates(const std::string& path, const std::string& inputPath);

struct FoundTexture {
    enum class Result { Read, Outside, NotFound, Unreadable, TooLarge };
    Result result = Result::NotFound;
    std::string path;       // for Read and TooLarge: the file, every link followed
    std::uint64_t size = 0; // for Read and TooLarge: its size in bytes
    std::string reason;     // for Unreadable: the system's words
};

// The first candidate that is a regular file inside INPUT's folder tree
// (Read, when it can be opened; TooLarge past kMaxTextureBytes,
// import/textures/texture_bytes.h), its name matched exactly first, then
// letter case aside; else Outside when some candidate exists beyond that
// tree, NotFound when none exists there either, Unreadable when the one
// found cannot be opened. Reads none of its bytes.
FoundTexture FindTexture(const std::string& path, const std::string& inputPath);

// Whether a texture name the source gives cannot be a file's name: empty,
// a placeholder ("$texture_dummy.bmp", "ERROR", "<none>") or a list of
// settings ("Procedural,num=0,type=Voronoi"). Looked at for names not found.
bool NoFileName(const std::string& path);
