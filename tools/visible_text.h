// Text from scene files as the program prints it. A node, clip or file name
// may hold control characters: a line break would start a forged
// "ms3dexport:" line, an escape code would move the cursor or recolour the
// terminal. Each one is shown as \xNN instead.
#pragma once

#include <string>

// text with every control character (bytes 0x00 to 0x1F and 0x7F) written as
// "\x" and two upper-case hex digits; every other byte, UTF-8 included, as
// it is.
std::string VisibleText(const std::string& text);
