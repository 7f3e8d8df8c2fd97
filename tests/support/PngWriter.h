#pragma once

#include <cstdint>
#include <string>

namespace testsupport {

// Writes 32-bit pixels (R, G, B, A in memory, rows pitch bytes apart) as an
// RGBA PNG file, for a person to look at a frame a test produced.
bool WritePng(const std::string& hostPath, const std::uint8_t* pixels, int width, int height, int pitch);

// The folder under the build folder where tests keep their frames.
std::string FrameFolder();

} // namespace testsupport
