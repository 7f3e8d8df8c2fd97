#include "images/decodecg/DecodeQNT.h"

#include "foundation/nutria/ZlibCodec.h"
#include "images/decodecg/ImageBytes.h"

#include <climits>
#include <memory>
#include <new>

namespace decodecg {

namespace {

// The prediction of a pixel from its upper and left neighbours, summed
// without wrapping before halving.
inline std::uint8_t Average(std::uint8_t up, std::uint8_t left)
{
    return static_cast<std::uint8_t>((unsigned(up) + left) >> 1);
}

// One zlib stream into a zero-filled buffer of its final size; a shorter
// stream leaves the rest zero.
std::unique_ptr<std::uint8_t[]> InflatePlanes(const std::uint8_t* source, std::uint32_t sourceSize,
                                              std::size_t size)
{
    if (sourceSize > INT_MAX || size > INT_MAX)
        return nullptr;
    std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[size]());
    if (!buffer)
        return nullptr;
    IDecompressor* decompressor = CreateZlibDecompressor();
    const bool inflated =
        decompressor->Decompress(buffer.get(), static_cast<int>(size), source, static_cast<int>(sourceSize));
    decompressor->Release();
    return inflated ? std::move(buffer) : nullptr;
}

} // namespace

bool CDecodeQNT::ReadHeader(const void* data, int size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (!bytes || size < 8)
        return false;
    const std::uint32_t version = ReadLE32(bytes + 4);
    std::size_t fields = 0;
    if (version == 0) {
        m_headerSize = 48;
        fields = 8;
    } else if (version == 1 || version == 2) {
        if (size < 12)
            return false;
        m_headerSize = ReadLE32(bytes + 8);
        fields = 12;
    } else {
        return false;
    }
    if (std::size_t(size) < fields + 32)
        return false;
    const std::uint8_t* p = bytes + fields;
    m_offsetX = ReadLE32Signed(p);
    m_offsetY = ReadLE32Signed(p + 4);
    m_width = ReadLE32Signed(p + 8);
    m_height = ReadLE32Signed(p + 12);
    m_bitsPerPixel = ReadLE32Signed(p + 16);
    m_colorSize = ReadLE32(p + 24);
    m_alphaSize = ReadLE32(p + 28);
    m_hasColor = m_colorSize >= 1;
    m_hasAlpha = m_alphaSize >= 1;
    return true;
}

bool CDecodeQNT::Decode(CCGSurface* image, const void* data, int size, ISurfaceFactory* factory)
{
    if (!image || !ReadHeader(data, size))
        return false;
    const std::uint64_t colorEnd = std::uint64_t(m_headerSize) + m_colorSize;
    if (colorEnd > std::uint64_t(size) || colorEnd + m_alphaSize > std::uint64_t(size))
        return false;

    ESurfaceKind kind = ESurfaceKind::AlphaOnly;
    if (m_hasColor || !m_hasAlpha) {
        if (m_bitsPerPixel != 24)
            return false;
        kind = m_hasAlpha ? ESurfaceKind::ColorAlpha : ESurfaceKind::ColorOnly;
    }
    ISurface* surface = CreateImageSurface(factory, kind, m_width, m_height);
    if (!surface)
        return false;
    image->SetSurface(surface);

    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (m_hasColor) {
        if (!DecodeColor(surface, bytes + m_headerSize))
            return false;
    } else if (kind == ESurfaceKind::ColorOnly) {
        // No colour stream: black, but every pixel still opaque.
        for (int y = 0; y < m_height; ++y) {
            std::uint8_t* row = surface->GetPixelAddress(0, y);
            for (int x = 0; x < m_width; ++x)
                row[4 * x + 3] = 255;
        }
    }
    if (m_hasAlpha && !DecodeAlpha(surface, bytes + colorEnd))
        return false;
    image->SetOffset(m_offsetX, m_offsetY);
    return true;
}

