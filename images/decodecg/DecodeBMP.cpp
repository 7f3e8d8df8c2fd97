/*
 * Turns BMP pixels into a new four-byte surface, with the rows put top-down and the colour bytes
 * turned from BGR to RGB. Decode runs ReadHeader first, which sets the size, depth and pixel
 * offset that the later checks and the copy loop rely on. ReadHeader alone is enough to learn the
 * size.
 */
#include "images/decodecg/DecodeBMP.h"

#include "images/decodecg/ImageBytes.h"

namespace decodecg {

namespace {
// The 14-byte file header and the 40-byte info header together.
constexpr int kInfoEnd = 54;
}

bool CDecodeBMP::ReadHeader(const void* data, int size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (!bytes || size < kInfoEnd)
        return false;
    m_width = ReadLE32Signed(bytes + 18);
    m_height = ReadLE32Signed(bytes + 22);
    m_bitCount = ReadLE16(bytes + 28);
    if (m_bitCount != 8 && m_bitCount != 24 && m_bitCount != 32)
        return false;
    m_paletteOffset = kInfoEnd;
    m_paletteCount = 0;
    if (m_bitCount == 8) {
        const std::uint32_t used = ReadLE32(bytes + 46);
        // A colours-used field of 0 stands for the full 256 entries.
        m_paletteCount = used == 0 ? 256 : used;
    }
    // The pixels are taken to follow the palette directly: at 54 + 256 * 4 = 1078 with a full
    // palette, at 54 without one.
    m_pixelOffset = m_paletteOffset + m_paletteCount * 4;
    return true;
}

bool CDecodeBMP::Decode(CCGSurface* image, const void* data, int size, ISurfaceFactory* factory)
{
    if (!image || !ReadHeader(data, size))
        return false;
    // A negative height (rows stored top-down) is refused with the rest.
    if (!IsDecodableSize(m_width, m_height))
        return false;
    const int bytesPerPixel = m_bitCount / 8;
    // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits take 15 bytes, stored as
    // 16.
    const std::uint64_t rowSize = (std::uint64_t(m_width) * bytesPerPixel + 3) & ~std::uint64_t(3);
    if (m_pixelOffset + rowSize * std::uint64_t(m_height) > std::uint64_t(size))
        return false;
    const ESurfaceKind kind = m_bitCount == 8    ? ESurfaceKind::AlphaOnly
                              : m_bitCount == 24 ? ESurfaceKind::ColorOnly
                                                 : ESurfaceKind::ColorAlpha;
    ISurface* surface = CreateImageSurface(factory, kind, m_width, m_height);
    if (!surface)
        return false;

    const auto* pixels = static_cast<const std::uint8_t*>(data) + m_pixelOffset;
    for (int y = 0; y < m_height; ++y) {
        // The file's last row is the top of the picture: at height 10, y = 0 reads row 9.
        const std::uint8_t* in = pixels + rowSize * std::uint64_t(m_height - 1 - y);
        std::uint8_t* out = surface->GetPixelAddress(0, y);
        if (m_bitCount == 8) {
            for (int x = 0; x < m_width; ++x) {
                out[4 * x] = 255;
                out[4 * x + 1] = 255;
                out[4 * x + 2] = 255;
                out[4 * x + 3] = in[x];
            }
            continue;
        }
        for (int x = 0; x < m_width; ++x, in += bytesPerPixel) {
            out[4 * x] = in[2];
            out[4 * x + 1] = in[1];
            out[4 * x + 2] = in[0];
            out[4 * x + 3] = 255;
        }
    }
    image->SetSurface(surface);
    return true;
}

} // namespace decodecg
