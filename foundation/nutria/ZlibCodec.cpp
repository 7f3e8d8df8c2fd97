#include "foundation/nutria/ZlibCodec.h"

#include "foundation/common/InterfaceIds.h"
#include "foundation/nutria/Adler32.h"

#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <new>

namespace nutria {

static_assert(CZlibCompressor::kDefaultLevel == Z_DEFAULT_COMPRESSION);
static_assert(CZlibCompressor::kStoredLevel == Z_NO_COMPRESSION);
static_assert(CZlibCompressor::kFastestLevel == Z_BEST_SPEED);
static_assert(CZlibCompressor::kBestLevel == Z_BEST_COMPRESSION);

IMemory* CZlibCompressor::Compress(const void* source, int size)
{
    if (size < 0 || (size > 0 && !source))
        return nullptr;

    z_stream stream{};
    if (deflateInit2(&stream, m_level, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return nullptr;

    // deflateBound is the most deflate can produce for this input, so one
    // call finishes the stream; the block handed out is then exactly as long
    // as the output. Inputs near 2 GB are capped to what a block can hold and
    // deflate then reports that it could not finish.
    const uLong bound = deflateBound(&stream, static_cast<uLong>(size));
    const int capacity = static_cast<int>(std::min<uLong>(bound, INT_MAX));
    std::unique_ptr<Bytef[]> buffer(new (std::nothrow) Bytef[static_cast<std::size_t>(capacity)]);
    if (!buffer) {
        deflateEnd(&stream);
        return nullptr;
    }

    static const Bytef kNothing = 0;
    stream.next_in = size > 0 ? static_cast<const Bytef*>(source) : &kNothing;
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = buffer.get();
    stream.avail_out = static_cast<uInt>(capacity);

    const int result = deflate(&stream, Z_FINISH);
    const int ended = deflateEnd(&stream);
    if (result != Z_STREAM_END || ended != Z_OK)
        return nullptr;
    return new common::CIMemory(buffer.get(), static_cast<int>(stream.total_out));
}

bool CZlibDecompressor::Decompress(void* destination, int destinationSize, const void* source, int sourceSize)
{
    return Inflate(destination, destinationSize, source, sourceSize) >= 0;
}

bool CZlibDecompressor::DecompressExact(void* destination, int destinationSize, const void* source, int sourceSize)
{
    return Inflate(destination, destinationSize, source, sourceSize) == destinationSize;
}

int CZlibDecompressor::Inflate(void* destination, int destinationSize, const void* source, int sourceSize)
{
    if (destinationSize < 0 || sourceSize <= 0 || !source || (destinationSize > 0 && !destination))
        return -1;

    // The two header bytes and the Adler-32 trailer are read here and the
    // deflate data between them inflated raw: zlib's own checksum loop
    // takes longer than inflating typical data, and ours is several times
    // faster. A stream zlib would refuse is refused the same: a header whose
    // check fails, another method than deflate, a window above 32 KiB or a
    // preset dictionary (none is ever given).
    const auto* in = static_cast<const Bytef*>(source);
    constexpr int kHeadSize = 2;
    constexpr int kTrailerSize = 4;
    constexpr int kDeflate = 8;
    constexpr int kLargestWindow = 7;
    constexpr int kPresetDictionary = 0x20;
    if (sourceSize < kHeadSize + kTrailerSize || (in[0] << 8 | in[1]) % 31 != 0 || (in[0] & 0x0F) != kDeflate ||
        (in[0] >> 4) > kLargestWindow || (in[1] & kPresetDictionary) != 0)
        return -1;

    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return -1;

    // zlib refuses a null output pointer even when there is no room to fill.
    Bytef nowhere = 0;
    Bytef* const out = destinationSize > 0 ? static_cast<Bytef*>(destination) : &nowhere;
    stream.next_in = in + kHeadSize;
    stream.avail_in = static_cast<uInt>(sourceSize - kHeadSize);

    // Inflated a slice at a time, each slice summed while it is still in
    // the cache: summed after the whole of a large image, the checksum would
    // read it all back from memory. The last slice finishes the stream, as
    // one call over the whole buffer would.
    constexpr uInt kSlice = 512 * 1024;
    std::uint32_t adler = 1;
    std::size_t size = 0;
    auto left = static_cast<uInt>(destinationSize);
    int result = Z_OK;
    for (;;) {
        const uInt room = std::min(left, kSlice);
        stream.next_out = out + size;
        stream.avail_out = room;
        result = inflate(&stream, room == left ? Z_FINISH : Z_NO_FLUSH);
        const uInt written = room - stream.avail_out;
        if (written > 0)
            adler = Adler32(adler, out + size, written);
        size += written;
        left -= written;
        if (result != Z_OK || room == left + written || stream.avail_out > 0)
            break;
    }
    const int ended = inflateEnd(&stream);
    if (result != Z_STREAM_END || ended != Z_OK || stream.avail_in < kTrailerSize)
        return -1;
    const Bytef* trailer = stream.next_in;
    const std::uint32_t expected = static_cast<std::uint32_t>(trailer[0]) << 24 |
                                   static_cast<std::uint32_t>(trailer[1]) << 16 |
                                   static_cast<std::uint32_t>(trailer[2]) << 8 | trailer[3];
    if (adler != expected)
        return -1;
    return static_cast<int>(size);
}

} // namespace nutria

IInterface* CreateZlibCodec(const GUID& id)
{
    if (IsSameGUID(id, IID_IDecompressor))
        return CreateZlibDecompressor();

    struct SCompressorKind {
        const GUID* id;
        int level;
    };
    static constexpr SCompressorKind kCompressors[] = {
        {&IID_ICompressor, nutria::CZlibCompressor::kDefaultLevel},
        {&IID_ICompressorFast, nutria::CZlibCompressor::kFastestLevel},
        {&IID_ICompressorBest, nutria::CZlibCompressor::kBestLevel},
        {&IID_ICompressorStored, nutria::CZlibCompressor::kStoredLevel},
    };
    for (const SCompressorKind& kind : kCompressors) {
        if (IsSameGUID(id, *kind.id))
            return static_cast<ICompressor*>(new nutria::CZlibCompressor(kind.level));
    }
    return nullptr;
}

IDecompressor* CreateZlibDecompressor()
{
    return new nutria::CZlibDecompressor;
}

bool InflateChecked(const void* source, std::uint64_t sourceSize, std::uint64_t inflatedSize,
                    std::vector<std::uint8_t>& out, bool exact)
{
    if (sourceSize > INT_MAX || inflatedSize > INT_MAX || !nutria::IsPossibleInflatedSize(sourceSize, inflatedSize))
        return false;
    out.assign(static_cast<std::size_t>(inflatedSize), 0);
    IDecompressor* decompressor = CreateZlibDecompressor();
    const auto destinationSize = static_cast<int>(inflatedSize);
    const auto size = static_cast<int>(sourceSize);
    const bool inflated = exact ? decompressor->DecompressExact(out.data(), destinationSize, source, size)
                                : decompressor->Decompress(out.data(), destinationSize, source, size);
    decompressor->Release();
    return inflated;
}
