// A message box as one line of text, as the command-line program prints it
// and the Windows check records it.
#pragma once

#include <string>

// "Caption: text" on one line: every run of line breaks in the text becomes
// " | ", every run of tabs one space; line breaks at the end are dropped.
std::string OneLineBox(const std::string& caption, const std::string& text);
