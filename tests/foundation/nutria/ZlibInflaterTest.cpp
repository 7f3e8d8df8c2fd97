#include "foundation/nutria/ZlibInflater.h"

#include "foundation/nutria/ZlibCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes NoisyBytes(std::size_t size)
{
    Bytes bytes(size);
    std::uint32_t x = 777;
    for (auto& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>((x >> 16) % 11);
    }
    return bytes;
}

Bytes Deflated(const Bytes& data)
{
    nutria::CZlibCompressor compressor;
    IMemory* memory = compressor.Compress(data.data(), static_cast<int>(data.size()));
    if (!memory)
        return {};
    Bytes stream(memory->GetBuffer(), memory->GetBuffer() + memory->GetSize());
    memory->Release();
    return stream;
}

// Asked for a part at a time, in steps small and large, across the slices
// it sums in: each part is there when asked for, and the stream ends with
// the last.
TEST(ZlibInflater, InflatesAsFarAsAsked)
{
    const Bytes data = NoisyBytes((1u << 20) + 12345);
    const Bytes stream = Deflated(data);
    for (const std::size_t step : {std::size_t{1000}, std::size_t{128 * 1024}, std::size_t{700 * 1024}}) {
        SCOPED_TRACE(step);
        Bytes out(data.size());
        nutria::CZlibInflater inflater;
        ASSERT_TRUE(inflater.Start(out.data(), out.size(), stream.data(), stream.size()));
        for (std::size_t asked = step; !inflater.HasEnded(); asked += step) {
            ASSERT_TRUE(inflater.InflateTo(asked));
            ASSERT_GE(inflater.GetInflated(), std::min(asked, data.size()));
        }
        EXPECT_EQ(inflater.GetInflated(), data.size());
        EXPECT_EQ(out, data);
    }
}

// Damage is found where the stream is inflated, and then for good; a
// stream that ends short of the buffer ends cleanly, the rest untouched.
TEST(ZlibInflater, DamageStaysAndAShortStreamEnds)
{
    const Bytes data = NoisyBytes(600 * 1024);
    Bytes stream = Deflated(data);
    Bytes out(data.size() + 100, 0xEE);
    nutria::CZlibInflater inflater;
    ASSERT_TRUE(inflater.Start(out.data(), out.size(), stream.data(), stream.size()));
    ASSERT_TRUE(inflater.InflateTo(out.size()));
    EXPECT_TRUE(inflater.HasEnded());
    EXPECT_EQ(inflater.GetInflated(), data.size());
    EXPECT_EQ(out[data.size()], 0xEE);

    // The checksum at the end: every part before it is still given.
    stream.back() ^= 0x01;
    ASSERT_TRUE(inflater.Start(out.data(), data.size(), stream.data(), stream.size()));
    EXPECT_TRUE(inflater.InflateTo(data.size() / 2));
    EXPECT_FALSE(inflater.InflateTo(data.size()));
    EXPECT_FALSE(inflater.HasEnded());
    EXPECT_FALSE(inflater.InflateTo(1));

    // A cut stream.
    stream.back() ^= 0x01;
    stream.resize(stream.size() / 2);
    ASSERT_TRUE(inflater.Start(out.data(), data.size(), stream.data(), stream.size()));
    EXPECT_FALSE(inflater.InflateTo(data.size()));
}

} // namespace
