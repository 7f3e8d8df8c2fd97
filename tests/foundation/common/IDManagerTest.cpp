/*
 * Checks an identifier manager built from a first id and a count: it hands out the lowest free id,
 * refuses when the range is full, and saves and loads its state. The tests see that state through
 * its save image, a count and ids for the used list and then the same for a second list. Loading
 * takes the version separately from the bytes, and images are built by hand to try short, damaged
 * or disordered ones.
 */
#include "foundation/common/IDManager.h"

#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

using Ids = std::vector<std::int32_t>;

struct SState {
    Ids used;
    Ids saved;
    bool operator==(const SState&) const = default;
};

// What the manager holds, as its save image tells it.
SState StateOf(const common::CIDManager& manager)
{
    fileimage::CFileImageMaker image;
    EXPECT_TRUE(manager.Save(image));
    fileimage::CFileImageAnalyser reader(image.GetData(), image.GetData() + image.GetSize());
    SState state;
    for (Ids* list : {&state.used, &state.saved}) {
        std::int32_t count = 0;
        EXPECT_TRUE(reader.ReadInt32(count));
        // The array read takes as many values as the list has room for, so the size is set first.
        list->resize(static_cast<std::size_t>(count));
        EXPECT_TRUE(reader.ReadInt32Array(*list));
    }
    // Bytes left over would mean that the image holds more than the two lists.
    EXPECT_EQ(reader.Remaining(), 0u);
    return state;
}

std::vector<std::uint8_t> ImageOf(const Ids& words)
{
    fileimage::CFileImageMaker image;
    for (std::int32_t word : words)
        image.WriteInt32(word);
    return image.GetImage();
}

bool Load(common::CIDManager& manager, int version, const std::vector<std::uint8_t>& bytes)
{
    fileimage::CFileImageAnalyser reader(bytes.data(), bytes.data() + bytes.size());
    return manager.Load(version, reader);
}

TEST(IDManager, HandsOutTheLowestFreeId)
{
    common::CIDManager manager(1, 100);
    EXPECT_EQ(manager.Allocate(), 1);
    EXPECT_EQ(manager.Allocate(), 2);
    EXPECT_EQ(manager.Allocate(), 3);
    manager.Free(2);
    manager.Free(2); // no longer used: nothing happens
    EXPECT_EQ(manager.Allocate(), 2);
    EXPECT_EQ(manager.Allocate(), 4);
    manager.Free(1);
    manager.Free(3);
    EXPECT_EQ(manager.Allocate(), 1);
    EXPECT_EQ(manager.Allocate(), 3);
    EXPECT_EQ(StateOf(manager).used, (Ids{1, 2, 3, 4}));
}

TEST(IDManager, RefusesBeyondMax)
{
    // The second argument is a count, not the last id: 10 and 2 give 10 and 11.
    common::CIDManager manager(10, 2);
    EXPECT_EQ(manager.Allocate(), 10);
    EXPECT_EQ(manager.Allocate(), 11);
    EXPECT_EQ(manager.Allocate(), -1);
    manager.Free(10);
    EXPECT_EQ(manager.Allocate(), 10);

    common::CIDManager none(1, 0);
    EXPECT_EQ(none.Allocate(), -1);
}

TEST(IDManager, ReserveKeepsInsideTheRange)
{
    common::CIDManager manager(1, 10); // ids 1..10
    // Ids outside 1 to 10 are ignored, the int limits included, and the repeated 4 is held once.
    for (int id : {0, 11, -5, INT_MIN, INT_MAX, 4, 4, 1, 10})
        manager.Reserve(id);
    EXPECT_EQ(StateOf(manager).used, (Ids{1, 4, 10}));
    EXPECT_EQ(manager.Allocate(), 2);
    EXPECT_EQ(manager.Allocate(), 3);
    // 4 is reserved, so the search goes from 3 to 5.
    EXPECT_EQ(manager.Allocate(), 5);
    manager.Free(11);
    manager.Free(0);
    manager.Free(4);
    EXPECT_EQ(StateOf(manager).used, (Ids{1, 2, 3, 5, 10}));
}

TEST(IDManager, WrappedRangeIgnoresReserveAndFreeAndCountsUp)
{
    // The main EX file's range: its end wraps below its first.
    common::CIDManager manager(2, 2147483646);
    EXPECT_EQ(manager.Allocate(), 2);
    EXPECT_EQ(manager.Allocate(), 3);
    manager.Free(2);
    manager.Reserve(7);
    EXPECT_EQ(manager.Allocate(), 4);
    EXPECT_EQ(StateOf(manager).used, (Ids{2, 3, 4}));

    // Identifiers of a range past the largest int wrap too, without overflow.
    common::CIDManager top(INT_MAX - 1, 4);
    EXPECT_EQ(top.Allocate(), INT_MAX - 1);
    EXPECT_EQ(top.Allocate(), INT_MAX);
    EXPECT_EQ(top.Allocate(), INT_MIN);
    EXPECT_EQ(top.Allocate(), INT_MIN + 1);
    EXPECT_EQ(top.Allocate(), -1);
}

