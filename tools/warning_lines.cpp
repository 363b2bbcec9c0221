/*
 * Folds assimp's repeated warnings into one line per kind. WarningLines keeps two vectors in step,
 * the lines and how many warnings each stands for, and a map from Kind's text to the index of a
 * line; a last pass rewrites the lines that stand for more than one. Other warnings keep their
 * text and their repeats.
 */
#include "tools/warning_lines.h"

#include <map>

namespace {

const char kAssimp[] = "assimp: ";

bool FromAssimp(const std::string& warning) { return warning.rfind(kAssimp, 0) == 0; }

// A text that stands for one assimp has not written: "<add reason>", empty.
bool Placeholder(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return true;
    const std::size_t last = text.find_last_not_of(' ');
    // The next angle bracket after the first must be the last character, so "<a> or <b>" is no
    // placeholder.
    return text[first] == '<' && text[last] == '>' && text.find_first_of("<>", first + 1) == last;
}

// The kind of an assimp text: its digits and its quoted parts blotted out.
std::string Kind(const std::string& text) {
    std::string kind;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            // A run of digits becomes one '#', so "face 7" and "face 123" are of one kind.
            if (kind.empty() || kind.back() != '#')
                kind += '#';
        } else if (c == '\'' || c == '"') {
            const std::size_t close = text.find(c, i + 1);
            // A quote without a partner, such as an apostrophe, is kept as plain text.
            if (close == std::string::npos) {
                kind += c;
                continue;
            }
            kind += "*";
            i = close;
        } else {
            kind += c;
        }
    }
    return kind;
}

} // namespace

std::vector<std::string> WarningLines(const std::vector<std::string>& warnings, bool verbose) {
    if (verbose)
        return warnings;
    std::vector<std::string> lines;
    std::vector<std::size_t> counts;             // per line: how many it stands for
    std::map<std::string, std::size_t> kindLine; // an assimp kind: its line
    for (const std::string& warning : warnings) {
        if (!FromAssimp(warning)) {
            lines.push_back(warning);
            counts.push_back(1);
            continue;
        }
        const std::string text = warning.substr(sizeof kAssimp - 1);
        if (Placeholder(text))
            continue;
        // emplace leaves the entry of a known kind alone, so it still holds the index of that
        // kind's first line.
        const auto known = kindLine.emplace(Kind(text), lines.size());
        if (known.second) {
            lines.push_back(warning);
            counts.push_back(1);
        } else {
            ++counts[known.first->second];
        }
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (counts[i] > 1)
            lines[i] =
                kAssimp + std::to_string(counts[i]) + " warnings like \"" + lines[i].substr(sizeof kAssimp - 1) + "\"";
    }
    return lines;
}
