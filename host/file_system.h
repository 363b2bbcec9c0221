// The two file operations that whole-file output needs and the C library
// does not offer on every platform the exporter runs on. Paths are narrow
// strings in the host's own encoding, as the C library's file calls take them.
#pragma once

#include <cstdio>

// Creates a new file at path and opens it for binary writing, only when
// nothing of that name exists yet: of several callers racing for one name,
// exactly one gets the file. Null when the name is taken or creation failed.
// The caller closes the stream with fclose.
std::FILE* CreateNewFile(const char* path);

// Renames from over to, replacing a file at to in one step. False when that
// failed; both names are then as they were.
bool MoveFileOver(const char* from, const char* to);
