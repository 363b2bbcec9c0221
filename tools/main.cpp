// ms3dexport: converts a scene file (or exports the demo scene) to a
// MilkShape 3D file from the command line. See tools/arguments.cpp for the usage.
#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "tools/export_command.h"

int main(int argc, char** argv) {
    // Each conversion catches what it throws itself (tools/export_command.cpp);
    // this is for what is left, such as memory running out for the arguments.
    try {
        std::vector<std::string> args(argv + 1, argv + argc);
        return RunExportCommand(args, std::cout, std::cerr);
    } catch (const std::bad_alloc&) {
        std::cerr << "ms3dexport: out of memory\n";
    } catch (const std::exception& e) {
        std::cerr << "ms3dexport: " << e.what() << '\n';
    }
    return kExitNotWritten;
}
