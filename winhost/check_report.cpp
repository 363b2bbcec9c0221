/*
 * Writes each check's outcome as it is made and hands it back, so a caller can stop when a
 * precondition fails.
 */
#include "winhost/check_report.h"

CheckReport::CheckReport(const std::string& path) : file(std::fopen(path.c_str(), "a")) {}

CheckReport::~CheckReport() {
    if (file)
        std::fclose(file);
}

bool CheckReport::Check(bool passed, const std::string& what, const std::string& why) {
    // Counted before the file is looked at, so Failures() holds even without one.
    if (!passed)
        ++failures;
    if (file) {
        if (passed)
            std::fprintf(file, "ok %s\n", what.c_str());
        else
            std::fprintf(file, "not ok %s: %s\n", what.c_str(), why.empty() ? "failed" : why.c_str());
        // A crash later on keeps what was found so far.
        std::fflush(file);
    }
    return passed;
}
