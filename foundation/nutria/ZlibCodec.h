#pragma once

#include "foundation/common/Guid.h"
#include "foundation/common/Memory.h"
#include "foundation/common/RefCounter.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

// Turns a byte block into one complete zlib stream (header, deflate data,
// Adler-32 trailer).
class ICompressor : public IInterface {
public:
    // A new block, whose one reference the caller owns, holding exactly the
    // compressed bytes; null on failure.
    virtual IMemory* Compress(const void* source, int size) = 0;

protected:
    ~ICompressor() = default;
};

// Expands one complete zlib stream into the caller's buffer. The caller
// knows the expanded size: the formats keep it beside the compressed bytes.
class IDecompressor : public IInterface {
public:
    // True only when the stream ended cleanly within the destination (a
    // stream shorter than the destination leaves the rest untouched).
    virtual bool Decompress(void* destination, int destinationSize, const void* source, int sourceSize) = 0;
    // As Decompress, but a stream that leaves any of the destination unfilled
    // fails too: for formats whose stored size must be believed whole.
    virtual bool DecompressExact(void* destination, int destinationSize, const void* source, int sourceSize) = 0;

protected:
    ~IDecompressor() = default;
};

namespace nutria {

// Deflate's densest code spends about two bits on a run of 258 bytes, so no
// zlib stream expands by more than this. Readers check the expanded sizes
// that files declare against it before they allocate anything.
inline constexpr unsigned kMaxInflateRatio = 1032;

constexpr bool IsPossibleInflatedSize(std::uint64_t compressedSize, std::uint64_t inflatedSize)
{
    return inflatedSize <= compressedSize * kMaxInflateRatio;
}

// Keeps no zlib stream between calls, so one object may serve several
// threads at once.
class CZlibCompressor : public common::SuicideRefCounter<ICompressor> {
public:
    static constexpr int kDefaultLevel = -1;
    static constexpr int kStoredLevel = 0;
    static constexpr int kFastestLevel = 1;
    static constexpr int kBestLevel = 9;

    explicit CZlibCompressor(int level = kDefaultLevel) : m_level(level) {}

    IMemory* Compress(const void* source, int size) override;

private:
    const int m_level;
};

class CZlibDecompressor : public common::SuicideRefCounter<IDecompressor> {
public:
    bool Decompress(void* destination, int destinationSize, const void* source, int sourceSize) override;
    bool DecompressExact(void* destination, int destinationSize, const void* source, int sourceSize) override;

private:
    // The expanded byte count of a stream that ended cleanly, else -1.
    static int Inflate(void* destination, int destinationSize, const void* source, int sourceSize);
};

} // namespace nutria

// The codec for a codec identifier (common/InterfaceIds.h), with one
// reference that the caller releases: an IDecompressor for
// IID_IDecompressor, an ICompressor of the matching level for the four
// compressor identifiers, null for anything else.
IInterface* CreateZlibCodec(const GUID& id);

// A new decompressor with one reference, for readers that need no lookup.
IDecompressor* CreateZlibDecompressor();

// How a stream that ends before the size claimed for it is taken.
enum class EShortStream {
    // Refused with a line, as a damaged body: for bodies whose size is
    // written with them by the one writer.
    Refused,
    // Followed by zeros up to the claim.
    ZeroFilled,
};

// Where a body grows as its stream yields: called with a size, it makes the
// destination hold that many bytes, those before kept, and returns where
// they start (null when it cannot).
using InflateDestination = std::function<std::uint8_t*(std::size_t size)>;

// Expands one zlib stream of sourceSize bytes that claims to make
// claimedSize bytes; both sizes usually come from a file. The claim is
// believed no further than maxBytes, the caller's bound for what it reads
// (a claim past it is refused with a line naming `what`, nothing made for
// it), nor than deflate can expand the stream (refused as damage). Within
// them the destination grows only as the stream yields, so that a claim
// costs memory only where the stream backs it, and ends at the claim.
// A damaged stream, or one that goes on past its claim, fails.
enum class EInflated {
    Inflated,
    Damaged,
    // Claimed past the bound, or ended short of the claim when such are
    // refused: told with a line.
    Refused,
};
EInflated InflateBody(const void* source, std::uint64_t sourceSize, std::uint64_t claimedSize, std::uint64_t maxBytes,
                      std::string_view what, EShortStream shortStream, const InflateDestination& resize);
// Into a byte vector (empty unless Inflated).
EInflated InflateChecked(const void* source, std::uint64_t sourceSize, std::uint64_t claimedSize,
                         std::uint64_t maxBytes, std::string_view what, EShortStream shortStream,
                         std::vector<std::uint8_t>& out);
