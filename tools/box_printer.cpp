/*
 * Swaps the message box presenter for one that writes to two streams, captured by reference, which
 * must outlive the object.
 */
#include "tools/box_printer.h"

#include <utility>

BoxPrinter::BoxPrinter(std::ostream& boxes, std::ostream& summary) {
    previous = SetMessageBoxPresenter([&boxes, &summary](const char* text, const char* caption, UINT) {
        boxes << OneLineBox(caption, text) << '\n';
        if (std::string(caption) == "Done")
            summary << text << '\n';
    });
}

BoxPrinter::~BoxPrinter() { SetMessageBoxPresenter(std::move(previous)); }
