#pragma once

#include "tools/ainasm/DebugImage.h"

#include <cstdint>
#include <vector>

namespace ainasm {

// Writes a script debug information file ("JDBG") in the image's version:
// versions 3 and 4 with their key tags, skipped bytes and parameter lists,
// 5 with signatures, 6 with nested types, 7 and later with constants.
class CDebugWriter {
public:
    // The body before compression, cut and trailing bytes included.
    static std::vector<std::uint8_t> WriteBody(const SDebugImage& image);
    // The whole file; empty only when compression fails.
    static std::vector<std::uint8_t> WriteFile(const SDebugImage& image);
};

} // namespace ainasm
