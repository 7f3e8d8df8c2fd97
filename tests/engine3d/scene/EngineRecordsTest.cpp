/*
 * Checks how small engine records are read and written: three ints, an int with a vector, and
 * counted lists of four-byte values. Each test writes an image with the maker and reads it back
 * through a cursor. ForEveryCut repeats a read on each possible length of the image, so a test can
 * state from which length it succeeds and how far the cursor moves when it fails. Fixed records
 * are all or nothing, while a list whose elements are cut short still uses up its count.
 */
#include "engine3d/scene/EngineRecords.h"

#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace sealengine {
namespace {

using Reader = fileimage::CFileImageAnalyser;

// Runs read over every cut of the image and reports how far the cursor
// moved and whether it answered true.
void ForEveryCut(const std::vector<std::uint8_t>& image,
                 const std::function<void(std::size_t cut, bool ok, std::size_t consumed)>& check,
                 const std::function<bool(Reader&)>& read)
{
    // Runs from an empty image to the full one. Each round has a new reader that ends at the cut,
    // so what was consumed is the cut less what remains.
    for (std::size_t cut = 0; cut <= image.size(); ++cut) {
        Reader reader(image.data(), image.data() + cut);
        const bool ok = read(reader);
        check(cut, ok, cut - reader.Remaining());
    }
}

TEST(EngineRecords, FixedRecordsConsumeNothingWhenCutShort)
{
    // An int and three floats make 16 bytes. The triple needs the first 12, so cuts 12 to 16
    // succeed, while the int with a vector needs all 16.
    fileimage::CFileImageMaker maker;
    maker.WriteInt32(-7);
    maker.WriteFloat(1.5f);
    maker.WriteFloat(-2.0f);
    maker.WriteFloat(std::numeric_limits<float>::quiet_NaN());
    const std::vector<std::uint8_t>& image = maker.GetImage();

    ForEveryCut(
        image,
        [](std::size_t cut, bool ok, std::size_t consumed) {
            EXPECT_EQ(ok, cut >= 12) << cut;
            EXPECT_EQ(consumed, ok ? 12u : 0u) << cut;
        },
        [](Reader& reader) {
            std::int32_t values[3] = {};
            const bool ok = ReadIntTriple(reader, values);
            if (ok) {
                // Only the first value is checked, as the other two are the bits of floats read as
                // ints.
                EXPECT_EQ(values[0], -7);
            }
            return ok;
        });

    ForEveryCut(
        image,
        [](std::size_t cut, bool ok, std::size_t consumed) {
            EXPECT_EQ(ok, cut == 16) << cut;
            EXPECT_EQ(consumed, ok ? 16u : 0u) << cut;
        },
        [](Reader& reader) {
            std::int32_t value = 0;
            float vector[3] = {};
            const bool ok = ReadIntAndVector3(reader, value, vector);
            if (ok) {
                EXPECT_EQ(value, -7);
                EXPECT_EQ(vector[0], 1.5f);
                EXPECT_EQ(vector[1], -2.0f);
                // The read does not refuse a NaN. It needs isnan because a NaN is unequal even to
                // itself.
                EXPECT_TRUE(std::isnan(vector[2]));
            }
            return ok;
        });

    // The unchecked form reads zeros rather than past a short end.
    Reader shortReader(image.data(), image.data() + 6);
    // Set to 1 beforehand, so the zeros below must have been written. Six bytes hold the first int
    // and half of the second, which counts as missing.
    std::int32_t values[3] = {1, 1, 1};
    ReadIntTripleUnchecked(shortReader, values);
    EXPECT_EQ(values[0], -7);
    EXPECT_EQ(values[1], 0);
    EXPECT_EQ(values[2], 0);
}

TEST(EngineRecords, IntVectorOverEveryCut)
{
    fileimage::CFileImageMaker maker;
    WriteIntVector(maker, std::vector<std::int32_t>{5, -1, 0x7FFFFFFF});
    const std::vector<std::uint8_t>& image = maker.GetImage();
    // The count and three elements take 4 + 3 * 4 = 16 bytes, each number with its low byte first.
    ASSERT_EQ(image.size(), 16u);
    const std::uint8_t expected[16] = {3, 0, 0, 0, 5, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F};
    EXPECT_EQ(std::memcmp(image.data(), expected, 16), 0);

    ForEveryCut(
        image,
        [](std::size_t cut, bool ok, std::size_t consumed) {
            EXPECT_EQ(ok, cut == 16) << cut;
            // Without a count nothing moves; a count whose elements are
            // not all there is consumed.
            EXPECT_EQ(consumed, ok ? 16u : (cut < 4 ? 0u : 4u)) << cut;
        },
        [](Reader& reader) {
            // Filled beforehand, so a failed read has to empty the vector and not just leave it
            // alone.
            std::vector<std::int32_t> values{9, 9};
            const bool ok = ReadIntVector(reader, values);
            if (ok) {
                EXPECT_EQ(values, (std::vector<std::int32_t>{5, -1, 0x7FFFFFFF}));
            } else {
                EXPECT_TRUE(values.empty());
            }
            return ok;
        });
}

TEST(EngineRecords, HugeOrNegativeCountsAreRefusedBeforeSizing)
{
    // 1 << 30 elements of four bytes come to 2^32 bytes, which wraps to 0 in 32 bits, and -1
    // becomes huge as an unsigned number. A count of 3 is plausible but needs 12 bytes where 8
    // remain.
    for (std::int32_t count : {1 << 30, 0x7FFFFFFF, -1, 3}) {
        fileimage::CFileImageMaker maker;
        maker.WriteInt32(count);
        maker.WriteInt32(1);
        maker.WriteInt32(2);
        Reader reader(maker.GetData(), maker.GetData() + maker.GetSize());
        std::vector<std::int32_t> values;
        EXPECT_FALSE(ReadIntVector(reader, values)) << count;
        EXPECT_TRUE(values.empty());
        EXPECT_EQ(reader.Remaining(), 8u);
    }
}

TEST(EngineRecords, FloatListsKeepEveryBit)
{
    // These are values that a conversion or a plain comparison could blur: -0.0 equals 0.0, 1e-40
    // is too small for a normal float, and the NaN added below carries its own bits. That is why
    // the result is compared with memcmp.
    std::vector<float> saved{0.1f, -0.0f, std::numeric_limits<float>::infinity(), 1e-40f};
    std::uint32_t nanBits = 0x7FC01234u;
    float nan;
    std::memcpy(&nan, &nanBits, 4);
    saved.push_back(nan);
    fileimage::CFileImageMaker maker;
    WriteIntVector(maker, saved);
    Reader reader(maker.GetData(), maker.GetData() + maker.GetSize());
    std::vector<float> loaded;
    ASSERT_TRUE(ReadIntVector(reader, loaded));
    ASSERT_EQ(loaded.size(), saved.size());
    EXPECT_EQ(std::memcmp(loaded.data(), saved.data(), saved.size() * 4), 0);
    EXPECT_EQ(reader.Remaining(), 0u);
}

} // namespace
} // namespace sealengine
