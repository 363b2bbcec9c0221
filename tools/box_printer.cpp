#include "tools/box_printer.h"

#include <utility>

std::string OneLineBox(const std::string& caption, const std::string& text) {
    std::string line = caption + ": ";
    std::size_t end = text.find_last_not_of("\r\n");
    end = end == std::string::npos ? 0 : end + 1;
    for (std::size_t i = 0; i < end;) {
        const char c = text[i];
        if (c == '\n' || c == '\r') {
            line += " | ";
            i = text.find_first_not_of("\r\n", i);
        } else if (c == '\t') {
            line += ' ';
            i = text.find_first_not_of('\t', i);
        } else {
            line += c;
            ++i;
        }
    }
    return line;
}

BoxPrinter::BoxPrinter(std::ostream& boxes, std::ostream& summary) {
    previous = SetMessageBoxPresenter([&boxes, &summary](const char* text, const char* caption, UINT) {
        boxes << OneLineBox(caption, text) << '\n';
        if (std::string(caption) == "Done")
            summary << text << '\n';
    });
}

BoxPrinter::~BoxPrinter() { SetMessageBoxPresenter(std::move(previous)); }
