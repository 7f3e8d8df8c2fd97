/*
 * Turns byte blocks into zlib streams and back, through codec objects and through free functions
 * for bodies whose sizes come from a file. Compression runs in one deflate call over a scratch
 * buffer. Both ways of expanding drive a CZlibInflater: Start, then InflateTo, then HasEnded
 * decides whether the result counts. The codec object hands it a buffer of full size, while
 * InflateBody lets the destination grow through a callback.
 */
#include "foundation/nutria/ZlibCodec.h"

#include "foundation/common/InterfaceIds.h"
#include "foundation/debuglog/DebugLog.h"
#include "foundation/nutria/ZlibInflater.h"

#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <cstdint>
#include <memory>
#include <new>
#include <string>

namespace nutria {

// The header spells the levels as plain numbers and so needs no zlib.h; these checks stop the
// build if the two ever differ.
static_assert(CZlibCompressor::kDefaultLevel == Z_DEFAULT_COMPRESSION);
static_assert(CZlibCompressor::kStoredLevel == Z_NO_COMPRESSION);
static_assert(CZlibCompressor::kFastestLevel == Z_BEST_SPEED);
static_assert(CZlibCompressor::kBestLevel == Z_BEST_COMPRESSION);

IMemory* CZlibCompressor::Compress(const void* source, int size)
{
    // A null source is accepted with size 0, which gives a valid stream that expands to nothing.
    if (size < 0 || (size > 0 && !source))
        return nullptr;

    z_stream stream{};
    // Positive window bits make deflate write the zlib header and Adler-32 trailer that
    // CZlibInflater reads itself. From here on each way out must pass deflateEnd, or zlib's state
    // leaks.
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

    // Empty input still points at a real byte; avail_in is 0, so it is not read.
    static const Bytef kNothing = 0;
    stream.next_in = size > 0 ? static_cast<const Bytef*>(source) : &kNothing;
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = buffer.get();
    stream.avail_out = static_cast<uInt>(capacity);

    const int result = deflate(&stream, Z_FINISH);
    // Ended before either result is tested, so that a failed deflate frees its state too.
    // total_out stays readable afterwards.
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

// A stream of 60 bytes in a destination of 100 returns 60, which Decompress accepts and
// DecompressExact does not. 0 is a success as well: a stream that holds nothing.
int CZlibDecompressor::Inflate(void* destination, int destinationSize, const void* source, int sourceSize)
{
    if (destinationSize < 0 || sourceSize <= 0 || !source || (destinationSize > 0 && !destination))
        return -1;
    CZlibInflater inflater;
    const auto size = static_cast<std::size_t>(destinationSize);
    // Asking for the whole buffer at once makes InflateTo either end the stream or refuse it.
    if (!inflater.Start(static_cast<std::uint8_t*>(destination), size, static_cast<const std::uint8_t*>(source),
                        static_cast<std::size_t>(sourceSize)) ||
        !inflater.InflateTo(size) || !inflater.HasEnded())
        return -1;
    return static_cast<int>(inflater.GetInflated());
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
    // The compressors differ only in level, so another identifier needs just a row here.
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

EInflated InflateBody(const void* source, std::uint64_t sourceSize, std::uint64_t claimedSize, std::uint64_t maxBytes,
                      std::string_view what, EShortStream shortStream, const InflateDestination& resize)
{
    // Tested before anything else, so an excessive claim is told and refused without a call to
    // resize.
    if (claimedSize > maxBytes) {
        WriteDebugLogLine("nutria: " + std::string(what) + " claims " + std::to_string(claimedSize) +
                          " bytes and is refused; its reader takes at most " + std::to_string(maxBytes));
        return EInflated::Refused;
    }
    // The size limits come before the ratio test, whose product then cannot overflow 64 bits. Ten
    // source bytes, for example, can back a claim of at most 10,320.
    if (!source || sourceSize > INT_MAX || claimedSize > INT_MAX ||
        !nutria::IsPossibleInflatedSize(sourceSize, claimedSize))
        return EInflated::Damaged;
    const auto claim = static_cast<std::size_t>(claimedSize);
    // A first guess that holds most bodies whole (deflate seldom makes more
    // than an eighth of its input's size), then twice as much each time
    // the stream has filled what there is.
    constexpr std::size_t kFirstBytes = 1u << 20;
    // For 100,000 source bytes claiming 5,000,000, eight times the source is below 1 MiB, so held
    // runs 1,048,576, 2,097,152, 4,194,304 and then 5,000,000.
    std::size_t held = std::min(claim, std::max<std::size_t>(kFirstBytes, static_cast<std::size_t>(sourceSize) * 8));
    std::uint8_t* destination = resize(held);
    nutria::CZlibInflater inflater;
    // Start gets the claim, not held: the inflater demands the stream's end at the size given
    // here, and would refuse a longer stream as soon as the first guess was full.
    if ((!destination && held > 0) ||
        !inflater.Start(destination, claim, static_cast<const std::uint8_t*>(source),
                        static_cast<std::size_t>(sourceSize)))
        return EInflated::Damaged;
    // Cannot spin once held equals the claim, because InflateTo then ends the stream or returns
    // false.
    while (inflater.InflateTo(held) && !inflater.HasEnded()) {
        held = std::min(claim, held * 2);
        destination = resize(held);
        if (!destination)
            return EInflated::Damaged;
        // resize may have moved the bytes, and the inflater goes on writing behind those it has
        // already made.
        inflater.MoveDestination(destination);
    }
    if (!inflater.HasEnded())
        return EInflated::Damaged;
    const std::size_t made = inflater.GetInflated();
    if (made < claim && shortStream == EShortStream::Refused) {
        WriteDebugLogLine("nutria: " + std::string(what) + " ends after " + std::to_string(made) + " of the " +
                          std::to_string(claim) + " bytes it claims and is refused");
        return EInflated::Refused;
    }
    // A stream that ended early may have left the destination smaller or larger than what it made;
    // this brings it to the claim before the rest is zeroed. Null is fine for an empty claim.
    destination = resize(claim);
    if (!destination && claim > 0)
        return EInflated::Damaged;
    if (made < claim)
        std::memset(destination + made, 0, claim - made);
    return EInflated::Inflated;
}

EInflated InflateChecked(const void* source, std::uint64_t sourceSize, std::uint64_t claimedSize,
                         std::uint64_t maxBytes, std::string_view what, EShortStream shortStream,
                         std::vector<std::uint8_t>& out)
{
    out.clear();
    // Resizing a vector keeps the earlier bytes even when they move, as InflateBody needs, and may
    // give null for size 0, which it allows.
    const EInflated inflated =
        InflateBody(source, sourceSize, claimedSize, maxBytes, what, shortStream, [&out](std::size_t size) {
            out.resize(size);
            return out.data();
        });
    // Drops what was inflated before the failure.
    if (inflated != EInflated::Inflated)
        out.clear();
    return inflated;
}
