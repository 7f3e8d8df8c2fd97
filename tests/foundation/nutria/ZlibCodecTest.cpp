/*
 * Exercises the zlib codecs through their interfaces: an identifier picks a codec, a sample is
 * compressed into a counted memory object, and the stream is inflated back, whole, damaged or into
 * a buffer of the wrong size. The holder tests then check who owns a codec and when it is
 * destroyed. The last test drives the body inflater, which asks its caller for storage as the
 * output grows. The helpers at the top carry the reference counting, so most tests see only byte
 * vectors.
 */
#include "foundation/nutria/ZlibCodec.h"
#include "foundation/nutria/ZlibCodecHolder.h"

#include "foundation/common/InterfaceIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// The fixed seed makes the bytes the same on every run, so a failure can be repeated; the values
// run from 0 to 6.
std::vector<std::uint8_t> Sample(int size)
{
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    std::uint32_t x = 12345;
    for (auto& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>((x >> 16) % 7); // compressible, not trivial
    }
    return bytes;
}

// Compresses with a codec made for this call. The codec is released before its result is read, so
// the returned memory must not depend on it, and the final count of 0 shows that the caller held
// the only reference.
std::vector<std::uint8_t> CompressWith(const GUID& id, const std::vector<std::uint8_t>& data)
{
    IInterface* codec = CreateZlibCodec(id);
    auto* compressor = dynamic_cast<ICompressor*>(codec);
    EXPECT_NE(compressor, nullptr);
    if (!compressor)
        return {};
    IMemory* memory = compressor->Compress(data.data(), static_cast<int>(data.size()));
    compressor->Release();
    EXPECT_NE(memory, nullptr);
    if (!memory)
        return {};
    std::vector<std::uint8_t> out(memory->GetBuffer(), memory->GetBuffer() + memory->GetSize());
    EXPECT_EQ(memory->Release(), 0);
    return out;
}

// Each call uses a new decompressor, so a failed stream cannot affect the next one; the release
// must bring its count to 0.
bool Expand(const std::vector<std::uint8_t>& stream, std::uint8_t* destination, int size)
{
    IDecompressor* decompressor = CreateZlibDecompressor();
    const bool ok = decompressor->Decompress(destination, size, stream.data(), static_cast<int>(stream.size()));
    EXPECT_EQ(decompressor->Release(), 0);
    return ok;
}

TEST(ZlibCodec, IdentifierChoosesCodecAndLevel)
{
    // The zlib header records the level class: 0 fastest (levels 0 and 1),
    // 2 default, 3 best.
    struct SCase {
        const GUID* id;
        int headerLevel;
    };
    const SCase cases[] = {
        {&IID_ICompressor, 2},
        {&IID_ICompressorFast, 0},
        {&IID_ICompressorBest, 3},
        {&IID_ICompressorStored, 0},
    };
    const auto data = Sample(5000);
    for (const SCase& c : cases) {
        const auto stream = CompressWith(*c.id, data);
        ASSERT_GE(stream.size(), 6u);
        // The top two bits of the second header byte hold the level class.
        EXPECT_EQ(stream[1] >> 6, c.headerLevel);
        std::vector<std::uint8_t> back(data.size());
        EXPECT_TRUE(Expand(stream, back.data(), static_cast<int>(back.size())));
        EXPECT_EQ(back, data);
    }

    IInterface* codec = CreateZlibCodec(IID_IDecompressor);
    ASSERT_NE(codec, nullptr);
    // The codec's dynamic type must match the identifier: a decompressor must not also answer as a
    // compressor.
    EXPECT_EQ(dynamic_cast<ICompressor*>(codec), nullptr);
    EXPECT_NE(dynamic_cast<IDecompressor*>(codec), nullptr);
    EXPECT_EQ(codec->Release(), 0);

    const GUID foreign{0x9FAE069B, 0x74A3, 0x4931, {0x8C, 0xB1, 0x5B, 0x61, 0xD6, 0x2F, 0xE8, 0x9A}};
    EXPECT_EQ(CreateZlibCodec(foreign), nullptr);
    GUID nearMiss = IID_ICompressorBest;
    // One flipped bit in the last byte must be enough for no match, so the identifier has to be
    // compared to its end.
    nearMiss.Data4[7] ^= 1;
    EXPECT_EQ(CreateZlibCodec(nearMiss), nullptr);
}

