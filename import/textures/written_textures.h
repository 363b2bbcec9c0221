// The texture names a written MilkShape 3D file holds: what the converter
// puts beside it is exactly what it names (a mesh the exporter skipped at
// its limits takes its material, and the texture, out of the file).
#pragma once

#include <set>
#include <string>

// The texture fields of every material in the file at path, up to their
// first zero byte, without empty ones. False when the file cannot be read
// or is cut short before its materials end.
bool TexturesNamedBy(const std::string& path, std::set<std::string>* names);
