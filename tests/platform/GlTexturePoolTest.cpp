// Textures let go of and kept for the next of their shape: which are kept,
// for how long, and that one taken again on the GL device shows only what
// it is made with.

#include "platform/GlTexturePool.h"
#include "platform/GpuDevice.h"
#include "tests/graphics/EngineFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using platform::CGlTexturePool;
using platform::SGpuTextureDesc;

SGpuTextureDesc Shape(int width, int height, int levels = 1)
{
    SGpuTextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.levels = levels;
    return desc;
}

// Only a texture of the same size, levels and format takes a kept one, the
// one kept last first; render targets, multisampled textures and other
// formats are never kept.
TEST(GlTexturePool, AKeptTextureGoesOnlyToOneOfItsShape)
{
    CGlTexturePool pool;
    std::vector<std::uint32_t> deleted;
    pool.Keep(Shape(64, 32, 3), 1, deleted);
    pool.Keep(Shape(64, 32, 3), 2, deleted);
    pool.Keep(Shape(64, 32, 1), 3, deleted);
    EXPECT_TRUE(deleted.empty());
    EXPECT_EQ(pool.GetBytes(), 2 * CGlTexturePool::BytesOf(Shape(64, 32, 3)) + 64 * 32 * 4);
    EXPECT_EQ(CGlTexturePool::BytesOf(Shape(64, 32, 3)), std::size_t(64 * 32 + 32 * 16 + 16 * 8) * 4);
    for (const SGpuTextureDesc& other : {Shape(32, 64, 3), Shape(64, 32, 2), Shape(64, 33, 3)})
        EXPECT_EQ(pool.Take(other), 0u);
    EXPECT_EQ(pool.Take(Shape(64, 32, 3)), 2u);
    EXPECT_EQ(pool.Take(Shape(64, 32, 3)), 1u);
    EXPECT_EQ(pool.Take(Shape(64, 32, 3)), 0u);
    EXPECT_EQ(pool.Take(Shape(64, 32, 1)), 3u);
    EXPECT_EQ(pool.GetBytes(), 0u);

    SGpuTextureDesc target = Shape(64, 32);
    target.renderTarget = true;
    SGpuTextureDesc multisampled = Shape(64, 32);
    multisampled.samples = 4;
    SGpuTextureDesc depth = Shape(64, 32);
    depth.format = platform::EGpuFormat::Depth24Stencil8;
    for (const SGpuTextureDesc& desc : {target, multisampled, depth, Shape(4097, 4096)})
        EXPECT_FALSE(CGlTexturePool::IsKept(desc));
    EXPECT_TRUE(CGlTexturePool::IsKept(Shape(2048, 4096)));
}

// The pool holds at most its bytes, the oldest going first, and deletes
// what was not taken within its frames; emptied, it gives back every name.
TEST(GlTexturePool, ItKeepsItsBoundOfBytesAndFrames)
{
    CGlTexturePool pool;
    std::vector<std::uint32_t> deleted;
    const SGpuTextureDesc quarter = Shape(2048, 1024); // 8 MiB
    for (std::uint32_t name = 1; name <= 5; ++name)
        pool.Keep(quarter, name, deleted);
    EXPECT_EQ(deleted, std::vector<std::uint32_t>{1});
    EXPECT_EQ(pool.GetBytes(), CGlTexturePool::kMaxBytes);
    deleted.clear();
    pool.Keep(Shape(2048, 4096), 6, deleted);
    EXPECT_EQ(deleted, (std::vector<std::uint32_t>{2, 3, 4, 5}));
    deleted.clear();
    pool.Empty(deleted);
    EXPECT_EQ(deleted, std::vector<std::uint32_t>{6});
    EXPECT_EQ(pool.GetBytes(), 0u);
    deleted.clear();

    pool.Keep(Shape(16, 16), 7, deleted);
    for (int present = 1; present < CGlTexturePool::kMaxFrames; ++present)
        pool.AfterPresent(deleted);
    pool.Keep(Shape(8, 8), 8, deleted);
    EXPECT_TRUE(deleted.empty());
    pool.AfterPresent(deleted);
    EXPECT_EQ(deleted, std::vector<std::uint32_t>{7});
    EXPECT_EQ(pool.GetCount(), 1u);
    // Taken and kept again, a texture starts its frames anew.
    EXPECT_EQ(pool.Take(Shape(8, 8)), 8u);
    for (int present = 1; present < CGlTexturePool::kMaxFrames; ++present)
        pool.AfterPresent(deleted);
    pool.Keep(Shape(8, 8), 8, deleted);
    pool.AfterPresent(deleted);
    EXPECT_EQ(deleted, std::vector<std::uint32_t>{7});
}

// Rows of a level, 4 bytes a texel, each texel its own.
std::vector<std::uint8_t> Texels(int width, int height, int seed)
{
    std::vector<std::uint8_t> texels(std::size_t(width) * height * 4);
    for (std::size_t i = 0; i < texels.size(); ++i)
        texels[i] = std::uint8_t(i * 7 + std::size_t(seed) * 31);
    return texels;
}

// On the GL device, a texture made of the shape of one let go of shows
// its own texels and nothing of the other's, frame after frame.
TEST(GlTexturePool, ATextureMadeAgainOfItsShapeShowsOnlyItsOwnTexels)
{
    const graphtest::CTestWindow window(16, 16);
    ASSERT_NE(window.Get(), nullptr);
    const std::unique_ptr<platform::IGpuDevice> gpu = platform::CreateGlDevice();
    if (!gpu->CreateDevice(window.Get(), 16, 16, 1, false))
        GTEST_SKIP() << "no OpenGL 4.5 context can be made on this machine";
    const SGpuTextureDesc shape = Shape(24, 12, 3);
    for (int seed = 0; seed < 4; ++seed) {
        std::vector<std::vector<std::uint8_t>> levels;
        std::vector<platform::SGpuLevelData> data;
        for (int level = 0; level < shape.levels; ++level) {
            levels.push_back(Texels(shape.width >> level, shape.height >> level, seed + level));
            data.push_back({levels.back().data(), (shape.width >> level) * 4});
        }
        const platform::GpuId texture = gpu->CreateTexture(shape, data.data());
        ASSERT_NE(texture, 0u) << "seed " << seed;
        std::vector<std::uint8_t> read(levels[0].size());
        ASSERT_TRUE(gpu->ReadTexture(texture, read.data(), shape.width * 4));
        EXPECT_EQ(read, levels[0]) << "seed " << seed;
        gpu->SetTexture(0, texture);
        gpu->Destroy(texture);
        EXPECT_TRUE(gpu->Present(0));
    }
    gpu->ReleaseDevice();
}

} // namespace