TEST(ZlibCodec, StoredLevelAddsOnlyFraming)
{
    const auto data = Sample(1000);
    const auto stream = CompressWith(IID_ICompressorStored, data);
    // 2-byte header, one stored block (1 header byte, LEN, NLEN), Adler-32.
    ASSERT_EQ(stream.size(), data.size() + 2 + 5 + 4);
    EXPECT_EQ(stream[2], 0x01); // final block, type stored
    // The payload starts at byte 7: 2 bytes of zlib header, then 1 + 2 + 2 bytes of stored block
    // header.
    EXPECT_EQ(std::memcmp(stream.data() + 7, data.data(), data.size()), 0);
}

TEST(ZlibCodec, EmptyInputGivesAValidStream)
{
    // An empty vector may hand over a null pointer, so null with size 0 has to be accepted, while
    // null with size 4 is refused in the bad-argument test.
    const auto stream = CompressWith(IID_ICompressor, {});
    EXPECT_GT(stream.size(), 0u);
    EXPECT_TRUE(Expand(stream, nullptr, 0));
}

// Large outputs are inflated a piece at a time: the sizes end inside the
// first piece, on a piece boundary, and between boundaries further on.
class ZlibCodecSizes : public testing::TestWithParam<int> {};

INSTANTIATE_TEST_SUITE_P(Sizes, ZlibCodecSizes, testing::Values(3000, 1 << 20, (1 << 20) + (1 << 19) + 777));

TEST_P(ZlibCodecSizes, DestinationSizeAndDamage)
{
    const auto data = Sample(GetParam());
    const auto stream = CompressWith(IID_ICompressor, data);
    const int size = static_cast<int>(data.size());

    // One byte too few must fail rather than return a cut result.
    std::vector<std::uint8_t> shortBuffer(data.size() - 1);
    EXPECT_FALSE(Expand(stream, shortBuffer.data(), size - 1));

    // The 16 extra bytes keep their 0xEE filling only if nothing is written past the end of the
    // data.
    std::vector<std::uint8_t> larger(data.size() + 16, 0xEE);
    ASSERT_TRUE(Expand(stream, larger.data(), static_cast<int>(larger.size())));
    EXPECT_EQ(std::memcmp(larger.data(), data.data(), data.size()), 0);
    for (std::size_t i = data.size(); i < larger.size(); ++i)
        EXPECT_EQ(larger[i], 0xEE) << i;

    // The exact variant also refuses a destination larger than the output, which the plain call
    // accepts. The same object is used after a failure, so a failed call must not spoil the next.
    nutria::CZlibDecompressor exact;
    EXPECT_FALSE(exact.DecompressExact(larger.data(), static_cast<int>(larger.size()), stream.data(),
                                       static_cast<int>(stream.size())));
    EXPECT_TRUE(exact.DecompressExact(larger.data(), size, stream.data(), static_cast<int>(stream.size())));
    EXPECT_FALSE(exact.DecompressExact(shortBuffer.data(), size - 1, stream.data(), static_cast<int>(stream.size())));

    std::vector<std::uint8_t> out(data.size());
    auto badAdler = stream;
    // The stream ends with the Adler-32, so this leaves the deflate data intact and only the
    // checksum wrong.
    badAdler.back() ^= 0x01;
    EXPECT_FALSE(Expand(badAdler, out.data(), size));

    auto truncated = stream;
    // Losing a single trailer byte must fail although all the data has been inflated by then.
    truncated.pop_back();
    EXPECT_FALSE(Expand(truncated, out.data(), size));
    truncated.resize(stream.size() / 2);
    EXPECT_FALSE(Expand(truncated, out.data(), size));

    // A changed byte in the middle either breaks the deflate data or the
    // checksum over everything inflated.
    auto damaged = stream;
    damaged[damaged.size() / 2] ^= 0x10;
    EXPECT_FALSE(Expand(damaged, out.data(), size));

    auto badHeader = stream;
    badHeader[0] = 0x00;
    EXPECT_FALSE(Expand(badHeader, out.data(), size));

    // Headers whose check bits are right but which ask for a window above
    // 32 KiB, another method or a preset dictionary.
    for (const auto& [method, flags] : {std::pair{0x88, 0x00}, std::pair{0x77, 0x00}, std::pair{0x78, 0x20}}) {
        auto header = stream;
        header[0] = static_cast<std::uint8_t>(method);
        // The check bits make the two header bytes, read as a big-endian number, a multiple of 31.
        // For 0x88 and 0x00, 34816 leaves 3, so 28 is added to give 34844 = 31 * 1124. For 0x78
        // and 0x20, 30752 leaves 0, and the outer remainder turns 31 into 0 so that nothing is
        // added.
        header[1] = static_cast<std::uint8_t>(flags + (31 - (method * 256 + flags) % 31) % 31);
        ASSERT_EQ((header[0] * 256 + header[1]) % 31, 0);
        EXPECT_FALSE(Expand(header, out.data(), size)) << method << " " << flags;
    }

    // Bytes after the trailer are not the stream's.
    auto trailing = stream;
    trailing.push_back(0x5A);
    EXPECT_TRUE(Expand(trailing, out.data(), size));
    EXPECT_EQ(out, data);
}

