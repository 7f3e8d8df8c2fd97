/*
 * Packs byte images into int arrays of the virtual machine and unpacks them again. Element 0 holds
 * the unpacked length and the zlib stream follows, four bytes to an int. One test checks the round
 * trip and this layout; the other damages the length or the stream and expects a refusal that
 * leaves the output alone.
 */
#include "parts/core/PartsStateEnvelope.h"
#include "tests/support/FakePageMachine.h"
#include "vm/tarnvm/ObjType.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using partsengine::CompressPartsImage;
using partsengine::DecompressPartsImage;

class PartsStateEnvelope : public ::testing::Test {
protected:
    tarnvm::CArrayPage& NewArray(std::int32_t type = tarnvm::typecode::Int)
    {
        // The page stays in the machine's table, so a test does not free it.
        return *machine.table.GetArrayPage(machine.table.NewArrayPage(type, -1, 0));
    }
    static std::vector<int> Elements(tarnvm::CArrayPage& array)
    {
        std::vector<int> elements;
        for (int i = 0; i < array.GetCount(); ++i)
            elements.push_back(*array.GetIntPtr(i));
        return elements;
    }
    static void SetElements(tarnvm::CArrayPage& array, const std::vector<int>& elements)
    {
        array.Alloc(int(elements.size()));
        for (std::size_t i = 0; i < elements.size(); ++i)
            array.SetInt(int(i), elements[i]);
    }

    testsupport::CFakePageMachine machine{"version 12\ncode {\n RETURN\n}\n"};
};

TEST_F(PartsStateEnvelope, ImagesRoundTripThroughAnIntArray)
{
    std::vector<std::uint8_t> image;
    // 5001 is one more than a multiple of four, and the values repeat every 13 bytes, so the image
    // packs well.
    for (int i = 0; i < 5001; ++i)
        image.push_back(std::uint8_t(i * 7 % 13));
    tarnvm::CArrayPage& array = NewArray();
    ASSERT_TRUE(CompressPartsImage(image, &array));
    EXPECT_EQ(*array.GetIntPtr(0), 5001);
    EXPECT_GE(array.GetCount(), 3);
    // A zlib stream begins with 0x78; its bytes go in little end first.
    EXPECT_EQ(*array.GetIntPtr(1) & 0xff, 0x78);
    std::vector<std::uint8_t> back;
    ASSERT_TRUE(DecompressPartsImage(&array, back));
    EXPECT_EQ(back, image);

    // An empty image leaves the array as it was.
    const std::vector<int> before = Elements(array);
    EXPECT_TRUE(CompressPartsImage({}, &array));
    EXPECT_EQ(Elements(array), before);
    // Only int arrays carry images.
    tarnvm::CArrayPage& floats = NewArray(tarnvm::typecode::Float);
    EXPECT_FALSE(CompressPartsImage(image, &floats));
    EXPECT_FALSE(DecompressPartsImage(&floats, back));
}

TEST_F(PartsStateEnvelope, DamagedEnvelopesAreRefusedWhole)
{
    const std::vector<std::uint8_t> image(300, 9);
    tarnvm::CArrayPage& good = NewArray();
    ASSERT_TRUE(CompressPartsImage(image, &good));
    const std::vector<int> elements = Elements(good);

    struct SCase {
        const char* name;
        std::vector<int> elements;
    };
    std::vector<SCase> cases = {
        {"no elements", {}},
        {"a length only", {300}},
        {"length 0", elements},
        {"negative length", elements},
        {"one byte short of the stream", elements},
        {"one byte more than the stream", elements},
        {"beyond the bound", elements},
        {"more than the stream can reach", elements},
    };
    // The indices follow the order of the list above, so a case inserted there shifts them. The
    // stream stays whole in these six; just the length in element 0 lies about it.
    cases[2].elements[0] = 0;
    cases[3].elements[0] = -5;
    cases[4].elements[0] = 299;
    cases[5].elements[0] = 301;
    cases[6].elements[0] = int(partsengine::kMaxPartsImageBytes + 1);
    // Deflate expands by about 1032 to 1 at most, so the short stream of 300 equal bytes cannot
    // yield this much.
    cases[7].elements[0] = 100000000;
    // Every cut of the stream.
    for (std::size_t count = 2; count < elements.size(); ++count)
        cases.push_back({"cut", std::vector<int>(elements.begin(), elements.begin() + std::ptrdiff_t(count))});
    for (const SCase& c : cases) {
        tarnvm::CArrayPage& array = NewArray();
        SetElements(array, c.elements);
        // Filled beforehand, so that a refused call that clears or partly writes the output is
        // noticed.
        std::vector<std::uint8_t> out{1, 2, 3};
        EXPECT_FALSE(DecompressPartsImage(&array, out)) << c.name << " " << c.elements.size();
        EXPECT_EQ(out, (std::vector<std::uint8_t>{1, 2, 3})) << c.name;
    }
    std::vector<std::uint8_t> none;
    EXPECT_FALSE(DecompressPartsImage(nullptr, none));
}

} // namespace
