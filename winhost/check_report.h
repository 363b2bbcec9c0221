// The host program's findings, one line each, for .ci/windows-check to count:
// "ok WHAT" or "not ok WHAT: why".
#pragma once

#include <cstdio>
#include <string>

class CheckReport {
public:
    // Appends to the file at path; nothing is written when it cannot be opened.
    explicit CheckReport(const std::string& path);
    ~CheckReport();
    CheckReport(const CheckReport&) = delete;
    CheckReport& operator=(const CheckReport&) = delete;

    // Records one check; returns passed.
    bool Check(bool passed, const std::string& what, const std::string& why = "");
    bool Opened() const { return file != nullptr; }
    int Failures() const { return failures; }

private:
    std::FILE* file;
    int failures = 0;
};
