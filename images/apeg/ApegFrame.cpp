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

} // namespace apeg
