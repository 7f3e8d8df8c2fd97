/*
 * Publishes the test's page table so that library arguments and values can find pages without
 * being handed the table, and builds the array pages the library tests work on. SetUp remembers
 * the table published before and TearDown puts it back, so no pointer to this one stays behind.
 */
#pragma once

#include "tests/vm/tarnvm/PageFixture.h"
#include "vm/tarnvm/ArrayPage.h"

#include <bit>
#include <vector>

namespace hlltest {

// A page table published as the machine publishes its own, for native code
// that reaches pages through library values.
class HLLTest : public pagetest::PageTest {
protected:
    void SetUp() override
    {
        // The base class sets up first, before its table is published.
        PageTest::SetUp();
        m_previous = tarnvm::CPageTable::GetPublished();
        tarnvm::CPageTable::Publish(&Table());
    }
    void TearDown() override { tarnvm::CPageTable::Publish(m_previous); }

    // A one-dimensional array of the element type holding the words.
    std::int32_t MakeArray(std::int32_t elementType, const std::vector<std::int32_t>& words)
    {
        const std::int32_t page = Table().NewArrayPage(elementType, -1, 0);
        tarnvm::CArrayPage* array = Table().GetArrayPage(page);
        EXPECT_TRUE(array && array->Allocate(static_cast<int>(words.size()), true));
        // Words go in as they are, so floats must come through Bits.
        for (std::size_t i = 0; array && i < words.size(); ++i)
            array->SetVar(static_cast<int>(i), words[i]);
        return page;
    }
    std::int32_t MakeStringArray(const std::vector<const char*>& texts)
    {
        const std::int32_t page = MakeArray(tarnvm::typecode::String, {});
        tarnvm::CArrayPage* array = Table().GetArrayPage(page);
        EXPECT_TRUE(array->Alloc(static_cast<int>(texts.size())));
        for (std::size_t i = 0; i < texts.size(); ++i)
            EXPECT_TRUE(array->SetString(static_cast<int>(i), texts[i]));
        return page;
    }
    std::int32_t RefCount(std::int32_t page) { return Table().GetPage(page)->GetRefCount(); }

private:
    tarnvm::CPageTable* m_previous = nullptr;
};

inline std::int32_t Bits(float value)
{
    // Keeps the bit pattern, not the number: 2.5f gives 0x40200000.
    return std::bit_cast<std::int32_t>(value);
}

} // namespace hlltest
