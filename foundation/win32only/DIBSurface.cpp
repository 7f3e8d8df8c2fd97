/*
 * Builds a DIB, selects it into a memory device context and hands out addresses into its pixels.
 * Create fixes the size, depth and row length first, because FillBitmapInfo derives the header
 * from those fields. Destroy undoes everything, and runs before each new Create, on destruction
 * and when the reference count reaches zero.
 */
#include "foundation/win32only/DIBSurface.h"

#include <cstdint>

namespace win32only {

namespace {

constexpr int kPitchAlign = 16;
// Beyond this a row or the whole DIB no longer fits the header's fields.
constexpr std::int64_t kMaxSide = 1 << 15;

} // namespace

CDIBSurface::~CDIBSurface()
{
    Destroy();
}

bool CDIBSurface::Create(platform::WindowHandle window, int width, int height, int bitsPerPixel)
{
    Destroy();
    // A depth of less than a byte would make the row length in pixels a
    // division by zero.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
        (bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32))
        return false;
    m_width = width;
    m_height = height;
    m_bitsPerPixel = bitsPerPixel;
    m_bytesPerPixel = bitsPerPixel / 8;
    // Rounds the row up to a multiple of 16 bytes: 5 pixels at 16 bits take 10 bytes, and (10 +
    // 15) / 16 * 16 gives 16.
    m_pitch = (width * m_bytesPerPixel + kPitchAlign - 1) / kPitchAlign * kPitchAlign;

    auto info = std::make_unique<platform::SBitmapInfo>();
    FillBitmapInfo(*info);
    m_dib = platform::CDibSection::Create(*info);
    if (!m_dib) {
        // No DIB exists yet, so this only resets the size fields set above.
        Destroy();
        return false;
    }
    m_bits = m_dib->GetBits();
    m_dc = std::make_unique<platform::CMemoryDC>();
    // The context's own bitmap is remembered, to be put back before the DIB is freed.
    m_previousBitmap = m_dc->Select(m_dib.get());
    m_window = window;
    m_created = true;
    return true;
}

void CDIBSurface::Destroy()
{
    if (m_dib) {
        // A bitmap must not be deleted while selected into a context, so the old one goes back
        // first, then the context and the DIB are freed.
        m_dc->Select(m_previousBitmap);
        m_dc.reset();
        m_previousBitmap = nullptr;
        m_dib.reset();
        m_bits = nullptr;
    }
    m_width = 0;
    m_height = 0;
    m_bitsPerPixel = 0;
    m_bytesPerPixel = 0;
    m_pitch = 0;
    m_created = false;
    m_window = nullptr;
}

void CDIBSurface::FillBitmapInfo(platform::SBitmapInfo& info) const
{
    platform::SBitmapInfoHeader& header = info.header;
    header.size = sizeof(platform::SBitmapInfoHeader);
    // The width covers the padding, so the DIB's rows match m_pitch: a 16-byte row at 16 bits
    // counts as 8 pixels, even for a surface 5 wide.
    header.width = m_bytesPerPixel > 0 ? m_pitch / m_bytesPerPixel : 0;
    // A top-down DIB one row taller than the surface.
    header.height = ~m_height;
    header.planes = 1;
    header.bitCount = static_cast<std::uint16_t>(m_bitsPerPixel);
    header.sizeImage = 0;
    header.xPelsPerMeter = 0;
    header.yPelsPerMeter = 0;
    header.clrUsed = 0;
    header.clrImportant = 0;
    switch (m_bitsPerPixel) {
    case 8:
        header.compression = platform::kBiRgb;
        // An 8-bit surface gets a grey ramp, so a pixel's value is its brightness.
        for (int i = 0; i < 256; ++i) {
            const auto level = static_cast<std::uint8_t>(i);
            info.colors[i] = {level, level, level, 0};
        }
        break;
    case 16: {
        header.compression = platform::kBiBitfields;
        // Red, green and blue masks of 5, 6 and 5 bits, stored low byte first in the colour table:
        // 0xF800 becomes 0x00, 0xF8, 0, 0.
        const std::uint32_t masks[3] = {0xF800, 0x07E0, 0x001F};
        for (int i = 0; i < 3; ++i)
            info.colors[i] = {static_cast<std::uint8_t>(masks[i]), static_cast<std::uint8_t>(masks[i] >> 8),
                              static_cast<std::uint8_t>(masks[i] >> 16), static_cast<std::uint8_t>(masks[i] >> 24)};
        break;
    }
    case 24:
    case 32: header.compression = platform::kBiRgb; break;
    default: break;
    }
}

std::uint8_t* CDIBSurface::GetPixelAddress(int x, int y)
{
    // Padding pixels and the extra row at y == m_height are within reach. Testing m_bits first
    // also avoids dividing by the zero m_bytesPerPixel of an empty surface.
    if (!m_bits || x < 0 || y < 0 || x >= m_pitch / m_bytesPerPixel || y > m_height)
        return nullptr;
    return m_bits + static_cast<std::ptrdiff_t>(x) * m_bytesPerPixel + static_cast<std::ptrdiff_t>(y) * m_pitch;
}

void CDIBSurface::OnReferenceCountChanged(int count)
{
    if (count == 0)
        Destroy();
}

} // namespace win32only
