// The command-line program run in-process, as a user would run it, with
// what it printed and its exit status.
#pragma once

#include <string>
#include <vector>

struct ProgramRun {
    int status = -1;
    std::string out, err;
};

// "ms3dexport ARGS..." through RunExportCommand (tools/export_command.h).
ProgramRun RunProgram(const std::vector<std::string>& args);
