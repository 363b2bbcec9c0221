#include "tools/line_limit.h"

#include <algorithm>

namespace {

// The longest prefix of text of at most size bytes that ends on a UTF-8
// character's boundary.
std::string Head(const std::string& text, std::size_t size) {
    if (text.size() <= size)
        return text;
    while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80)
        --size;
    return text.substr(0, size);
}

const char kEllipsis[] = "...";
const std::size_t kEllipsisSize = sizeof kEllipsis - 1;

} // namespace

std::string FittedLine(const std::string& line) {
    if (line.size() <= kMaxPrintedLine)
        return line;
    // The longest quoted text: between a quote and the next one of its kind.
    // When the first one (most often the name of the file the line is about)
    // ends well within the limit, the line's end goes instead: what follows
    // may itself quote the file at length.
    std::size_t best = 0, bestSize = 0;
    for (std::size_t open = line.find_first_of("'\""); open != std::string::npos;) {
        const std::size_t close = line.find(line[open], open + 1);
        if (close == std::string::npos)
            break;
        if (best == 0 && close + kEllipsisSize < kMaxPrintedLine)
            break;
        if (close - open - 1 > bestSize) {
            best = open + 1;
            bestSize = close - open - 1;
        }
        open = line.find_first_of("'\"", close + 1);
    }
    std::string fitted = line;
    const std::size_t excess = line.size() - kMaxPrintedLine;
    if (bestSize > excess + kEllipsisSize) {
        const std::string kept = Head(line.substr(best, bestSize), bestSize - excess - kEllipsisSize);
        fitted = line.substr(0, best) + kept + kEllipsis + line.substr(best + bestSize);
    }
    if (fitted.size() > kMaxPrintedLine)
        fitted = Head(fitted, kMaxPrintedLine - kEllipsisSize) + kEllipsis;
    return fitted;
}

void LineLimit::Flush() {
    if (!pending.empty()) {
        target << FittedLine(pending);
        pending.clear();
    }
    target.flush();
}

LineLimit::int_type LineLimit::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    xsputn(&ch, 1);
    return c;
}

std::streamsize LineLimit::xsputn(const char* s, std::streamsize n) {
    for (std::streamsize i = 0; i < n; ++i) {
        if (s[i] == '\n') {
            target << FittedLine(pending) << '\n';
            pending.clear();
        } else {
            pending += s[i];
        }
    }
    return n;
}

int LineLimit::sync() {
    target.flush();
    return 0;
}