TEST(IDManager, SaveAndLoadRoundTrip)
{
    common::CIDManager source(1, 100);
    for (int i = 0; i < 5; ++i)
        source.Allocate();
    source.Free(3);
    const SState saved = StateOf(source);
    EXPECT_EQ(saved, (SState{{1, 2, 4, 5}, {}}));

    fileimage::CFileImageMaker image;
    source.Save(image);
    common::CIDManager copy(1, 100);
    // The id held beforehand shows that Load replaces the state instead of adding to it.
    copy.Allocate();
    ASSERT_TRUE(Load(copy, 40, image.GetImage()));
    EXPECT_EQ(StateOf(copy), saved);
    EXPECT_EQ(copy.Allocate(), 3);

    // The second list comes back as stored.
    ASSERT_TRUE(Load(copy, 41, ImageOf({1, 9, 3, 7, 8, -2})));
    EXPECT_EQ(StateOf(copy), (SState{{9}, {7, 8, -2}}));
}

TEST(IDManager, OldVersionsLoadNothing)
{
    common::CIDManager manager(1, 100);
    manager.Allocate();
    // Versions below 40 succeed without a byte being read, so the id already held stays.
    EXPECT_TRUE(Load(manager, 39, ImageOf({2, 5, 6, 0})));
    EXPECT_TRUE(Load(manager, 0, {}));
    EXPECT_EQ(StateOf(manager), (SState{{1}, {}}));
}

TEST(IDManager, DamagedImages)
{
    struct SCase {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool result;
        // What the manager holds afterwards. The id allocated before loading is gone even on
        // failure, and ids read before the data ran out are kept.
        SState state;
    };
    std::vector<std::uint8_t> shortCount = ImageOf({2, 7, 8});
    shortCount.push_back(0); // three bytes of the second count
    const SCase cases[] = {
        {"empty image", {}, false, {{}, {}}},
        {"count cut short", {1, 0}, false, {{}, {}}},
        {"ids run out", ImageOf({3, 7, 8}), false, {{7, 8}, {}}},
        {"huge count, few ids", ImageOf({0x7FFFFFFF, 5}), false, {{5}, {}}},
        {"no second count", ImageOf({1, 7}), false, {{7}, {}}},
        {"second count cut short", shortCount, false, {{7, 8}, {}}},
        {"negative first count", ImageOf({-4, 0}), true, {{}, {}}},
        {"second count with top bit set", ImageOf({0, INT_MIN}), true, {{}, {}}},
        {"second ids run out", ImageOf({0, 2, 6}), false, {{}, {6}}},
    };
    for (const SCase& c : cases) {
        common::CIDManager manager(1, 100);
        manager.Allocate();
        EXPECT_EQ(Load(manager, 40, c.bytes), c.result) << c.what;
        EXPECT_EQ(StateOf(manager), c.state) << c.what;
    }
}

TEST(IDManager, LoadRefusesUsedListsOutOfOrder)
{
    // Any of these would let Allocate hand out an id the list holds.
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } refused[] = {
        {"descending", ImageOf({3, 1, 3, 2, 0})},
        {"repeated", ImageOf({2, 4, 4, 0})},
        {"below first", ImageOf({2, -5, 2, 0})},
        {"past the range", ImageOf({2, 1, 101, 0})},
    };
    for (const auto& c : refused) {
        common::CIDManager manager(1, 100);
        EXPECT_FALSE(Load(manager, 40, c.bytes)) << c.what;
        // Nothing of it is kept, so what the manager saves reads back.
        EXPECT_TRUE(StateOf(manager).used.empty()) << c.what;
    }
    common::CIDManager cut(1, 100);
    // Being out of order outweighs being short: 5 is dropped too, where a short list in order
    // keeps what was read.
    EXPECT_FALSE(Load(cut, 40, ImageOf({3, 5, 2})));
    EXPECT_TRUE(StateOf(cut).used.empty()) << "out of order and short";

    // A range past the largest int is ascending in its own order.
    common::CIDManager top(INT_MAX - 1, 4);
    // Order is the distance from the first id: the three lie at 0, 1 and 3, which leaves INT_MIN
    // at 2 as the one free id. The image refused below has distances 2 and 1, so it descends
    // although its numbers rise.
    ASSERT_TRUE(Load(top, 40, ImageOf({3, INT_MAX - 1, INT_MAX, INT_MIN + 1, 0})));
    EXPECT_EQ(top.Allocate(), INT_MIN);
    EXPECT_EQ(top.Allocate(), -1);
    EXPECT_FALSE(Load(top, 40, ImageOf({2, INT_MIN, INT_MAX, 0})));
}

} // namespace
