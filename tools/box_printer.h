// Message boxes as lines of text, for the command-line program.
#pragma once

#include <ostream>
#include <string>

#include "host/win32_standin.h"

// "Caption: text" on one line: every run of line breaks in the text becomes
// " | ", every run of tabs one space; line breaks at the end are dropped.
std::string OneLineBox(const std::string& caption, const std::string& text);

// Shows the boxes of one export: each one as a line on boxes, and the text of
// the closing summary (caption "Done") also as it is on summary. Restores
// the previous presenter when it goes.
class BoxPrinter {
public:
    BoxPrinter(std::ostream& boxes, std::ostream& summary);
    ~BoxPrinter();
    BoxPrinter(const BoxPrinter&) = delete;
    BoxPrinter& operator=(const BoxPrinter&) = delete;

private:
    MessageBoxPresenter previous;
};
