// The command-line program as a function, so tests can run it in-process.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// Exit statuses.
const int kExitWritten = 0;
const int kExitNotWritten = 1;
const int kExitBadArguments = 2;

// Runs "ms3dexport ARGS..." (args without the program name): exports the demo
// scene, or the scene read from INPUT, through the plug-in's export
// operation, with the dialog clicks the switches ask for, then puts the
// textures the file names beside it. Help, version, --info and the summary
// go to out; message boxes, one line each, reader warnings, read failures
// and argument errors go to err.
int RunExportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
