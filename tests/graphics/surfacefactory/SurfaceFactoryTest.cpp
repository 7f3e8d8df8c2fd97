/*
 * Checks how picture surfaces are made, laid out and given back, both through the global factory
 * and through factories made directly. Surfaces and factories are counted by reference: whoever
 * gets one calls Release, and a result of 0 means that was the last reference. The layout tests
 * fix the row length, the alignment and the spare bytes that pixel code can count on. The others
 * fix which sizes and depths are refused with a null pointer. The last test needs the global
 * factory to be absent when it starts, so a test that creates it must also destroy it.
 */
#include "graphics/surfacefactory/Surface.h"
#include "graphics/surfacefactory/SurfaceFactory.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

namespace {

// Destroys the global factory even when an ASSERT leaves the test early; one left behind would
// fail GlobalIsReplacedAndGone, which expects none at its start.
struct SFactory {
    SFactory() { CreateSurfaceFactory(); }
    ~SFactory() { DestroySurfaceFactory(); }
};

TEST(SurfaceFactory, PitchIsWholeRowsOfSixteenBytes)
{
    SFactory global;
    ISurfaceFactory* factory = GetSurfaceFactory();
    ASSERT_NE(factory, nullptr);
    const struct {
        int width;
        // A pixel takes 4 bytes and the row is rounded up to a multiple of 16: 5 pixels are 20
        // bytes, so 32, while 640 pixels are 2560 bytes and need no rounding.
        int pitch;
    } cases[] = {{1, 16}, {2, 16}, {3, 16}, {4, 16}, {5, 32}, {640, 2560}};
    for (const auto& c : cases) {
        ISurface* surface = factory->Create(c.width, 3, 32);
        ASSERT_NE(surface, nullptr) << c.width;
        EXPECT_EQ(surface->GetPitch(), c.pitch) << c.width;
        EXPECT_EQ(surface->GetWidth(), c.width);
        EXPECT_EQ(surface->GetHeight(), 3);
        EXPECT_EQ(surface->GetBitsPerPixel(), 32);
        // Alpha has no plane of its own in such a surface, hence no pitch and no address.
        EXPECT_EQ(surface->GetAlphaPitch(), 0);
        EXPECT_EQ(surface->GetAlphaAddress(0, 0), nullptr);
        // One pixel to the right is 4 bytes and two rows down are two pitches: 4 + 2 * 32 = 68 for
        // the width of 5.
        EXPECT_EQ(surface->GetPixelAddress(1, 2), surface->GetPixelAddress(0, 0) + 4 + 2 * c.pitch);
        EXPECT_EQ(surface->Release(), 0);
    }
    factory->Release();
}

TEST(SurfaceFactory, KindsAndRefusedSizes)
{
    surfacefactory::CSurfaceFactory* factory = new surfacefactory::CSurfaceFactory;
    // In the last case a row is 16384 * 4 = 65536 bytes, and 32768 such rows make 2^31 bytes, one
    // more than an int can hold.
    const struct {
        ISurface* surface;
        bool made;
        bool color;
        bool alpha;
    } cases[] = {
        {factory->Create(2, 2, 32), true, true, true},
        {factory->CreateColorOnly(2, 2, 32), true, true, false},
        {factory->CreateAlphaOnly(1, 1), true, false, true},
        {factory->Create(10, 10, 24), false, false, false},
        {factory->CreateColorOnly(10, 10, 8), false, false, false},
        {factory->Create(0, 10, 32), false, false, false},
        {factory->Create(10, -1, 32), false, false, false},
        {factory->CreateAlphaOnly(1, 0), false, false, false},
        // The row length overflows an int; the whole block passes 2 GiB.
        {factory->Create(INT_MAX, 1, 32), false, false, false},
        {factory->Create(1 << 14, 1 << 15, 32), false, false, false},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(c.surface != nullptr, c.made);
        if (!c.surface)
            continue;
        EXPECT_EQ(c.surface->HasColor(), c.color);
        EXPECT_EQ(c.surface->HasAlpha(), c.alpha);
        // The accepted widths of 1 and 2 pixels need 4 and 8 bytes, both rounded up to 16,
        // whatever the kind.
        EXPECT_EQ(c.surface->GetPitch(), 16);
        EXPECT_EQ(c.surface->Release(), 0);
    }
    factory->Release();
}

// Every picture is made here: whatever road asks, none is larger than one
// picture's budget, a side or in all, and each kind keeps to it.
TEST(SurfaceFactory, NoPictureBeyondOnePicturesBudgetIsMade)
{
    surfacefactory::CSurfaceFactory* factory = new surfacefactory::CSurfaceFactory;
    // 16384 is the longest side taken. 8192 x 8193 and 16384 x 4097 keep to that on both sides and
    // are refused for their total, each just above 8192 x 8192 pixels.
    const struct {
        int width, height;
        bool made;
    } rows[] = {{16384, 1, true},   {1, 16384, true},   {16385, 1, false},  {1, 16385, false},
                {65536, 1, false},  {8192, 8193, false}, {16384, 4097, false}, {16384, 16384, false}};
    for (const auto& row : rows) {
        // The list is built before the loop starts, so all three kinds are made first and each one
        // that exists must be released in the body.
        for (ISurface* surface : {factory->Create(row.width, row.height, 32),
                                  factory->CreateColorOnly(row.width, row.height, 32),
                                  factory->CreateAlphaOnly(row.width, row.height)}) {
            EXPECT_EQ(surface != nullptr, row.made) << row.width << " x " << row.height;
            if (surface) {
                EXPECT_EQ(surface->GetWidth(), row.width);
                EXPECT_EQ(surface->GetHeight(), row.height);
                surface->Release();
            }
        }
    }
    factory->Release();
}

TEST(Surface, BaseIsAlignedZeroedAndLeavesSpareBytes)
{
    // Several sizes, so that the allocator hands out differently placed
    // blocks.
    for (int width : {1, 3, 7, 33}) {
        for (int height : {1, 2, 9}) {
            surfacefactory::CSurface* surface = surfacefactory::CreateSurface(width, height, true, true);
            ASSERT_NE(surface, nullptr);
            std::uint8_t* base = surface->GetPixelAddress(0, 0);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(base) % 8, 0u);
            // The bytes in use are those skipped to align the base plus all rows. For 33 x 9 the
            // rows take 144 * 9 = 1296 bytes, as 132 is rounded up to 144.
            const std::size_t used = static_cast<std::size_t>(base - surface->GetBuffer()) +
                                     static_cast<std::size_t>(surface->GetPitch()) * height;
            EXPECT_GE(surface->GetBufferSize() - used, 33u);
            // Runs over the whole buffer, so the skipped, padding and spare bytes must be zero
            // too.
            for (std::size_t i = 0; i < surface->GetBufferSize(); ++i)
                ASSERT_EQ(surface->GetBuffer()[i], 0) << i;
            surface->Release();
        }
    }
}

