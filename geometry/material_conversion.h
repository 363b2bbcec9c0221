// Host materials to file material records.
#pragma once

// Leaves in the zero-terminated buffer only the part after its last
// backslash or slash.
void StripDirectory(char* path);
