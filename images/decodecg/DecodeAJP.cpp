#include "images/decodecg/DecodeAJP.h"

#include "foundation/nutria/ZlibCodec.h"
#include "images/ImageConstants.h"
#include "images/decodecg/DecodeJPEG.h"
#include "images/decodecg/ImageBytes.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace decodecg {

namespace {

constexpr int kHeaderSize = 40;

struct SPart {
    std::int32_t offset = 0;
    std::int32_t size = 0;

    bool IsPresent() const { return size > 0 && offset >= 0; }
    bool FitsIn(int fileSize) const { return std::int64_t(offset) + size <= fileSize; }
};

// The part's bytes, unscrambled, in a copy of their own.
std::vector<std::uint8_t> UnscrambledCopy(const std::uint8_t* file, const SPart& part)
{
    std::vector<std::uint8_t> copy(file + part.offset, file + part.offset + part.size);
    ScrambleAJPHead(copy.data(), part.size);
    return copy;
}

} // namespace

void ScrambleAJPHead(std::uint8_t* bytes, int count)
{
    const int n = std::min<int>(count, static_cast<int>(images::kAJPKey.size()));
    for (int i = 0; i < n; ++i)
        bytes[i] ^= images::kAJPKey[std::size_t(i)];
}

bool GetAJPImageSize(const void* data, int size, int* width, int* height)
{
    if (!data || size < 20 || !width || !height)
        return false;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    *width = ReadLE32Signed(bytes + 12);
    *height = ReadLE32Signed(bytes + 16);
    return true;
}

bool DecodeAJP(CCGSurface* image, const void* data, int size, ISurfaceFactory* factory)
{
    if (!image || !data || !factory || size < 36)
        return false;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (ReadLE32(bytes + 4) != 1 || size < kHeaderSize)
        return false;
    const std::int32_t width = ReadLE32Signed(bytes + 12);
    const std::int32_t height = ReadLE32Signed(bytes + 16);
    const SPart jpeg{ReadLE32Signed(bytes + 20), ReadLE32Signed(bytes + 24)};
    const SPart mask{ReadLE32Signed(bytes + 28), ReadLE32Signed(bytes + 32)};
    const std::uint32_t maskSize = ReadLE32(bytes + 36);
    const bool hasJPEG = jpeg.IsPresent();
    const bool hasMask = mask.IsPresent();
    if ((!hasJPEG && !hasMask) || (hasJPEG && !jpeg.FitsIn(size)) || (hasMask && !mask.FitsIn(size)))
        return false;

    CCGSurface* picture = nullptr;
    if (hasJPEG) {
        const std::vector<std::uint8_t> part = UnscrambledCopy(bytes, jpeg);
        picture = new CCGSurface;
        if (!DecodeJPEGImage(picture, part.data(), jpeg.size, factory)) {
            picture->Release();
            return false;
        }
        if (!hasMask) {
            image->SetSurface(picture);
            return true;
        }
    }

    // The mask is believed only as far as its stream can expand, and only
    // bytes it really expanded to are read.
    std::vector<std::uint8_t> alpha;
    const std::uint64_t pixels = std::uint64_t(std::max(width, 0)) * std::uint64_t(std::max(height, 0));
    bool masked = maskSize <= INT_MAX && nutria::IsPossibleInflatedSize(std::uint64_t(mask.size), maskSize) &&
                  pixels <= maskSize && IsDecodableSize(width, height);
    if (masked) {
        const std::vector<std::uint8_t> part = UnscrambledCopy(bytes, mask);
        alpha.resize(maskSize);
        IDecompressor* decompressor = CreateZlibDecompressor();
        masked = decompressor->DecompressExact(alpha.data(), static_cast<int>(maskSize), part.data(), mask.size);
        decompressor->Release();
    }
    ISurface* result = masked ? CreateImageSurface(factory, hasJPEG ? ESurfaceKind::ColorAlpha : ESurfaceKind::AlphaOnly,
                                                   width, height)
                              : nullptr;
    if (!result) {
        if (picture)
            picture->Release();
        return false;
    }

    // A picture of another size than the header's leaves the colour zero.
    const bool copyColor = picture && picture->GetWidth() == width && picture->GetHeight() == height;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* out = result->GetPixelAddress(0, y);
        const std::uint8_t* maskRow = alpha.data() + std::size_t(y) * std::size_t(width);
        if (copyColor) {
            const std::uint8_t* in = picture->GetPixelAddress(0, y);
            for (int x = 0; x < width; ++x) {
                out[4 * x] = in[4 * x];
                out[4 * x + 1] = in[4 * x + 1];
                out[4 * x + 2] = in[4 * x + 2];
                out[4 * x + 3] = maskRow[x];
            }
        } else {
            for (int x = 0; x < width; ++x)
                out[4 * x + 3] = maskRow[x];
        }
    }
    if (picture)
        picture->Release();
    image->SetSurface(result);
    return true;
}

} // namespace decodecg