// Real pixels are predicted only from real pixels (the padding column and
// row come last), so the residuals are undone straight into the surface,
// each pixel from the bytes already written above and to its left.
bool CDecodeQNT::DecodeColor(ISurface* surface, const std::uint8_t* data)
{
    const std::size_t w2 = (std::size_t(m_width) + 1) & ~std::size_t(1);
    const std::size_t h2 = (std::size_t(m_height) + 1) & ~std::size_t(1);
    const std::size_t planeSize = w2 * h2;
    const std::unique_ptr<std::uint8_t[]> planes = InflatePlanes(data, m_colorSize, planeSize * 3);
    if (!planes)
        return false;

    // Surface byte 2 (blue) comes from plane 0, byte 1 from plane 1, byte 0
    // (red) from plane 2.
    const std::uint8_t* blue = planes.get();
    const std::uint8_t* green = blue + planeSize;
    const std::uint8_t* red = green + planeSize;
    const int pitch = surface->GetPitch();
    const int width = m_width;
    for (int y = 0; y < m_height; ++y) {
        // Blocks of a row pair hold (x, y), (x, y + 1), (x + 1, y), (x + 1, y + 1).
        const std::size_t pairBase = std::size_t(y >> 1) * w2 * 2 + (y & 1);
        std::uint8_t* row = surface->GetPixelAddress(0, y);
        const std::uint8_t* up = y > 0 ? row - pitch : row;
        for (int x = 0; x < width; ++x) {
            const std::size_t at = pairBase + std::size_t(x >> 1) * 4 + (x & 1) * 2;
            std::uint8_t* out = row + 4 * x;
            if (y == 0) {
                if (x == 0) {
                    out[0] = red[at];
                    out[1] = green[at];
                    out[2] = blue[at];
                } else {
                    out[0] = static_cast<std::uint8_t>(out[-4] - red[at]);
                    out[1] = static_cast<std::uint8_t>(out[-3] - green[at]);
                    out[2] = static_cast<std::uint8_t>(out[-2] - blue[at]);
                }
            } else if (x == 0) {
                out[0] = static_cast<std::uint8_t>(up[0] - red[at]);
                out[1] = static_cast<std::uint8_t>(up[1] - green[at]);
                out[2] = static_cast<std::uint8_t>(up[2] - blue[at]);
            } else {
                const std::uint8_t* above = up + 4 * x;
                out[0] = static_cast<std::uint8_t>(Average(above[0], out[-4]) - red[at]);
                out[1] = static_cast<std::uint8_t>(Average(above[1], out[-3]) - green[at]);
                out[2] = static_cast<std::uint8_t>(Average(above[2], out[-2]) - blue[at]);
            }
            out[3] = 255;
        }
    }
    return true;
}

bool CDecodeQNT::DecodeAlpha(ISurface* surface, const std::uint8_t* data)
{
    const std::size_t w2 = (std::size_t(m_width) + 1) & ~std::size_t(1);
    const std::size_t h2 = (std::size_t(m_height) + 1) & ~std::size_t(1);
    const std::unique_ptr<std::uint8_t[]> plane = InflatePlanes(data, m_alphaSize, w2 * h2);
    if (!plane)
        return false;

    const int pitch = surface->GetPitch();
    for (int y = 0; y < m_height; ++y) {
        const std::uint8_t* residual = plane.get() + std::size_t(y) * w2;
        std::uint8_t* row = surface->GetPixelAddress(0, y) + 3;
        if (y == 0) {
            row[0] = residual[0];
            for (int x = 1; x < m_width; ++x)
                row[4 * x] = static_cast<std::uint8_t>(row[4 * x - 4] - residual[x]);
            continue;
        }
        const std::uint8_t* up = row - pitch;
        row[0] = static_cast<std::uint8_t>(up[0] - residual[0]);
        for (int x = 1; x < m_width; ++x)
            row[4 * x] = static_cast<std::uint8_t>(Average(up[4 * x], row[4 * x - 4]) - residual[x]);
    }
    return true;
}

} // namespace decodecg
