#include "engine3d/core/ResourceCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <memory>
#include <thread>

namespace {

class CTestResource;
using CTestCache = sealengine::CResourceCache<CTestResource>;

// A cached resource that counts its destructions.
class CTestResource final : public sealengine::CResourceCacheObject<CTestResource> {
public:
    CTestResource(const std::string& key, CTestCache* owner, std::atomic<int>& destroyed)
        : CResourceCacheObject(key, owner), m_destroyed(destroyed)
    {
    }

private:
    ~CTestResource() override { ++m_destroyed; }

    std::atomic<int>& m_destroyed;
};

class ResourceCache : public ::testing::Test {
protected:
    CTestCache::Ref Get(const std::string& key)
    {
        return cache->GetOrCreate(key, [&] {
            ++made;
            return new CTestResource(key, cache.get(), destroyed);
        });
    }

    std::unique_ptr<CTestCache> cache = std::make_unique<CTestCache>();
    std::atomic<int> made{0};
    std::atomic<int> destroyed{0};
};

TEST_F(ResourceCache, AnObjectLeftAloneStaysUntilTheSweepUnlessTakenAgain)
{
    CTestCache::Ref first = Get("chara\\hero");
    CTestResource* object = first.Get();
    EXPECT_EQ(object->GetReferenceCount(), 2);
    first = CTestCache::Ref();
    // Taken again before the sweep: the same object, and the sweep keeps it.
    CTestCache::Ref again = Get("chara\\hero");
    EXPECT_EQ(again.Get(), object);
    cache->SweepUnused();
    EXPECT_EQ(cache->Find("chara\\hero").Get(), object);
    EXPECT_EQ(destroyed, 0);
    // Left alone again: the next sweep destroys it.
    again = CTestCache::Ref();
    cache->SweepUnused();
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(cache->Find("chara\\hero"));
    EXPECT_EQ(made, 1);
}

TEST_F(ResourceCache, APurgeDetachesHeldObjectsWhoseLaterReleaseTouchesNoCache)
{
    CTestCache::Ref held = Get("chara\\hero");
    cache->Purge();
    EXPECT_EQ(held->GetOwner(), nullptr);
    EXPECT_FALSE(cache->Find("chara\\hero"));
    CTestCache::Ref second = Get("chara\\hero");
    EXPECT_NE(second.Get(), held.Get());
    // The cache goes first; the detached object's release must not reach it.
    second = CTestCache::Ref();
    cache.reset();
    EXPECT_EQ(destroyed, 1);
    held = CTestCache::Ref();
    EXPECT_EQ(destroyed, 2);
}

TEST_F(ResourceCache, KeysAreCaseSensitiveAndNothingIsCachedWhenTheFactoryFails)
{
    EXPECT_NE(Get("Hero").Get(), Get("hero").Get());
    EXPECT_EQ(cache->GetCount(), 2u);
    EXPECT_FALSE(cache->GetOrCreate("missing", [] { return static_cast<CTestResource*>(nullptr); }));
    EXPECT_EQ(cache->GetCount(), 2u);
}

// Two threads ask for one new key at once, many times over: both may load,
// and both get the object inserted first; the other one dies.
TEST_F(ResourceCache, TwoThreadsLoadingOneKeyBothGetTheObjectInsertedFirst)
{
    constexpr int kRounds = 300;
    for (int round = 0; round < kRounds; ++round) {
        const std::string key = "model" + std::to_string(round);
        std::barrier start(2);
        CTestCache::Ref results[2];
        auto ask = [&](int i) {
            start.arrive_and_wait();
            results[i] = Get(key);
        };
        std::thread other(ask, 1);
        ask(0);
        other.join();
        ASSERT_TRUE(results[0]);
        EXPECT_EQ(results[0].Get(), results[1].Get());
        EXPECT_EQ(cache->Find(key).Get(), results[0].Get());
        // Held by the cache and the two results.
        EXPECT_EQ(results[0]->GetReferenceCount(), 3);
    }
    EXPECT_EQ(made - destroyed, kRounds);
    // Releases and sweeps on two threads at once leave nothing behind.
    std::thread sweeper([&] {
        for (int i = 0; i < 50; ++i)
            cache->SweepUnused();
    });
    for (int round = 0; round < kRounds; ++round)
        Get("model" + std::to_string(round));
    sweeper.join();
    cache->SweepUnused();
    EXPECT_EQ(cache->GetCount(), 0u);
    EXPECT_EQ(made, destroyed);
}

} // namespace
