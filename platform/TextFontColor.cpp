#include "platform/TextFont.h"

#include <algorithm>

namespace platform {

void CTextFont::DrawColor(CDibSection& target, int x, int y, std::string_view text, std::uint32_t colour) const
{
    const SBitmapInfoHeader& header = target.GetInfo().header;
    if (header.bitCount != 32 || text.empty())
        return;
    // The glyphs go as two-level masks into an 8-bit band around the text
    // first, which then colours the pixels they cover. No character is
    // wider than an em per byte, and ink may stray an em beyond its cell.
    const long long em = m_height;
    const long long left = std::max<long long>(0, x - em);
    const long long right = std::min<long long>(header.width, x + (static_cast<long long>(text.size()) + 1) * em);
    const long long top = std::max<long long>(0, y - em);
    const long long bottom = std::min<long long>(target.GetRows(), y + 2 * em);
    if (right <= left || bottom <= top)
        return;
    SBitmapInfo info{};
    info.header.size = sizeof(SBitmapInfoHeader);
    info.header.width = static_cast<std::int32_t>(right - left);
    info.header.height = -static_cast<std::int32_t>(bottom - top);
    info.header.planes = 1;
    info.header.bitCount = 8;
    const std::unique_ptr<CDibSection> band = CDibSection::Create(info);
    if (!band)
        return;
    Draw(*band, static_cast<int>(x - left), static_cast<int>(y - top), text, 1);

    const std::uint8_t red = static_cast<std::uint8_t>(colour >> 16);
    const std::uint8_t green = static_cast<std::uint8_t>(colour >> 8);
    const std::uint8_t blue = static_cast<std::uint8_t>(colour);
    const int bandWidth = info.header.width;
    for (long long row = top; row < bottom; ++row) {
        const std::uint8_t* mask = band->GetBits() + (row - top) * band->GetStride();
        std::uint8_t* pixel = target.GetBits() + row * target.GetStride() + left * 4;
        for (int column = 0; column < bandWidth; ++column, pixel += 4) {
            if (!mask[column])
                continue;
            pixel[0] = red;
            pixel[1] = green;
            pixel[2] = blue;
            pixel[3] = 0;
        }
    }
}

} // namespace platform
