/*
 * Checks the lifetime rules of reference-counted objects and the edge cases of some small value
 * types. A probe that reports its own destruction shows when the count reaches zero, first with
 * bare AddRef and Release calls, then through the interface pointer, whose operations either add a
 * reference, take one over or hand one out. The remaining tests cover a resizable memory block, a
 * string wrapper, points, sizes, rectangles, colours and GUID comparison.
 */
#include "foundation/common/Guid.h"
#include "foundation/common/InterfacePtr.h"
#include "foundation/common/Memory.h"
#include "foundation/common/StringWrapper.h"
#include "foundation/common/ValueRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Counts destructions in an integer owned by the test, which can still be read once the object is
// gone. That integer must outlive the probe.
class CProbe : public common::SuicideRefCounter<common::detail::EmptyClass> {
public:
    explicit CProbe(int* destroyed) : m_destroyed(destroyed) {}
    ~CProbe() override { ++*m_destroyed; }

private:
    int* m_destroyed;
};

TEST(RefCounter, LastReleaseDestroysAndReturnsZero)
{
    int destroyed = 0;
    auto* probe = new CProbe(&destroyed);
    // A new object already carries its creator's reference, so the first AddRef gives 2 and two
    // releases are needed.
    EXPECT_EQ(probe->AddRef(), 2);
    EXPECT_EQ(probe->Release(), 1);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(probe->Release(), 0);
    EXPECT_EQ(destroyed, 1);
}

// A release that does not reach zero must not touch the object after its
// decrement: another thread may be deleting it by then. So the zero-count hook
// runs for the last release only.
TEST(RefCounter, OnlyTheLastReleaseCallsTheZeroCountHook)
{
    class CWatched : public common::SuicideRefCounter<common::detail::EmptyClass> {
    public:
        explicit CWatched(std::vector<int>* calls) : m_calls(calls) {}

    private:
        void OnReferenceCountChanged(int count) override
        {
            // Recorded before the base hook is called, since the object may no longer exist when
            // that returns.
            m_calls->push_back(count);
            SuicideRefCounter::OnReferenceCountChanged(count);
        }
        std::vector<int>* m_calls;
    };

    std::vector<int> calls;
    auto* watched = new CWatched(&calls);
    watched->AddRef();
    watched->AddRef();
    EXPECT_EQ(watched->Release(), 2);
    EXPECT_EQ(watched->Release(), 1);
    // Neither the two AddRef calls nor the releases down to 2 and 1 have reached the hook.
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(watched->Release(), 0);
    EXPECT_EQ(calls, std::vector<int>{0});
}

TEST(InterfacePtr, OwnershipRules)
{
    int destroyed = 0;
    auto* probe = new CProbe(&destroyed);
    {
        common::CInterfacePtr<CProbe> shared(probe); // +1
        EXPECT_EQ(probe->GetReferenceCount(), 2);
        auto attached = common::CInterfacePtr<CProbe>::Attach(probe); // takes the creation reference
        EXPECT_EQ(probe->GetReferenceCount(), 2);

        common::CInterfacePtr<CProbe> other;
        other.Assign(probe);
        EXPECT_EQ(probe->GetReferenceCount(), 3);
        other.Assign(probe); // same pointer: no change
        EXPECT_EQ(probe->GetReferenceCount(), 3);

        // Both pointers hold a reference of their own here. Emptying the source without releasing
        // one would leave the count at 3 with only two holders.
        other.MoveAssign(shared); // equal pointers: both unchanged
        EXPECT_TRUE(shared.IsSet());
        EXPECT_EQ(probe->GetReferenceCount(), 3);

        common::CInterfacePtr<CProbe> empty;
        empty.MoveAssign(other); // moved: no count change
        EXPECT_FALSE(other.IsSet());
        EXPECT_EQ(empty.Get(), probe);
        EXPECT_EQ(probe->GetReferenceCount(), 3);

        // Detach hands the reference to the caller without lowering the count, so the caller has
        // to release it: 3 becomes 2, held by shared and attached.
        CProbe* detached = empty.Detach();
        EXPECT_FALSE(empty.IsSet());
        EXPECT_EQ(detached->Release(), 2);
    }
    // Leaving the scope released the last two references, and the pointers emptied before released
    // nothing.
    EXPECT_EQ(destroyed, 1);
}

