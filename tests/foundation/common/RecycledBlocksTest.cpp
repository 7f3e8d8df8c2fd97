#include "foundation/common/RecycledBlocks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#if defined(MEREL_ASAN)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// A class of kSize-byte objects that keeps at most kKept of its blocks.
template <std::size_t kSize, std::size_t kKept>
class TKept {
public:
    using Blocks = common::TRecycledBlocks<TKept, kKept * kSize>;
    static void* operator new(std::size_t size) { return Blocks::Take(size); }
    static void operator delete(void* block, std::size_t size) { Blocks::Give(block, size); }
    virtual ~TKept() = default;
    char bytes[kSize - sizeof(void*)] = {};
};

// A class that keeps at most two of its blocks, and one derived from it
// whose blocks are larger.
using CKeptTwo = TKept<64, 2>;
static_assert(sizeof(CKeptTwo) == 64);

class CLarger final : public CKeptTwo {
public:
    char more[64] = {};
};

TEST(RecycledBlocks, BlocksOfTheClassAreTakenAgainUpToTheBudgetAndOthersGoToTheHeap)
{
    using Blocks = CKeptTwo::Blocks;
    ASSERT_EQ(Blocks::KeptCount(), 0u);
    const std::vector<CKeptTwo*> made{new CKeptTwo, new CKeptTwo, new CKeptTwo};
    for (CKeptTwo* object : made)
        delete object;
    // Three went and two are kept; the block let go of last among them is
    // the first taken, and the new object is built whole over its link.
    EXPECT_EQ(Blocks::KeptCount(), 2u);
    CKeptTwo* again = new CKeptTwo;
    EXPECT_EQ(again, made[1]);
    EXPECT_EQ(again->bytes[0], 0);
    EXPECT_EQ(Blocks::KeptCount(), 1u);

    // A derived object's block is another size: it is neither taken from
    // nor given to the kept ones.
    CKeptTwo* larger = new CLarger;
    EXPECT_EQ(Blocks::KeptCount(), 1u);
    delete larger;
    EXPECT_EQ(Blocks::KeptCount(), 1u);

    delete again;
    EXPECT_EQ(Blocks::KeptCount(), 2u);
    delete new CKeptTwo;
    EXPECT_EQ(Blocks::KeptCount(), 2u);
}

#if defined(MEREL_ASAN)
using CKeptEight = TKept<48, 8>;
static_assert(sizeof(CKeptEight) == 48);

TEST(RecycledBlocks, KeptBlocksTrapAStaleUseAndAreNoLeaks)
{
    std::vector<CKeptEight*> made;
    for (int i = 0; i < 8; ++i)
        made.push_back(new CKeptEight);
    for (CKeptEight* object : made)
        delete object;
    ASSERT_EQ(CKeptEight::Blocks::KeptCount(), 8u);
    for (CKeptEight* block : made) {
        EXPECT_TRUE(__asan_address_is_poisoned(block));
        EXPECT_TRUE(__asan_address_is_poisoned(block->bytes + 31));
    }
    made.clear();
    made.shrink_to_fit();
    // Only the list's head is outside the blocks: the leak checker must
    // still find all eight through their links.
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
}
#endif

struct SSharedThing {
    explicit SSharedThing(int v) : value(v) {}
    int value;
    std::string text = "kept";
};

TEST(RecycledBlocks, SharedObjectsTakeTheirJointBlockAgainOnlyOnceNoWeakPointerWatchesIt)
{
    const common::TRecycledAllocator<SSharedThing> pool;
    auto first = std::allocate_shared<SSharedThing>(pool, 1);
    const SSharedThing* place = first.get();
    first.reset();
    auto second = std::allocate_shared<SSharedThing>(pool, 2);
    EXPECT_EQ(second.get(), place);
    EXPECT_EQ(second->value, 2);
    EXPECT_EQ(second->text, "kept");

    // The object is gone but its count is still read through the weak
    // pointer: the block is not taken again meanwhile.
    std::weak_ptr<SSharedThing> watcher = second;
    second.reset();
    auto third = std::allocate_shared<SSharedThing>(pool, 3);
    EXPECT_NE(third.get(), place);
    EXPECT_TRUE(watcher.expired());
    watcher.reset();
    EXPECT_EQ(std::allocate_shared<SSharedThing>(pool, 4).get(), place);
}

} // namespace
