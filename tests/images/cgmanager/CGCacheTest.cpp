#include "images/cgmanager/CGCache.h"
#include "images/decodecg/CGSurface.h"

#include <gtest/gtest.h>

#include <list>

namespace {

// A decoded image that only reports a size: the cache counts pitch x
// height bytes and never looks at pixels.
class CSizedImage final : public common::SuicideRefCounter<ICGSurface> {
public:
    CSizedImage(int pitch, int height) : m_pitch(pitch), m_height(height) {}
    std::uint8_t* GetPixelAddress(int, int) override { return nullptr; }
    std::uint8_t* GetAlphaAddress(int, int) override { return nullptr; }
    int GetWidth() override { return m_pitch / 4; }
    int GetHeight() override { return m_height; }
    int GetBitsPerPixel() override { return 32; }
    int GetPitch() override { return m_pitch; }
    int GetAlphaPitch() override { return 0; }
    bool HasColor() override { return true; }
    bool HasAlpha() override { return true; }
    int GetInfo(std::uint32_t) override { return 0; }
    int GetOffsetX() override { return 0; }
    int GetOffsetY() override { return 0; }

private:
    int m_pitch;
    int m_height;
};

// Inserts a new image of the cost under the name and drops the caller's
// references; the image stays alive only while the cache holds it.
ICGSurface* Put(cgmanager::CCGCache& cache, const std::string& name, int pitch, int height = 1)
{
    ICGSurface* image = new CSizedImage(pitch, height);
    ICGSurface* held = cache.Insert(name, image);
    image->Release();
    held->Release();
    return held;
}

using Names = std::list<std::string>;

TEST(CGCache, LookupsMoveToTheFrontAndInsertsOfKnownNamesKeepTheFirst)
{
    auto* cache = new cgmanager::CCGCache(1000);
    EXPECT_EQ(cache->Lookup("a"), nullptr);
    ICGSurface* a = Put(*cache, "a", 100);
    Put(*cache, "b", 100);
    Put(*cache, "c", 100);
    EXPECT_EQ(cache->GetNames(), (Names{"c", "b", "a"}));

    // A second image under a known name is not kept; the order stays.
    auto* other = new CSizedImage(100, 1);
    ICGSurface* held = cache->Insert("a", other);
    EXPECT_EQ(held, a);
    EXPECT_EQ(other->GetReferenceCount(), 1);
    held->Release();
    other->Release();
    EXPECT_EQ(cache->GetNames(), (Names{"c", "b", "a"}));

    ICGSurface* found = cache->Lookup("a");
    EXPECT_EQ(found, a);
    found->Release();
    EXPECT_EQ(cache->GetNames(), (Names{"a", "c", "b"}));
    // Case matters: "A" is another name.
    EXPECT_EQ(cache->Lookup("A"), nullptr);
    EXPECT_EQ(cache->GetTotal(), 300u);
    cache->Release();
}

TEST(CGCache, TheBudgetEvictsFromTheBackButNeverTheNewcomer)
{
    auto* cache = new cgmanager::CCGCache(300);
    Put(*cache, "a", 100);
    Put(*cache, "b", 100);
    Put(*cache, "c", 100);
    // Exactly at the budget: nothing goes.
    EXPECT_EQ(cache->GetNames(), (Names{"c", "b", "a"}));
    Put(*cache, "d", 100);
    EXPECT_EQ(cache->GetNames(), (Names{"d", "c", "b"}));

    // Alone above the budget, and kept; the next insert evicts it.
    Put(*cache, "huge", 1000);
    EXPECT_EQ(cache->GetNames(), (Names{"huge"}));
    Put(*cache, "e", 100);
    EXPECT_EQ(cache->GetNames(), (Names{"e"}));
    EXPECT_EQ(cache->GetTotal(), 100u);
    cache->Release();
}

TEST(CGCache, TotalsBeyondFourGigabytesStillEvict)
{
    // Two images of 2 GiB each: a 32-bit total would wrap to 0 and keep
    // both.
    auto* cache = new cgmanager::CCGCache(134217728);
    Put(*cache, "first", 1 << 30, 2);
    Put(*cache, "second", 1 << 30, 2);
    EXPECT_EQ(cache->GetNames(), (Names{"second"}));
    EXPECT_EQ(cache->GetTotal(), std::uint64_t(1) << 31);
    cache->Release();
}

} // namespace
