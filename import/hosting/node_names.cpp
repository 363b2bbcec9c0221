/*
 * Shortens names at character boundaries and numbers repeats until one is free.
 */
#include "import/hosting/node_names.h"

std::string CutUtf8(const std::string& text, std::size_t maxBytes) {
    if (text.size() <= maxBytes)
        return text;
    // text[end] is the first byte dropped: if it continues a character, that character's start
    // must go too.
    std::size_t end = maxBytes;
    // Step back over continuation bytes (10xxxxxx) to a character's start.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

std::string NodeNames::Take(const std::string& wanted, const std::string& fallback) {
    const std::string base = CutUtf8(wanted.empty() ? fallback : wanted, kMaxNameLength);
    std::string name = base;
    if (taken.count(name)) {
        // emplace leaves a stored number alone, so 2 applies only to a base's first clash.
        int& n = nextSuffix.emplace(base, 2).first->second;
        do {
            const std::string suffix = "_" + std::to_string(n++);
            // The result may still be taken, for example by a node itself named "a_2".
            name = CutUtf8(base, kMaxNameLength - suffix.size()) + suffix;
        } while (taken.count(name));
    }
    taken.insert(name);
    return name;
}
