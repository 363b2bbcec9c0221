/*
 * Cuts the text at line breaks and tabs, which get separators of their own, and sends only the
 * stretches between them through VisibleText, which would show those characters as hex.
 */
#include "tools/one_line_box.h"

#include "tools/visible_text.h"

std::string OneLineBox(const std::string& caption, const std::string& text) {
    std::string line = VisibleText(caption) + ": ";
    // A text of line breaks alone gives end 0, so only the caption and its colon remain.
    std::size_t end = text.find_last_not_of("\r\n");
    end = end == std::string::npos ? 0 : end + 1;
    for (std::size_t i = 0; i < end;) {
        const char c = text[i];
        if (c == '\n' || c == '\r') {
            line += " | ";
            i = text.find_first_not_of("\r\n", i);
        } else if (c == '\t') {
            line += ' ';
            // Tabs at the very end of the text give npos here, which also ends the loop.
            i = text.find_first_not_of('\t', i);
        } else {
            // Names inside the text may hold other control characters.
            const std::size_t next = text.find_first_of("\r\n\t", i);
            const std::size_t stop = next == std::string::npos || next > end ? end : next;
            line += VisibleText(text.substr(i, stop - i));
            i = stop;
        }
    }
    return line;
}
