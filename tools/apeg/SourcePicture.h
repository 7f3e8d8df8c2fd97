#pragma once

#include "images/apeg/ApegFrame.h"

#include <cstdint>
#include <string>
#include <vector>

namespace apegtool {

// A picture to encode: studio-range YCbCr on planes padded like the
// decoder's frames, the padding repeating the last column and row.
using SSourcePicture = apeg::SApegFrame;

// From 8-bit RGB (3 bytes a pixel, rows of width * 3 bytes).
SSourcePicture FromRgb(const std::vector<std::uint8_t>& rgb, int width, int height);

// A PNG file read as RGB; false when it cannot be read.
bool ReadPngRgb(const std::string& path, std::vector<std::uint8_t>& rgb, int& width, int& height);

// The generated test pattern at picture `index`: a colour gradient and
// shapes moving by a fraction of a pixel per picture, so that motion
// search finds half-pel vectors.
std::vector<std::uint8_t> PatternRgb(int width, int height, int index);

// The clamped 8-bit samples of a decoded frame's planes, cut to the
// picture: luma, then Cb and Cr of (width + 1) / 2 x (height + 1) / 2.
struct SPlanes8 {
    std::vector<std::uint8_t> y, cb, cr;
};
SPlanes8 ToPlanes8(const apeg::SApegFrame& frame, int width, int height);

} // namespace apegtool
