/*
 * Runs the export command into two string streams, then copies their texts and its status.
 */
#include "support/program_run.h"

#include <sstream>

#include "tools/export_command.h"

ProgramRun RunProgram(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    ProgramRun run;
    run.status = RunExportCommand(args, out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}
