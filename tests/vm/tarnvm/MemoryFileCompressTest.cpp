/*
 * Checks how memory images are compressed into an envelope, stored through a fake save-data object
 * and unpacked again. The envelope is an 8-byte head, made of a four-byte signature and the image
 * length, followed by a zlib stream. Saving and loading work only after Initialize. Damaged
 * envelopes are made from a good one by changing one property at a time, so each refusal has one
 * cause.
 */
#include "vm/tarnvm/MemoryFileCompress.h"

#include "foundation/memory/FastMemory.h"
#include "tests/support/FakeSaveData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

namespace {

using tarnvm::CMemoryFileCompress;

class MemoryFileCompress : public testing::Test {
protected:
    // The fixture holds its own reference, because the tests look into the fake's files and
    // counters directly.
    MemoryFileCompress() { saveData->AddRef(); }
    ~MemoryFileCompress() override { saveData->Release(); }

    std::vector<std::uint8_t> Image(std::size_t size)
    {
        std::vector<std::uint8_t> image(size);
        // The pattern repeats every 13 bytes with values from 0 to 12, so it compresses well and a
        // shifted or cut copy is noticed.
        for (std::size_t i = 0; i < size; ++i)
            image[i] = static_cast<std::uint8_t>(i * 7 % 13);
        return image;
    }

    // Must be declared before compress, whose initialiser reads this pointer; members are
    // initialised in order of declaration.
    testsupport::CFakeSaveData* saveData = new testsupport::CFakeSaveData;
    CMemoryFileCompress compress{saveData};
};

TEST_F(MemoryFileCompress, NothingMovesBeforeInitialisation)
{
    const auto image = Image(16);
    memory::CFastMemory buffer;
    EXPECT_FALSE(compress.SaveFile("a.asd", image.data(), 16));
    EXPECT_FALSE(compress.LoadFile("a.asd", buffer));
    // The counters show that the calls were turned down before reaching the storage, and not
    // because a.asd is absent.
    EXPECT_EQ(saveData->reads + saveData->writes, 0);
}

TEST_F(MemoryFileCompress, ImageRoundTripsThroughTheEnvelope)
{
    ASSERT_TRUE(compress.Initialize());
    const auto image = Image(100000);
    ASSERT_TRUE(compress.SaveFile("a.asd", image.data(), static_cast<int>(image.size())));
    const auto& file = saveData->files["a.asd"];
    // Stops the test here if there is no stream, since the head is copied from the first 8 bytes
    // next. The length 100000 is 0x000186A0, stored lowest byte first as A0 86 01 00.
    ASSERT_GT(file.size(), 8u);
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin(), file.begin() + 8),
              (std::vector<std::uint8_t>{'G', 'D', 1, 1, 0xA0, 0x86, 0x01, 0x00}));
    // Level 1 is recorded in the zlib header as the fastest class.
    EXPECT_EQ(file[9] >> 6, 0);

    memory::CFastMemory buffer;
    ASSERT_TRUE(compress.LoadFile("a.asd", buffer));
    ASSERT_EQ(buffer.Size(), image.size());
    EXPECT_EQ(std::memcmp(buffer.Data(), image.data(), image.size()), 0);

    // An empty image may come with a null pointer. Loading it into the used buffer must bring the
    // size from 100000 down to 0.
    ASSERT_TRUE(compress.SaveFile("empty.asd", nullptr, 0));
    ASSERT_TRUE(compress.LoadFile("empty.asd", buffer));
    EXPECT_EQ(buffer.Size(), 0u);
}

TEST_F(MemoryFileCompress, DamagedEnvelopesAreRefused)
{
    ASSERT_TRUE(compress.Initialize());
    const auto image = Image(1000);
    std::vector<std::uint8_t> good;
    ASSERT_TRUE(compress.Wrap(image.data(), 1000, good));

    // Copies the good envelope and replaces bytes 4 to 7, so the signature and the stream stay
    // intact.
    const auto withLength = [&](std::uint32_t length) {
        auto envelope = good;
        std::memcpy(envelope.data() + 4, &length, 4);
        return envelope;
    };
    auto badHead = good;
    badHead[2] = 0;
    auto badSignature = good;
    badSignature[3] = 2;
    auto truncated = good;
    truncated.resize(truncated.size() - 3);
    // Seven bytes are one short of a full head, so the length field can't be read whole.
    const std::vector<std::uint8_t> headOnly(good.begin(), good.begin() + 7);
    const struct {
        const char* what;
        std::vector<std::uint8_t> envelope;
    } cases[] = {
        {"G D 0 1", badHead},
        {"second signature byte", badSignature},
        {"shorter than the head", headOnly},
        {"stream cut short", truncated},
        {"stored length above the stream", withLength(1001)},
        {"stored length below the stream", withLength(999)},
        {"stored length beyond any image", withLength(0xFFFFFFF0u)},
        {"stored length beyond what the stream can hold", withLength(static_cast<std::uint32_t>(good.size()) * 2000)},
    };
    for (const auto& c : cases) {
        memory::CFastMemory buffer;
        EXPECT_FALSE(compress.Unwrap(c.envelope.data(), c.envelope.size(), buffer)) << c.what;
        // A refused envelope must not make the buffer grow to the length it claims, such as nearly
        // 4 GB for 0xFFFFFFF0. Deflate expands by about 1032 to 1 at most, so 2000 times the
        // envelope's size is impossible too.
        EXPECT_LT(buffer.Size(), 2000000u) << c.what;
    }

    // The same refusal has to come through LoadFile, which fails for a file that doesn't exist as
    // well.
    saveData->files["bad.asd"] = badHead;
    memory::CFastMemory buffer;
    EXPECT_FALSE(compress.LoadFile("bad.asd", buffer));
    EXPECT_FALSE(compress.LoadFile("missing.asd", buffer));
}

} // namespace
