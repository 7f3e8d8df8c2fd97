/*
 * Sizes a picture's planes and locates the 8 x 8 blocks of a macroblock in them.
 */
#include "images/apeg/ApegFrame.h"

namespace apeg {

void SApegFrame::Allocate(std::uint32_t width, std::uint32_t height)
{
    paddedWidth = PaddedSize(width);
    paddedHeight = PaddedSize(height);
    const std::size_t luma = std::size_t{paddedWidth} * paddedHeight;
    y.resize(luma);
    cb.resize(luma / 4);
    cr.resize(luma / 4);
    displayable = false;
    reference = false;
}

SFrameBlock SApegFrame::BlockOf(int x, int y, int block)
{
    const int w = static_cast<int>(paddedWidth);
    // Luma blocks run left to right, then down: block 3 at (16, 32) starts at (24, 40). Chroma has
    // half the size, so it starts at (8, 16).
    if (block < 4) {
        const int bx = x + 8 * (block & 1), by = y + 8 * (block >> 1);
        return {this->y.data() + static_cast<std::ptrdiff_t>(by) * w + bx, w};
    }
    std::int16_t* plane = block == 4 ? cb.data() : cr.data();
    return {plane + static_cast<std::ptrdiff_t>(y / 2) * (w / 2) + x / 2, w / 2};
}

} // namespace apeg
