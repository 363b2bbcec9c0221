// A message box as one line of text, as the command-line program prints it
// and the Windows check records it.
#pragma once

#include <string>

// "Caption: text" on one line: every run of line breaks in the text becomes
// " | ", every run of tabs one space; line breaks at the end are dropped.
// Every other control character, in the caption too, is shown as \xNN
// (tools/visible_text.h).
std::string OneLineBox(const std::string& caption, const std::string& text);
