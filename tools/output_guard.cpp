/*
 * Works out which file each conversion writes and refuses a plan that would replace an input or
 * write one file twice, asking the file system but changing nothing. PlanConversions first fills
 * the list, then checks its entries in order and returns at the first fault, so the list may hold
 * entries when a message comes back. Paths are compared as Target resolves them, lower-cased;
 * SameFileAsAny also compares inodes. WhyNotWritten stands apart and explains a write that did not
 * succeed.
 */
#include "tools/output_guard.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "import/reading/path_parts.h"
#include "model/file_rules.h"

namespace {

// Changes ASCII letters only, whatever the locale. The bytes of UTF-8 characters pass through, so
// names that differ in the case of an accented letter stay different.
std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsFolder(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Given a null buffer, realpath allocates the result, which free must release. An empty string
// means that the path did not resolve, for example because it does not exist.
std::string RealPath(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
    return resolved ? std::string(resolved.get()) : std::string();
}

// path with every link of its last part followed (also to a file that does
// not exist yet) and its folder resolved: the file a write to path makes or
// replaces. As given, made absolute, where the folder does not resolve.
std::string Target(std::string path) {
    // The hop limit ends a circle of links. readlink fails on a path that is no link or does not
    // exist, and that is the usual way out.
    for (int hop = 0; hop < 40; ++hop) {
        char link[PATH_MAX];
        const ssize_t size = readlink(path.c_str(), link, sizeof link - 1);
        if (size < 0)
            break;
        // readlink writes no terminating zero, so the string is built from the size it returned.
        const std::string to(link, static_cast<std::size_t>(size));
        // A relative link counts from the folder the link is in, not from the working directory: a
        // link in /a to ../b/y.ms3d leads to /a/../b/y.ms3d, whose folder RealPath then tidies.
        path = to[0] == '/' ? to : FolderOf(path) + "/" + to;
    }
    std::string folder = RealPath(FolderOf(path));
    if (folder.empty()) {
        char here[PATH_MAX];
        const bool relative = path[0] != '/' && getcwd(here, sizeof here);
        folder = relative ? std::string(here) + "/" + FolderOf(path) : FolderOf(path);
    }
    // The root folder already ends in a slash, so it is left out here; otherwise the result would
    // start with two and match no other path.
    return (folder == "/" ? "" : folder) + "/" + NameOf(path);
}

// Finds what a comparison of paths cannot, such as two hard links to one file. False when either
// path does not exist.
bool SameInode(const std::string& a, const std::string& b) {
    struct stat first, second;
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// The name must be longer than the extension, so a file called just ".ms3d" does not count.
bool EndsInMs3d(const std::string& path) {
    const std::string name = Lower(NameOf(path));
    return name.size() > 5 && name.compare(name.size() - 5, 5, ".ms3d") == 0;
}

// The file an input gives in a folder: its name without the extension,
// lower-cased, with ".ms3d".
std::string OutputName(const std::string& input) {
    std::string name = NameOf(input);
    // Only the last extension goes, and a dot in first place starts none: "Tree.V2.obj" gives
    // "tree.v2.ms3d", ".obj" gives ".obj.ms3d".
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return Lower(name) + ".ms3d";
}

std::string InFolder(const std::string& folder, const std::string& name) {
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

} // namespace

bool SameFileAsAny(const std::string& path, const std::vector<std::string>& files) {
    const std::string target = Lower(Target(path));
    for (const std::string& file : files) {
        if (Lower(Target(file)) == target || SameInode(path, file))
            return true;
    }
    return false;
}

std::string PlanConversions(const std::vector<std::string>& inputs, const std::string& output, bool outputOption,
                            std::vector<PlannedConversion>* planned) {
    planned->clear();
    const bool folder = outputOption && (IsFolder(output) || output.back() == '/' || inputs.size() > 1);
    if (folder && inputs.empty())
        return "-o names a folder; give the demo scene's output file, such as demo.ms3d";
    if (folder) {
        struct stat info;
        if (stat(output.c_str(), &info) == 0 && !S_ISDIR(info.st_mode))
            return "with several inputs -o names a folder, and '" + output + "' is a file";
        // Only several inputs can fail here: with one, the folder exists or the path ends in '/',
        // which leaves NameOf empty.
        if (EndsInMs3d(output) && !IsFolder(output))
            return "with several inputs -o names a folder, not the file '" + output + "'";
        for (const std::string& input : inputs)
            planned->push_back({input, InFolder(output, OutputName(input))});
    } else {
        planned->push_back({inputs.empty() ? "" : inputs[0], output});
    }
    std::set<std::string> written;
    for (std::size_t i = 0; i < planned->size(); ++i) {
        const PlannedConversion& conversion = (*planned)[i];
        if (!EndsInMs3d(conversion.output)) {
            const std::string why = "the output '" + conversion.output + "' does not end in .ms3d; nothing written";
            return inputs.empty() ? why + " (to convert that file: ms3dexport '" + conversion.output + "' OUT.ms3d)"
                                  : why + " (give an output ending in .ms3d, or for several inputs -o FOLDER)";
        }
        const std::string path = WrittenFilePath(conversion.output);
        // Each output is held against every input, not just its own, since it could replace a
        // scene that another conversion reads.
        for (const std::string& input : inputs) {
            if (SameFileAsAny(path, {input}))
                return "the output '" + conversion.output + "' would replace the input '" + input +
                       "' (the same file, letter case aside and links followed); nothing written";
        }
        // insert reports false when an earlier conversion has the same target, as for Tree.obj and
        // tree.fbx, which both give tree.ms3d. That is also why the search below needs no bound:
        // it stops at that earlier entry at the latest.
        if (!written.insert(Lower(Target(path))).second) {
            std::size_t first = 0;
            while (Lower(Target(WrittenFilePath((*planned)[first].output))) != Lower(Target(path)))
                ++first;
            return "the inputs '" + (*planned)[first].input + "' and '" + conversion.input + "' would both write '" +
                   path + "'; convert them into two folders";
        }
    }
    return "";
}

std::string WhyNotWritten(const std::string& path, int error) {
    struct stat info;
    // What stands at path is named only when there is no errno value. A folder that is missing, or
    // is no folder, is named in both cases, ahead of the system's words.
    if (stat(path.c_str(), &info) == 0 && error == 0) {
        if (S_ISDIR(info.st_mode))
            return "is a folder";
        if (S_ISFIFO(info.st_mode))
            return "is a pipe";
        if (S_ISSOCK(info.st_mode))
            return "is a socket";
        if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
            return "is a device";
        // True only when nobody has write permission. A file closed to this user alone is left to
        // the access call near the end.
        if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            return "the file is marked read-only";
    }
    const std::string folder = FolderOf(path);
    if (!IsFolder(folder))
        return stat(folder.c_str(), &info) == 0 ? "'" + folder + "' is not a folder" : "no folder '" + folder + "'";
    if (error != 0) {
        // The first letter is lowered only when a small letter follows it, so an opening word in
        // capitals keeps its form.
        std::string words = std::strerror(error);
        // "No space left on device" as a part of a line.
        if (words.size() > 1 && std::isupper(static_cast<unsigned char>(words[0])) &&
            std::islower(static_cast<unsigned char>(words[1])))
            words[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(words[0])));
        return words;
    }
    struct statvfs volume;
    if (statvfs(folder.c_str(), &volume) == 0 && (volume.f_flag & ST_RDONLY))
        return "read-only file system";
    // Asks for an existing file first, because access also fails with W_OK on a missing one, which
    // would then be called a denied permission.
    if (access(path.c_str(), F_OK) == 0 && access(path.c_str(), W_OK) != 0)
        return "permission denied";
    return "the system refused it";
}
