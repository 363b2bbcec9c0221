// What each conversion of a command writes, checked before anything is
// read: a slip of the command line (the output path forgotten, a shell
// pattern that expands to two scene files, an output that is the input in
// another letter case or through a link) must never replace a source file.
#pragma once

#include <string>
#include <vector>

// One conversion: a scene file (empty for the demo scene) and the file it
// is written to, as given or as made from -o.
struct PlannedConversion {
    std::string input;
    std::string output;
};

// The conversions of an export command. inputs: every INPUT in order (none
// for the demo scene); output: OUTPUT or what -o names; outputOption: it
// came from -o. With -o, a folder (one that exists, or a path ending in
// '/', or, for several inputs, any path) gets "<input's name without its
// extension, lower-cased>.ms3d" for each input. Returns "" and fills planned,
// or what is wrong, one line: an output that does not end in ".ms3d" (any
// letter case), one that is, once the file name is lower-cased as the
// exporter writes it and every link is followed, the same file as an INPUT
// (letter case aside, as a Windows or macOS folder compares names), two
// inputs that would write one file, several inputs without an output folder.
// Creates nothing.
std::string PlanConversions(const std::vector<std::string>& inputs, const std::string& output, bool outputOption,
                            std::vector<PlannedConversion>* planned);

// Whether the file that path names, links followed, is the same as any of
// files, as PlanConversions compares them.
bool SameFileAsAny(const std::string& path, const std::vector<std::string>& files);

// Why the file at path (the written path of an output) could not be
// written: the system's words for error (an errno value, such as "read-only
// file system" or "no space left on device"), or, for 0, what stands at
// path or its folder: "is a pipe", "is a folder", "no folder '...'", ...
std::string WhyNotWritten(const std::string& path, int error);
