// assimp's access to files during one read, kept to the input's folder: a
// scene file may name any path (a glTF buffer "../../../etc/passwd", an
// OBJ's "mtllib ../secret.mtl", a link in the folder pointing out of it),
// and what assimp reads through such a name comes back out in the model.
#pragma once

#include <string>
#include <vector>

#include <assimp/IOSystem.hpp>

// Opens, for reading only, the input itself and files that resolve (links
// followed) to regular files inside the input's folder or a folder below
// it; every other open fails, and assimp then reports what it lacks. Each
// refused file gets one warning, added to the warnings given, in the order
// met; a path that leads to no file, or to a folder, is only missing.
// Nothing is written, made, moved or deleted. data: URIs never reach the
// file system, so they are unaffected.
class ConfinedFiles : public Assimp::IOSystem {
public:
    ConfinedFiles(const std::string& inputPath, std::vector<std::string>& warnings);

    bool Exists(const char* path) const override;
    char getOsSeparator() const override { return '/'; }
    Assimp::IOStream* Open(const char* path, const char* mode) override;
    void Close(Assimp::IOStream* stream) override;
    bool CreateDirectory(const std::string&) override { return false; }
    bool ChangeDirectory(const std::string&) override { return false; }
    bool DeleteFile(const std::string&) override { return false; }

    // The warnings this object added, in order.
    const std::vector<std::string>& Refusals() const { return refusals; }
    // Every path opened, as asked for, in order.
    const std::vector<std::string>& Opened() const { return opened; }

private:
    enum class Verdict { Allowed, Missing, Refused };
    // Whether path may be opened; a refusal is warned of once.
    Verdict Judge(const std::string& path) const;
    bool IsInside(const std::string& resolved) const;
    // One warning per file (resolved: where path leads, if anywhere).
    void Refuse(const std::string& path, const std::string& why, const std::string& resolved) const;

    std::string input;      // as given
    std::string inputReal;  // resolved, empty when it cannot be
    std::string folderReal; // the input's folder, resolved
    std::vector<std::string>& warnings;
    mutable std::vector<std::string> refusals;
    mutable std::vector<std::string> refusedPaths; // resolved where they lead anywhere
    std::vector<std::string> opened;
};
