/*
 * Turns a TGA file held in memory into a surface of red, green, blue and alpha bytes. Decode
 * checks the header, finds the pixels and creates the surface, then ReadRows fills it from the
 * type, size and depth Decode has just stored in the members. The picture is given the surface
 * only after the last row succeeds, so truncated pixel data leaves its earlier surface in place.
 */
#include "images/decodecg/DecodeTGA.h"

#include "images/decodecg/ImageBytes.h"

namespace decodecg {

namespace {

constexpr int kHeaderSize = 18;

inline void PutPixel(std::uint8_t* out, const std::uint8_t* in, bool alpha)
{
    // The file stores blue first: 10, 20, 30 without alpha becomes 30, 20, 10, 255.
    out[0] = in[2];
    out[1] = in[1];
    out[2] = in[0];
    out[3] = alpha ? in[3] : 255;
}

} // namespace

bool CDecodeTGA::GetImageSize(const void* data, int size, int* width, int* height)
{
    if (!data || size < 17 || !width || !height)
        return false;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    *width = ReadLE16(bytes + 12);
    *height = ReadLE16(bytes + 14);
    return true;
}

bool CDecodeTGA::Decode(CCGSurface* image, const void* data, int size, ISurfaceFactory* factory)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (!image || !bytes || size < kHeaderSize)
        return false;
    m_imageType = bytes[2];
    m_width = ReadLE16(bytes + 12);
    m_height = ReadLE16(bytes + 14);
    m_pixelDepth = bytes[16];
    if ((m_imageType != 2 && m_imageType != 10) || (m_pixelDepth != 24 && m_pixelDepth != 32))
        return false;
    // The image ID, then a colour map that a true-colour file may carry
    // anyway, come before the pixels.
    std::uint64_t pixelOffset = kHeaderSize + std::uint64_t(bytes[0]);
    // Entry count times entry size in whole bytes: 256 entries of 24 bits add 768, so without an
    // image ID the pixels start at 786.
    if (bytes[1] != 0)
        pixelOffset += std::uint64_t(ReadLE16(bytes + 5)) * ((bytes[7] + 7u) / 8u);
    if (pixelOffset > std::uint64_t(size))
        return false;
    ISurface* surface = CreateImageSurface(
        factory, m_pixelDepth == 32 ? ESurfaceKind::ColorAlpha : ESurfaceKind::ColorOnly, m_width, m_height);
    if (!surface)
        return false;
    if (!ReadRows(surface, bytes + pixelOffset, bytes + size)) {
        surface->Release();
        return false;
    }
    image->SetSurface(surface);
    return true;
}

bool CDecodeTGA::ReadRows(ISurface* surface, const std::uint8_t* pixels, const std::uint8_t* end)
{
    const std::size_t depth = std::size_t(m_pixelDepth / 8);
    const bool alpha = m_pixelDepth == 32;
    const std::uint8_t* in = pixels;
    for (int y = m_height - 1; y >= 0; --y) {
        std::uint8_t* out = surface->GetPixelAddress(0, y);
        if (m_imageType == 2) {
            // The bytes left are checked before they are read, so the cursor never passes the end
            // and the unsigned difference cannot wrap.
            if (std::size_t(end - in) < depth * std::size_t(m_width))
                return false;
            for (int x = 0; x < m_width; ++x, in += depth)
                PutPixel(out + 4 * x, in, alpha);
            continue;
        }
        // Run-length packets count per row: one that passes the row's end
        // breaks the format, and the decode fails.
        int x = 0;
        while (x < m_width) {
            if (in == end)
                return false;
            const std::uint8_t header = *in++;
            // The low seven bits hold the count less one: 0x83 repeats one pixel 4 times, 0x02 is
            // followed by 3 separate pixels.
            const int count = (header & 0x7F) + 1;
            if (count > m_width - x)
                return false;
            const bool run = (header & 0x80) != 0;
            const std::size_t needed = run ? depth : depth * std::size_t(count);
            if (std::size_t(end - in) < needed)
                return false;
            for (int i = 0; i < count; ++i, ++x) {
                PutPixel(out + 4 * x, in, alpha);
                if (!run)
                    in += depth;
            }
            // A run reads the same stored pixel throughout the loop, so the cursor steps past it
            // only here.
            if (run)
                in += depth;
        }
    }
    return true;
}

} // namespace decodecg
