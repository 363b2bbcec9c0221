// The reader's warnings as the program prints them. assimp may give
// hundreds of warnings of one kind for one file (one per face, say), and
// some of its texts are placeholders that tell the user nothing.
#pragma once

#include <string>
#include <vector>

// warnings (the conversion's, in order) with assimp's ("assimp: ...") summed
// up by kind: the first of each kind stands where it came, as it is when it
// is alone, else as 'assimp: N warnings like "TEXT"'; two warnings are of one
// kind when they differ only in their numbers and quoted names. Placeholder
// texts ("<add reason>") are dropped. With verbose, warnings as they are.
std::vector<std::string> WarningLines(const std::vector<std::string>& warnings, bool verbose);
