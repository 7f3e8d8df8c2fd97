/*
 * Decodes an AJP file, whose 40-byte header gives the place and size of a JPEG part and a mask
 * part; at least one must be present. DecodeAJP checks both against the file size, decodes the
 * colour first and then inflates the mask into the alpha bytes. Without a mask the JPEG's surface
 * goes to the image as it is, and without a JPEG an alpha-only surface is made. The image is given
 * a surface only on success.
 */
#include "images/decodecg/DecodeAJP.h"

#include "foundation/nutria/ZlibCodec.h"
#include "images/ImageConstants.h"
#include "images/decodecg/DecodeJPEG.h"
#include "images/decodecg/ImageBytes.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace decodecg {

namespace {

constexpr int kHeaderSize = 40;

struct SPart {
    std::int32_t offset = 0;
    std::int32_t size = 0;

    // A part with no size or a negative field counts as absent, not as an error.
    bool IsPresent() const { return size > 0 && offset >= 0; }
    // Summed in 64 bits: offset 2147483647 with size 1 would overflow an int.
    bool FitsIn(int fileSize) const { return std::int64_t(offset) + size <= fileSize; }
};

// The part's bytes, unscrambled, copied to `to`.
void UnscrambledCopy(const std::uint8_t* file, const SPart& part, std::uint8_t* to)
{
    std::memcpy(to, file + part.offset, std::size_t(part.size));
    ScrambleAJPHead(to, part.size);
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
    // The height field ends at byte 20, so a shorter buffer cannot hold it.
    if (!data || size < 20 || !width || !height)
        return false;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    *width = ReadLE32Signed(bytes + 12);
    *height = ReadLE32Signed(bytes + 16);
    return true;
}

bool DecodeAJP(CCGSurface* image, const void* data, int size, ISurfaceFactory* factory, CDecodeScratch* scratch)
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
    // The mask is believed only as far as its stream can expand, and only
    // bytes it really expanded to are read.
    const std::uint64_t pixels = std::uint64_t(std::max(width, 0)) * std::uint64_t(std::max(height, 0));
    // A 100x50 picture needs a maskSize of at least 5000. INT_MAX bounds it because the size is
    // cast to int for DecompressExact.
    if (hasMask && !(maskSize <= INT_MAX && nutria::IsPossibleInflatedSize(std::uint64_t(mask.size), maskSize) &&
                     pixels <= maskSize && IsDecodableSize(width, height)))
        return false;
    CDecodeScratch ownScratch;
    CDecodeScratch& working = scratch ? *scratch : ownScratch;

    // With a mask, the colour is decoded into a picture with alpha, which
    // the mask completes in place when it has the header's size.
    ISurface* picture = nullptr;
    if (hasJPEG) {
        // This lease ends with the block, before the mask borrows from the same scratch.
        const CDecodeScratch::CLease part = working.Borrow(std::size_t(jpeg.size));
        if (!part.Data())
            return false;
        UnscrambledCopy(bytes, jpeg, part.Data());
        picture = DecodeJPEGSurface(part.Data(), jpeg.size, factory,
                                    hasMask ? ESurfaceKind::ColorAlpha : ESurfaceKind::ColorOnly);
        if (!picture)
            return false;
        if (!hasMask) {
            image->SetSurface(picture);
            return true;
        }
    }

    // One block holds the packed mask and, right behind it, the inflated one: with 300 packed and
    // 5000 inflated bytes, alpha starts at byte 300 of 5300.
    const CDecodeScratch::CLease lease = working.Borrow(std::size_t(mask.size) + maskSize);
    // A failed borrow does not return here, because the picture already decoded must still be
    // released below.
    bool masked = lease.Data() != nullptr;
    std::uint8_t* const alpha = masked ? lease.Data() + mask.size : nullptr;
    if (masked) {
        UnscrambledCopy(bytes, mask, lease.Data());
        IDecompressor* decompressor = CreateZlibDecompressor();
        masked = decompressor->DecompressExact(alpha, static_cast<int>(maskSize), lease.Data(), mask.size);
        decompressor->Release();
    }
    // A picture of another size than the header's leaves the colour zero.
    const bool inPlace = picture && picture->GetWidth() == width && picture->GetHeight() == height;
    ISurface* result = nullptr;
    if (masked && inPlace) {
        // The reference moves to result, so the release below meets only a picture that is not
        // used.
        result = picture;
        picture = nullptr;
    } else if (masked) {
        result = CreateImageSurface(factory, hasJPEG ? ESurfaceKind::ColorAlpha : ESurfaceKind::AlphaOnly, width, height);
    }
    if (picture)
        picture->Release();
    if (!result)
        return false;
    // Only the fourth byte of each pixel is written, so decoded colour stays. At width 100, pixel
    // (3, 2) takes alpha[203] and sets byte 15 of row 2.
    for (int y = 0; y < height; ++y) {
        std::uint8_t* out = result->GetPixelAddress(0, y);
        const std::uint8_t* maskRow = alpha + std::size_t(y) * std::size_t(width);
        for (int x = 0; x < width; ++x)
            out[4 * x + 3] = maskRow[x];
    }
    image->SetSurface(result);
    return true;
}

} // namespace decodecg