TEST(ZlibCodec, RefusesBadArguments)
{
    nutria::CZlibCompressor compressor;
    EXPECT_EQ(compressor.Compress(nullptr, 4), nullptr);
    const char text[] = "abc";
    EXPECT_EQ(compressor.Compress(text, -1), nullptr);
    EXPECT_EQ(nutria::CZlibCompressor(42).Compress(text, 3), nullptr); // no such level

    const auto stream = CompressWith(IID_ICompressor, {1, 2, 3});
    std::uint8_t out[3];
    nutria::CZlibDecompressor decompressor;
    EXPECT_FALSE(decompressor.Decompress(out, -1, stream.data(), static_cast<int>(stream.size())));
    EXPECT_FALSE(decompressor.Decompress(nullptr, 3, stream.data(), static_cast<int>(stream.size())));
    EXPECT_FALSE(decompressor.Decompress(out, 3, stream.data(), 0));
    EXPECT_FALSE(decompressor.Decompress(out, 3, nullptr, 5));
    // The object that refused four calls must still inflate a good stream.
    EXPECT_TRUE(decompressor.Decompress(out, 3, stream.data(), static_cast<int>(stream.size())));
}

// Records the order in which codecs are made and destroyed.
std::vector<int> g_events;

// Stands in for a codec: construction records its id and destruction the negated id, so the signs
// in g_events tell the two apart.
class CProbeDecompressor : public common::SuicideRefCounter<IDecompressor> {
public:
    CProbeDecompressor() : m_id(++s_made) { g_events.push_back(m_id); }
    ~CProbeDecompressor() override { g_events.push_back(-m_id); }
    bool Decompress(void*, int, const void*, int) override { return true; }
    bool DecompressExact(void*, int, const void*, int) override { return true; }

    static inline int s_made = 0;

private:
    int m_id;
};

TEST(ZlibCodecHolder, CreateReplacesAndDestructionReleases)
{
    g_events.clear();
    // The counter is static and outlives a test, so it is reset to make the ids start at 1 again.
    CProbeDecompressor::s_made = 0;
    {
        nutria::CZlibCodecHolder<IDecompressor, CProbeDecompressor> holder;
        EXPECT_FALSE(holder);
        EXPECT_TRUE(holder.Create());
        EXPECT_TRUE(holder.Create());
        EXPECT_TRUE(holder->Decompress(nullptr, 0, nullptr, 0));
    }
    // The first codec goes before the second is made; the last goes with the holder.
    EXPECT_EQ(g_events, (std::vector<int>{1, -1, 2, -2}));

    // A holder that never created a codec must neither make one nor release one.
    g_events.clear();
    { nutria::CZlibCodecHolder<IDecompressor, CProbeDecompressor> empty; }
    EXPECT_TRUE(g_events.empty());
}

TEST(ZlibCodecHolder, HoldsACodecChosenByIdentifier)
{
    nutria::CZlibCompressorHolder holder;
    // Reset takes over the reference the factory returned, without adding its own; the count below
    // confirms it.
    holder.Reset(static_cast<ICompressor*>(CreateZlibCodec(IID_ICompressorFast)));
    ASSERT_TRUE(holder);
    // The extra reference lets Release report the count without destroying the codec: 1 + 1 - 1
    // leaves the holder's own.
    holder->AddRef();
    EXPECT_EQ(holder->Release(), 1); // the holder owns exactly one reference
    IMemory* memory = holder->Compress("xyz", 3);
    ASSERT_NE(memory, nullptr);
    memory->Release();
}

} // namespace

