// The 32-byte name fields of the file: at most 32 characters, zero padded,
// no terminator when the name fills the field.
#pragma once

#include <cstring>

#include "model/file_rules.h"

// Copies src as strncpy does with a length of 32 (a null src gives an
// all-zero field).
inline void CopyName(char* field, const char* src) {
    std::size_t length = 0;
    while (src && length < kNameFieldSize && src[length] != '\0')
        ++length;
    if (length > 0)
        std::memcpy(field, src, length);
    std::memset(field + length, 0, kNameFieldSize - length);
}

// Compares two name fields as strings of at most 32 bytes.
inline bool NamesEqual(const char* a, const char* b) { return std::strncmp(a, b, kNameFieldSize) == 0; }
