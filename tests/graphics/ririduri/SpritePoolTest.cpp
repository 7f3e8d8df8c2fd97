// The pool sprites live in: slots side by side on cache lines, freed slots
// used again.

#include "graphics/ririduri/Sprite.h"
#include "graphics/ririduri/SpritePool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>

namespace {

std::uintptr_t Address(const void* slot)
{
    return reinterpret_cast<std::uintptr_t>(slot);
}

TEST(SpritePool, SlotsLieSideBySideOnCacheLinesAndFreedOnesComeBackFirst)
{
    ririduri::CSpritePool pool(384, 4);
    void* slots[5];
    for (void*& slot : slots) {
        slot = pool.Take(384);
        EXPECT_EQ(Address(slot) % 64, 0u);
    }
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(Address(slots[i]) - Address(slots[i - 1]), 384u) << i;
    // The fifth opened a second block.
    pool.Give(slots[1]);
    pool.Give(slots[2]);
    EXPECT_EQ(pool.Take(200), slots[2]);
    EXPECT_EQ(pool.Take(384), slots[1]);
    EXPECT_THROW(pool.Take(385), std::bad_alloc);
    for (void* slot : slots)
        pool.Give(slot);
}

TEST(SpritePool, SpritesStartOnACacheLine)
{
    ririduri::CSprite* sprites[3] = {new ririduri::CSprite(), new ririduri::CSprite(), new ririduri::CSprite()};
    for (ririduri::CSprite* sprite : sprites) {
        EXPECT_EQ(Address(sprite) % 64, 0u);
        sprite->Release();
    }
}

} // namespace
