#pragma once

#include <cstdint>
#include <vector>

namespace graphengine {

// The levels below level 0 of a texture made with mipmaps: a level is
// added while both sides are above 1 and even, and each byte of a pixel is
// the sum of the same byte of the 2 x 2 block above it, shifted right by 2.
struct SMipLevel {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // 4 bytes a pixel, rows width * 4 apart
};

// How many levels a width x height texture gets (1 without mipmaps).
int CountMipLevels(int width, int height, bool mipmaps);

// Level 0 is given by its rows (pitch bytes apart); the result holds levels
// 1 and up.
std::vector<SMipLevel> BuildMipChain(const std::uint8_t* pixels, int pitch, int width, int height, int levels);

// One level from the level above it: dest is (width / 2) x (height / 2).
void HalveLevel(const std::uint8_t* source, int sourcePitch, int width, int height, std::uint8_t* dest,
                int destPitch);

} // namespace graphengine
