#include "images/decodecg/DecodeQNT.h"

#include "foundation/nutria/ZlibCodec.h"
#include "images/decodecg/ImageBytes.h"

#include <climits>
#include <cstring>

namespace decodecg {

namespace {

// The prediction of a pixel from its upper and left neighbours, summed
// without wrapping before halving.
inline std::uint8_t Average(std::uint8_t up, std::uint8_t left)
{
    return static_cast<std::uint8_t>((unsigned(up) + left) >> 1);
}

// One zlib stream into a buffer of its final size. A stream that fills it
// exactly (what every writer makes) needs no clearing first; a shorter one
// is inflated again into zeros, the rest staying 0.
bool InflatePlanes(std::uint8_t* buffer, const std::uint8_t* source, std::uint32_t sourceSize, std::size_t size)
{
    if (sourceSize > INT_MAX || size > INT_MAX)
        return false;
    IDecompressor* decompressor = CreateZlibDecompressor();
    const int n = static_cast<int>(size);
    const int m = static_cast<int>(sourceSize);
    bool inflated = decompressor->DecompressExact(buffer, n, source, m);
    if (!inflated) {
        std::memset(buffer, 0, size);
        inflated = decompressor->Decompress(buffer, n, source, m);
    }
    decompressor->Release();
    return inflated;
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

namespace {

// Undoes the prediction of every real pixel straight into the surface, all
// channels of a row in one pass. Real pixels are predicted only from real
// pixels (the padding column and row come last), so each pixel needs only
// the bytes already written above and to its left. Colour residuals are in
// 2 x 2 blocks: (x, y), (x, y + 1), (x + 1, y), (x + 1, y + 1), so pixel x of
// row y is at (y / 2) * 2 * w2 + (y & 1) + 2x of its plane; alpha residuals
// are plain rows of w2. Without colour the colour bytes stay 0, without
// alpha the alpha is 255.
template <bool kColor, bool kAlpha>
void UndoPrediction(ISurface* surface, int width, int height, std::size_t w2, const std::uint8_t* planes,
                    const std::uint8_t* alpha)
{
    const std::size_t planeSize = w2 * ((std::size_t(height) + 1) & ~std::size_t(1));
    const int pitch = surface->GetPitch();
    for (int y = 0; y < height; ++y) {
        const std::size_t base = std::size_t(y >> 1) * w2 * 2 + (y & 1);
        // Surface byte 0 (red) comes from plane 2, byte 2 (blue) from plane 0.
        const std::uint8_t* b = kColor ? planes + base : nullptr;
        const std::uint8_t* g = kColor ? b + planeSize : nullptr;
        const std::uint8_t* r = kColor ? g + planeSize : nullptr;
        const std::uint8_t* a = kAlpha ? alpha + std::size_t(y) * w2 : nullptr;
        std::uint8_t* out = surface->GetPixelAddress(0, y);
        const std::uint8_t* up = y > 0 ? out - pitch : nullptr;
        std::uint8_t pr = 0, pg = 0, pb = 0, pa = 255;
        const auto store = [&](int x) {
            const std::uint32_t pixel = std::uint32_t(pr) | std::uint32_t(pg) << 8 | std::uint32_t(pb) << 16 |
                                        std::uint32_t(pa) << 24;
            std::memcpy(out + 4 * x, &pixel, 4);
        };
        // The first pixel: as stored on the top row, else from the one above.
        if constexpr (kColor) {
            pr = up ? static_cast<std::uint8_t>(up[0] - r[0]) : r[0];
            pg = up ? static_cast<std::uint8_t>(up[1] - g[0]) : g[0];
            pb = up ? static_cast<std::uint8_t>(up[2] - b[0]) : b[0];
        }
        if constexpr (kAlpha)
            pa = up ? static_cast<std::uint8_t>(up[3] - a[0]) : a[0];
        store(0);
        if (!up) {
            // The rest of the top row: from the left neighbour.
            for (int x = 1; x < width; ++x) {
                if constexpr (kColor) {
                    pr = static_cast<std::uint8_t>(pr - r[2 * x]);
                    pg = static_cast<std::uint8_t>(pg - g[2 * x]);
                    pb = static_cast<std::uint8_t>(pb - b[2 * x]);
                }
                if constexpr (kAlpha)
                    pa = static_cast<std::uint8_t>(pa - a[x]);
                store(x);
            }
            continue;
        }
        for (int x = 1; x < width; ++x) {
            const std::uint8_t* above = up + 4 * x;
            if constexpr (kColor) {
                pr = static_cast<std::uint8_t>(Average(above[0], pr) - r[2 * x]);
                pg = static_cast<std::uint8_t>(Average(above[1], pg) - g[2 * x]);
                pb = static_cast<std::uint8_t>(Average(above[2], pb) - b[2 * x]);
            }
            if constexpr (kAlpha)
                pa = static_cast<std::uint8_t>(Average(above[3], pa) - a[x]);
            store(x);
        }
    }
}

// A file with neither part holds no pixels: its picture is opaque black.
// The first row is filled and copied down whole, as a small file may declare
// a large picture.
void FillOpaqueBlack(ISurface* surface, int width, int height)
{
    constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;
    std::uint8_t* first = surface->GetPixelAddress(0, 0);
    for (int x = 0; x < width; ++x)
        std::memcpy(first + 4 * x, &kOpaqueBlack, 4);
    for (int y = 1; y < height; ++y)
        std::memcpy(surface->GetPixelAddress(0, y), first, std::size_t(width) * 4);
}

} // namespace

bool CDecodeQNT::Decode(CCGSurface* image, const void* data, int size, ISurfaceFactory* factory)
{
    if (!image || !ReadHeader(data, size))
        return false;
    const std::uint64_t colorEnd = std::uint64_t(m_headerSize) + m_colorSize;
    if (colorEnd > std::uint64_t(size) || colorEnd + m_alphaSize > std::uint64_t(size))
        return false;

    // A stream may fill less than its planes, but a header that claims more
    // than deflate could ever give from the bytes present is a damaged file:
    // it is refused before the picture is allocated.
    const std::uint64_t w2 = (std::uint64_t(m_width) + 1) & ~std::uint64_t(1);
    const std::uint64_t h2 = (std::uint64_t(m_height) + 1) & ~std::uint64_t(1);
    if (m_width < 1 || m_height < 1 || (m_hasColor && !nutria::IsPossibleInflatedSize(m_colorSize, w2 * h2 * 3)) ||
        (m_hasAlpha && !nutria::IsPossibleInflatedSize(m_alphaSize, w2 * h2)))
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
    // The colour planes and the alpha plane, one after the other.
    const std::size_t colorBytes = m_hasColor ? w2 * h2 * 3 : 0;
    const std::size_t alphaBytes = m_hasAlpha ? w2 * h2 : 0;
    CDecodeScratch ownScratch;
    const CDecodeScratch::CLease lease = (m_scratch ? *m_scratch : ownScratch).Borrow(colorBytes + alphaBytes);
    std::uint8_t* planes = lease.Data();
    std::uint8_t* alpha = planes ? planes + colorBytes : nullptr;
    if ((m_hasColor || m_hasAlpha) && !planes)
        return false;
    if (m_hasColor && !InflatePlanes(planes, bytes + m_headerSize, m_colorSize, colorBytes))
        return false;
    if (m_hasAlpha && !InflatePlanes(alpha, bytes + colorEnd, m_alphaSize, alphaBytes))
        return false;
    if (m_hasColor && m_hasAlpha)
        UndoPrediction<true, true>(surface, m_width, m_height, w2, planes, alpha);
    else if (m_hasColor)
        UndoPrediction<true, false>(surface, m_width, m_height, w2, planes, nullptr);
    else if (m_hasAlpha)
        UndoPrediction<false, true>(surface, m_width, m_height, w2, nullptr, alpha);
    else
        FillOpaqueBlack(surface, m_width, m_height);
    image->SetOffset(m_offsetX, m_offsetY);
    return true;
}

} // namespace decodecg
