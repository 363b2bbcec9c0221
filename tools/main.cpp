// ms3dexport: converts a scene file (or exports the demo scene) to a
// MilkShape 3D file from the command line. See tools/arguments.cpp for the usage.
#include <iostream>
#include <string>
#include <vector>

#include "tools/export_command.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return RunExportCommand(args, std::cout, std::cerr);
}
