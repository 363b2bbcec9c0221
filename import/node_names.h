// Names for host nodes: unique within one scene and short enough for the
// file's 32-byte name fields with their terminating zero.
#pragma once

#include <set>
#include <string>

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
    std::set<std::string> taken;
};
