/*
 * Installs a presenter that writes message boxes as text lines, and puts the earlier one back on
 * destruction.
 */
#include "tools/box_printer.h"

#include <algorithm>
#include <utility>

BoxPrinter::BoxPrinter(std::ostream& boxes, std::ostream& summary, BoxLines lines) {
    // The lambda holds both streams by reference, so they must outlive this object.
    previous = SetMessageBoxPresenter([&boxes, &summary, lines](const char* text, const char* caption, UINT type) {
        const bool done = std::string(caption) == "Done";
        // The mask isolates the icon bits, since type also carries button flags.
        if (lines == BoxLines::ErrorsOnly && (type & 0xF0) != MB_ICONERROR)
            return;
        if (lines == BoxLines::OneLineSummary && done) {
            std::string line = OneLineBox(caption, text);
            line.erase(0, line.find(": ") + 2);
            // Without the marker, find gives npos, which min turns into size(), so nothing is cut.
            line.erase(std::min(line.find(" | For updates"), line.size()));
            summary << line << '\n';
            return;
        }
        boxes << OneLineBox(caption, text) << '\n';
        if (done && lines == BoxLines::All)
            summary << text << '\n';
    });
}

BoxPrinter::~BoxPrinter() { SetMessageBoxPresenter(std::move(previous)); }