TEST(Surface, CreateLikeTakesSizeAndKindAndCreateAgainReplaces)
{
    surfacefactory::CSurface* alphaOnly = surfacefactory::CreateSurface(5, 3, false, true);
    surfacefactory::CSurface* copy = surfacefactory::CreateSurface(1, 1, true, true);
    ASSERT_TRUE(copy->CreateLike(alphaOnly));
    EXPECT_EQ(copy->GetWidth(), 5);
    EXPECT_EQ(copy->GetHeight(), 3);
    // An alpha-only surface also takes 4 bytes a pixel: 5 * 4 = 20, rounded up to 32.
    EXPECT_EQ(copy->GetPitch(), 32);
    EXPECT_FALSE(copy->HasColor());
    EXPECT_TRUE(copy->HasAlpha());

    // A refused Create doesn't keep the former picture: the surface is left empty, which makes it
    // the source without colour and alpha needed below.
    EXPECT_FALSE(copy->Create(0, 1, true, true));
    EXPECT_EQ(copy->GetWidth(), 0);
    EXPECT_FALSE(copy->HasAlpha());
    // A surface with neither colour nor alpha cannot be copied.
    EXPECT_FALSE(alphaOnly->CreateLike(copy));
    copy->Release();
    alphaOnly->Release();
}

TEST(SurfaceFactory, GlobalIsReplacedAndGone)
{
    EXPECT_EQ(GetSurfaceFactory(), nullptr);
    CreateSurfaceFactory();
    // GetSurfaceFactory hands out a reference of its own, to be given back by Release even after
    // the global has been replaced or destroyed.
    ISurfaceFactory* first = GetSurfaceFactory();
    CreateSurfaceFactory();
    ISurfaceFactory* second = GetSurfaceFactory();
    EXPECT_NE(first, second);
    // The holder's reference keeps the old factory alive.
    ISurface* surface = first->Create(1, 1, 32);
    ASSERT_NE(surface, nullptr);
    surface->Release();
    // The global gave up its reference when it was replaced, so this was the last one.
    EXPECT_EQ(first->Release(), 0);
    DestroySurfaceFactory();
    EXPECT_EQ(GetSurfaceFactory(), nullptr);
    EXPECT_EQ(second->Release(), 0);
}

} // namespace
