// Names for host nodes: unique within one scene and short enough for the
// file's 32-byte name fields with their terminating zero.
#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "model/file_rules.h"

// At most maxBytes bytes of text, cut so that no UTF-8 character is split.
std::string CutUtf8(const std::string& text, std::size_t maxBytes);

class NodeNames {
public:
    // wanted, or fallback when wanted is empty, cut to kMaxNameLength bytes; when that
    // name is taken, the first free of "<name>_2", "<name>_3", ... (the name
    // cut further to make room for the suffix). The name is then taken.
    std::string Take(const std::string& wanted, const std::string& fallback);

private:
    std::unordered_set<std::string> taken;
    // Per name asked for (cut), the suffix number to try first when it is
    // taken: those below it were all taken, and names are never given back,
    // so a thousand nodes of one name cost a thousand steps, not a million.
    std::unordered_map<std::string, int> nextSuffix;
};
