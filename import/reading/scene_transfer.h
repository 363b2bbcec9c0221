// An ImportedScene as bytes and back, to carry it from the reading child
// process to the parent (import/reading/isolated_reading.cpp). Native byte order:
// both ends are the same program on the same machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "import/imported_scene.h"

std::vector<std::uint8_t> SerializeScene(const ImportedScene& scene);

// False when the bytes do not hold one whole scene (a child that died while
// writing leaves them cut short).
bool DeserializeScene(const std::vector<std::uint8_t>& bytes, ImportedScene& scene);
