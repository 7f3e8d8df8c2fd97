#pragma once

#include "images/apeg/ApegFrame.h"

#include <cstddef>
#include <cstdint>

namespace apeg {

// Writes a frame as 32-bit pixels (byte 0 luma, 1 Cb, 2 Cr, 3 alpha 255):
// full-resolution luma everywhere, the half-resolution chroma image in the
// top-left quarter with its last column and row repeated twice, chroma 0
// elsewhere. Luma is clamped to [16, 235], chroma to [16, 240]. Only the
// first `width` columns and `height` rows are written (the target may be
// smaller than the padded frame).
void PackYCbCrFrame(const SApegFrame& frame, std::uint8_t* pixels, std::ptrdiff_t pitch, std::uint32_t width,
                    std::uint32_t height);

} // namespace apeg
