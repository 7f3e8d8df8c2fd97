#pragma once

#include "foundation/common/AddressSanitizer.h"
#include "foundation/common/CountedRef.h"
#include "graphics/surfacefactory/Surface.h"
#include "graphics/surfacefactory/SurfaceFactory.h"
#include "images/decodecg/DecodeCG.h"
#include "parts/flat/FlatData.h"
#include "tools/cg/CGWriters.h"
#include "tools/flat/FlatWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

#if defined(MEREL_ASAN)
// The sanitizer runtime's allocation hooks; GCC ships no header for them.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, std::size_t),
                                                          void (*onFree)(const volatile void*));
#endif

namespace flattest {

using flattool::Bytes;
using FlatRef = common::CCountedRef<partsengine::CFlatData>;

// The loaded Flat, or null when the load failed. The bytes are copied into
// a block of exactly their size, so that a read past the end shows under
// ASan. Needs the surface factory and the image decoder.
inline FlatRef LoadFlat(const Bytes& file)
{
    auto exact = std::make_unique<std::uint8_t[]>(file.size() ? file.size() : 1);
    std::copy(file.begin(), file.end(), exact.get());
    auto flat = FlatRef::Attach(new partsengine::CFlatData);
    if (!flat->Load(exact.get(), static_cast<int>(file.size())))
        return {};
    return flat;
}

// A PNG of the size, with an alpha plane or without one.
inline Bytes PngOf(int width, int height, bool alpha = false)
{
    ISurface* surface = surfacefactory::CreateSurface(width, height, true, true);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = surface->GetPixelAddress(x, y);
            p[0] = std::uint8_t(x * 9);
            p[1] = std::uint8_t(y * 5);
            p[2] = 100;
            p[3] = alpha ? std::uint8_t(x + y) : 255;
        }
    }
    Bytes file = cgtool::WritePNG(surface, alpha ? 6 : 2, 8);
    surface->Release();
    return file;
}

// The surface factory and the image decoder, as the components make them:
// a Flat's textures go through the program-wide decoder.
class CFlatTest : public ::testing::Test {
protected:
    CFlatTest()
    {
        CreateSurfaceFactory();
        CreateDecodeCG();
    }
    ~CFlatTest() override
    {
        DestroyDecodeCG();
        DestroySurfaceFactory();
    }

    static FlatRef Load(const Bytes& file) { return LoadFlat(file); }
    static Bytes Png(int width, int height, bool alpha = false) { return PngOf(width, height, alpha); }

    static flattool::SHeader Header(std::int32_t version, bool large = true)
    {
        flattool::SHeader header;
        header.version = version;
        header.large = large;
        return header;
    }
};

// The largest single allocation made while work runs, so that a test sees
// a size or count from a file being believed; 0 where the sanitizer's hooks
// are missing.
template <class Work>
std::size_t LargestAllocationDuring(Work work)
{
#if defined(MEREL_ASAN)
    static std::atomic<bool> watching{false};
    static std::atomic<std::size_t> largest{0};
    static const bool installed = [] {
        __sanitizer_install_malloc_and_free_hooks(
            [](const volatile void*, std::size_t size) {
                if (watching.load(std::memory_order_relaxed) && size > largest.load(std::memory_order_relaxed))
                    largest.store(size, std::memory_order_relaxed);
            },
            [](const volatile void*) {});
        return true;
    }();
    (void)installed;
    largest = 0;
    watching = true;
    work();
    watching = false;
    return largest;
#else
    work();
    return 0;
#endif
}

} // namespace flattest
