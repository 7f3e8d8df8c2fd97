/*
 * Turns a surface into a QNT file held in memory: a header, then a zlib stream for the colour and
 * one for the alpha, each present only if the surface has that part. Encode reserves the header
 * first; Residuals replaces a channel's bytes by their distance from a prediction, and Deflate
 * packs them onto the end of the file. The header is filled in last, because the stream sizes are
 * known only then.
 */
#include "images/encodecg/EncodeQNT.h"

#include "foundation/nutria/ZlibCodec.h"
#include "images/encodecg/BMPInfo.h"

#include <climits>
#include <cstring>
#include <vector>

namespace encodecg {

namespace {

constexpr int kHeaderSize = 68;

// The residuals of one channel (the byte at `channel` of each BGRA pixel)
// over the real pixels, row-major over the even-sided area; padding
// residuals stay 0.
std::vector<std::uint8_t> Residuals(const CBMPInfo& info, int channel, std::size_t w2, std::size_t h2)
{
    std::vector<std::uint8_t> out(w2 * h2, 0);
    // Without colour, the base lies 3 bytes before the alpha pointer, so adding channel 3 lands
    // exactly on the alpha byte. Only channel 3 may be asked for in that case.
    const std::uint8_t* base = info.GetColor() ? info.GetColor() : info.GetAlpha() - 3;
    const int width = info.GetWidth();
    const std::size_t pitch = std::size_t(info.GetPitch());
    for (int y = 0; y < info.GetHeight(); ++y) {
        const std::uint8_t* row = base + std::size_t(y) * pitch + channel;
        const std::uint8_t* up = y > 0 ? row - pitch : row;
        std::uint8_t* r = out.data() + std::size_t(y) * w2;
        for (int x = 0; x < width; ++x) {
            const std::uint8_t v = row[4 * x];
            std::uint8_t prediction;
            if (y == 0)
                prediction = x == 0 ? 0 : row[4 * x - 4];
            else if (x == 0)
                prediction = up[0];
            else
                prediction = static_cast<std::uint8_t>((unsigned(up[4 * x]) + row[4 * x - 4]) >> 1);
            // The difference wraps modulo 256: with 103 above and 100 to the left the prediction
            // is 101, so a value of 98 gives 3 and 105 gives 252. The first pixel has no neighbour
            // and is stored as it is.
            r[x] = (y == 0 && x == 0) ? v : static_cast<std::uint8_t>(prediction - v);
        }
    }
    return out;
}

// Appends one zlib stream of the bytes at level 9; false when deflate fails.
bool Deflate(const std::vector<std::uint8_t>& bytes, std::vector<std::uint8_t>& file, std::uint32_t& size)
{
    ICompressor* compressor = new nutria::CZlibCompressor(nutria::CZlibCompressor::kBestLevel);
    IMemory* packed = compressor->Compress(bytes.data(), static_cast<int>(bytes.size()));
    compressor->Release();
    if (!packed)
        return false;
    size = static_cast<std::uint32_t>(packed->GetSize());
    file.insert(file.end(), packed->GetBuffer(), packed->GetBuffer() + size);
    packed->Release();
    return true;
}

// Copies the host's byte order, so the result is little-endian only on a little-endian host;
// memcpy lets p have any alignment.
void PutLE32(std::uint8_t* p, std::uint32_t v)
{
    std::memcpy(p, &v, 4);
}

} // namespace

IMemory* CEncodeQNT::Encode(ISurface* surface, int)
{
    CBMPInfo info;
    if (!info.Create(surface))
        return nullptr;
    // Rounds up to even, 5 to 6 while 6 stays 6, so that every 2 x 2 block is whole.
    const std::size_t w2 = (std::size_t(info.GetWidth()) + 1) & ~std::size_t(1);
    const std::size_t h2 = (std::size_t(info.GetHeight()) + 1) & ~std::size_t(1);
    // Deflate hands its byte count on as an int, and the colour stream packs three planes at once.
    if (w2 * h2 * 3 > INT_MAX)
        return nullptr;

    std::vector<std::uint8_t> file(kHeaderSize, 0);
    std::uint32_t colorSize = 0;
    std::uint32_t alphaSize = 0;
    if (info.GetColor()) {
        // Planes blue, green, red; within each, one 2 x 2 block after
        // another: (x, y), (x, y + 1), (x + 1, y), (x + 1, y + 1).
        const std::size_t planeSize = w2 * h2;
        std::vector<std::uint8_t> planes(planeSize * 3);
        for (int channel = 0; channel < 3; ++channel) {
            const std::vector<std::uint8_t> r = Residuals(info, channel, w2, h2);
            std::uint8_t* out = planes.data() + planeSize * std::size_t(channel);
            for (std::size_t y = 0; y < h2; y += 2) {
                const std::uint8_t* top = r.data() + y * w2;
                const std::uint8_t* bottom = top + w2;
                for (std::size_t x = 0; x < w2; x += 2) {
                    *out++ = top[x];
                    *out++ = bottom[x];
                    *out++ = top[x + 1];
                    *out++ = bottom[x + 1];
                }
            }
        }
        if (!Deflate(planes, file, colorSize))
            return nullptr;
    }
    // Alpha stays row by row, without the block order of the colour planes. Without alpha its size
    // stays 0.
    if (info.GetAlpha() && !Deflate(Residuals(info, 3, w2, h2), file, alphaSize))
        return nullptr;

    // Taken only after the last append, since a growing vector may move its bytes.
    std::uint8_t* h = file.data();
    std::memcpy(h, "QNT", 4);
    PutLE32(h + 4, 2);
    PutLE32(h + 8, kHeaderSize);
    PutLE32(h + 20, static_cast<std::uint32_t>(info.GetWidth()));
    PutLE32(h + 24, static_cast<std::uint32_t>(info.GetHeight()));
    PutLE32(h + 28, 24);
    PutLE32(h + 32, 1);
    PutLE32(h + 36, colorSize);
    PutLE32(h + 40, alphaSize);
    return new common::CIMemory(file.data(), static_cast<int>(file.size()));
}

} // namespace encodecg
