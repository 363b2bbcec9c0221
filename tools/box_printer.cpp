#include "tools/box_printer.h"

#include <utility>

BoxPrinter::BoxPrinter(std::ostream& boxes, std::ostream& summary, bool errorsOnly) {
    previous = SetMessageBoxPresenter([&boxes, &summary, errorsOnly](const char* text, const char* caption, UINT type) {
        if (errorsOnly && (type & 0xF0) != MB_ICONERROR)
            return;
        boxes << OneLineBox(caption, text) << '\n';
        if (errorsOnly)
            return;
        if (std::string(caption) == "Done")
            summary << text << '\n';
    });
}

BoxPrinter::~BoxPrinter() { SetMessageBoxPresenter(std::move(previous)); }