namespace {

// A body is believed up to its reader's bound and made as its stream
// yields: the destination grows in steps, never far past what came, and
// ends at the claim. Each way a body is refused, the memory it took, and
// the short stream either refused or followed by zeros.
TEST(InflateBody, GrowsAsTheStreamYieldsUpToItsBound)
{
    // A kibibyte over and over: a stream of a few kilobytes that makes
    // megabytes, past what the destination is first given.
    const std::vector<std::uint8_t> pattern = Sample(1024);
    std::vector<std::uint8_t> body;
    while (body.size() < (5u << 20))
        body.insert(body.end(), pattern.begin(), pattern.end());
    const std::vector<std::uint8_t> stream = CompressWith(IID_ICompressorBest, body);
    // Keeps the stream under 128 KiB for a body of 5 MiB, so the output is more than 40 times the
    // input.
    ASSERT_LT(stream.size() * 8, std::size_t{1} << 20);
    struct SCase {
        const char* what;
        std::uint64_t claimed;
        std::uint64_t bound;
        EShortStream shortStream;
        EInflated expected;
        // The most the destination was asked to hold.
        std::size_t mostHeld;
    };
    const std::size_t size = body.size();
    const std::size_t mostPossible = stream.size() * nutria::kMaxInflateRatio;
    // Without this, the case that claims mostPossible could not tell stepwise growth from
    // allocating the whole claim at once, since its limit is 2 * size.
    ASSERT_GT(mostPossible, 2 * size);
    const SCase cases[] = {
        {"the claim it makes", size, size, EShortStream::Refused, EInflated::Inflated, size},
        {"a claim past the bound", size, size - 1, EShortStream::Refused, EInflated::Refused, 0},
        {"a claim past what deflate can make", stream.size() * 1100, stream.size() * 1100, EShortStream::Refused,
         EInflated::Damaged, 0},
        {"a claim short of the stream", size - 1, size, EShortStream::Refused, EInflated::Damaged, size - 1},
        {"a claim of all the stream could make, refused short", mostPossible, mostPossible, EShortStream::Refused,
         EInflated::Refused, 2 * size},
        {"a claim past the stream, followed by zeros", size + 1000, size + 1000, EShortStream::ZeroFilled,
         EInflated::Inflated, size + 1000},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> out;
        std::size_t mostHeld = 0;
        testing::internal::CaptureStderr();
        const EInflated inflated =
            InflateBody(stream.data(), stream.size(), c.claimed, c.bound, "the sample", c.shortStream,
                        [&](std::size_t held) {
                            mostHeld = std::max(mostHeld, held);
                            // New bytes start as 0xEE, so zeros found in the tail later must have
                            // been written by the inflater and not by the vector. Resizing may
                            // move the storage, hence the pointer is handed out anew each time.
                            out.resize(held, 0xEE);
                            return out.data();
                        });
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(inflated, c.expected);
        EXPECT_LE(mostHeld, c.mostHeld);
        // The name passed in must be logged exactly when a body is refused; damage and success
        // leave it out of the log.
        EXPECT_EQ(log.find("nutria: the sample") != std::string::npos, c.expected == EInflated::Refused) << log;
        if (c.expected != EInflated::Inflated)
            continue;
        ASSERT_EQ(out.size(), c.claimed);
        EXPECT_TRUE(std::equal(body.begin(), body.end(), out.begin()));
        // For a claim equal to the body this range is empty; for size + 1000 it covers the 1000
        // filled bytes.
        EXPECT_TRUE(std::all_of(out.begin() + static_cast<std::ptrdiff_t>(size), out.end(),
                                [](std::uint8_t byte) { return byte == 0; }));
    }

    std::vector<std::uint8_t> damaged = stream;
    // The exact failure is left open, but zero filling must not pass a damaged stream off as a
    // short one.
    damaged[damaged.size() / 2] ^= 0x55;
    std::vector<std::uint8_t> out{1, 2, 3};
    EXPECT_NE(InflateChecked(damaged.data(), damaged.size(), size, size, "the sample", EShortStream::ZeroFilled, out),
              EInflated::Inflated);
    // The vector started with three elements, so a failure has to clear what the caller had in it.
    EXPECT_TRUE(out.empty());
}

} // namespace
