// Message boxes as lines of text, for the command-line program.
#pragma once

#include <ostream>
#include <string>

#include "host/win32_standin.h"
#include "tools/one_line_box.h"

// Shows the boxes of one export: each one as a line on boxes, and the text of
// the closing summary (caption "Done") also as it is on summary. Restores
// the previous presenter when it goes.
enum class BoxLines {
    All,
    ErrorsOnly, // only the boxes with the error icon, and no summary
    // the summary only on summary, as one line without its web address (for
    // a batch, where each file gets one line)
    OneLineSummary,
};

class BoxPrinter {
public:
    BoxPrinter(std::ostream& boxes, std::ostream& summary, BoxLines lines = BoxLines::All);
    ~BoxPrinter();
    BoxPrinter(const BoxPrinter&) = delete;
    BoxPrinter& operator=(const BoxPrinter&) = delete;

private:
    MessageBoxPresenter previous;
};