TEST(Memory, AllocResizeAndRefusals)
{
    auto* m = new common::CIMemory;
    // A size of zero succeeds and leaves a null buffer, so a null buffer alone does not mean
    // failure.
    EXPECT_TRUE(m->Alloc(0));
    EXPECT_EQ(m->GetSize(), 0);
    EXPECT_EQ(m->GetBuffer(), nullptr);

    ASSERT_TRUE(m->Alloc(3));
    std::memcpy(m->GetBuffer(), "abc", 3);
    // A negative size is refused before anything changes: the three bytes stay for the resize
    // below.
    EXPECT_FALSE(m->Alloc(-1));
    EXPECT_FALSE(m->Resize(-1));
    ASSERT_EQ(m->GetSize(), 3);

    // Growing keeps the old bytes and sets the new ones to zero; shrinking keeps the front.
    ASSERT_TRUE(m->Resize(5));
    EXPECT_EQ(std::memcmp(m->GetBuffer(), "abc\0\0", 5), 0);
    ASSERT_TRUE(m->Resize(2));
    EXPECT_EQ(std::memcmp(m->GetBuffer(), "ab", 2), 0);
    m->Clear();
    EXPECT_EQ(m->GetBuffer(), nullptr);
    EXPECT_EQ(m->Release(), 0);
}

TEST(StringWrapper, NullSetsEmpty)
{
    common::CStringWrapper s;
    EXPECT_STREQ(s.Get(), "");
    s.Set("x");
    s.Set(nullptr);
    EXPECT_STREQ(s.Get(), "");
}

TEST(ValueRecords, ArithmeticEdges)
{
    using common::CPoint;
    // One zero in the divisor leaves the whole point undivided: y stays -9 rather than becoming 3.
    EXPECT_EQ(CPoint(7, -9) / CPoint(0, -3), CPoint(7, -9));
    // Division drops the fraction towards zero, -7 / 2 giving -3. Half of -5 is likewise -2, where
    // an arithmetic shift would give -3.
    EXPECT_EQ(CPoint(-7, 9) / CPoint(2, 2), CPoint(-3, 4));
    EXPECT_EQ(CPoint(-1, 2).ClampToNonNegative(), CPoint(0, 2));
    EXPECT_EQ(common::CSize(-5, 7).Half(), common::CSize(-2, 3));

    // Position, then size. The right and bottom edges lie outside: x runs from 10 to 14 and y from
    // 20 to 24.
    common::CRect r(10, 20, 5, 5);
    EXPECT_TRUE(r.Contains(10, 20));
    EXPECT_TRUE(r.Contains(14, 24));
    EXPECT_FALSE(r.Contains(15, 24));
    EXPECT_FALSE(r.Contains(14, 25));

    SColor c;
    // Each channel is clamped to 0..255 instead of wrapping, so 256 becomes 255 and not 0.
    c.Set(-5, 300, 128, 256);
    EXPECT_EQ(c, (SColor{0, 255, 128, 255}));
    // Colours compare member by member in order: a greater first member outweighs all later ones,
    // and the last decides only when the others are equal.
    EXPECT_TRUE((SColor{1, 0, 0, 0}) > (SColor{0, 255, 255, 255}));
    EXPECT_TRUE((SColor{1, 2, 3, 4}) < (SColor{1, 2, 3, 5}));
}

TEST(Guid, ComparesEveryByte)
{
    const GUID a{0x9FAE069B, 0x74A3, 0x4931, {0x8C, 0xB1, 0x5B, 0x61, 0xD6, 0x2F, 0xE8, 0x9A}};
    GUID b = a;
    EXPECT_TRUE(IsSameGUID(a, b));
    // Changes a single bit of the last byte, 0x9A to 0x9B, which a comparison stopping short of
    // the full 16 bytes would miss.
    b.Data4[7] ^= 1;
    EXPECT_FALSE(IsSameGUID(a, b));
}

} // namespace
