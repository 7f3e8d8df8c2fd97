// The pixel operations that run over whole screens, against pixman doing the
// nearest thing it offers on the same pixels: OVER for the alpha blend, SRC
// for the copy and the fill.

#include "graphics/graph/GraphImplement.h"
#include "graphics/surfacefactory/Surface.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <cstring>

namespace {

// Times blend, copy and fill over a full frame, each through CGraphImplement on project surfaces
// and through pixman on plain buffers. SScreens prepares both sides from one pattern before the
// timed loop starts, and its flag gives the surface and the pixman image the same choice of
// destination alpha. The destination is not reset between iterations, so a blend works on the
// result of the one before.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// A screen-sized source whose alpha changes from pixel to pixel, so that
// neither side meets whole runs of transparent or opaque pixels.
void FillPattern(ISurface* surface)
{
    for (int y = 0; y < kHeight; ++y) {
        // The address is asked for on each row, so the pattern does not depend on the pitch.
        std::uint8_t* p = surface->GetPixelAddress(0, y);
        for (int x = 0; x < kWidth; ++x, p += 4) {
            p[0] = static_cast<std::uint8_t>(x);
            p[1] = static_cast<std::uint8_t>(y);
            p[2] = static_cast<std::uint8_t>(x + y);
            // The cast keeps the low 8 bits: alpha is 1 at (0, 0) and wraps to 0 at (85, 0), where
            // the sum is 256. Steps of 3 along a row pass through all 256 values before repeating.
            p[3] = static_cast<std::uint8_t>(x * 3 + y * 5 + 1);
        }
    }
}

// Two surfaces of ours, and pixman images over copies of the same pixels.
struct SScreens {
    explicit SScreens(bool destinationAlpha)
        : src(surfacefactory::CreateSurface(kWidth, kHeight, true, true)),
          dst(surfacefactory::CreateSurface(kWidth, kHeight, true, destinationAlpha))
    {
        FillPattern(src);
        FillPattern(dst);
        // The source's pitch serves both copies, so the two surfaces must share one pitch and keep
        // their rows in one block that starts at row 0.
        const int pitch = src->GetPitch();
        srcCopy = new std::uint32_t[static_cast<std::size_t>(pitch / 4) * kHeight];
        dstCopy = new std::uint32_t[static_cast<std::size_t>(pitch / 4) * kHeight];
        std::memcpy(srcCopy, src->GetPixelAddress(0, 0), static_cast<std::size_t>(pitch) * kHeight);
        std::memcpy(dstCopy, dst->GetPixelAddress(0, 0), static_cast<std::size_t>(pitch) * kHeight);
        // pixman takes the stride in bytes, while the buffers are counted in 32-bit words. It uses
        // the caller's memory and does not take ownership of it.
        srcImage = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, srcCopy, pitch);
        // With x8r8g8b8 pixman ignores the fourth byte and treats the destination as opaque.
        dstImage = pixman_image_create_bits(destinationAlpha ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8, kWidth, kHeight,
                                            dstCopy, pitch);
    }
    ~SScreens()
    {
        // The images point into the copies, so they go before the buffers are deleted.
        pixman_image_unref(srcImage);
        pixman_image_unref(dstImage);
        delete[] srcCopy;
        delete[] dstCopy;
        src->Release();
        dst->Release();
    }

    ISurface* src;
    ISurface* dst;
    std::uint32_t* srcCopy;
    std::uint32_t* dstCopy;
    pixman_image_t* srcImage;
    pixman_image_t* dstImage;
};

void Report(benchmark::State& state)
{
    // One item is one pixel, 2,073,600 per iteration. The product starts from the 64-bit iteration
    // count, so it is not computed in int.
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

template <bool kDestinationAlpha>
void AlphaBlend_merel(benchmark::State& state)
{
    SScreens screens(kDestinationAlpha);
    graph::CGraphImplement graph;
    for (auto _ : state) {
        graph.AlphaBlend(screens.dst, 0, 0, screens.src, 0, 0, kWidth, kHeight);
        // Makes the compiler treat the written pixels as observed.
        benchmark::ClobberMemory();
    }
    Report(state);
}

template <bool kDestinationAlpha>
void AlphaBlend_reference(benchmark::State& state)
{
    SScreens screens(kDestinationAlpha);
    for (auto _ : state) {
        // The null image is the mask: none is applied. The six zeros are the origins in source,
        // mask and destination.
        pixman_image_composite32(PIXMAN_OP_OVER, screens.srcImage, nullptr, screens.dstImage, 0, 0, 0, 0, 0, 0,
                                 kWidth, kHeight);
        benchmark::ClobberMemory();
    }
    Report(state);
}

template <bool kDestinationAlpha>
void Copy_merel(benchmark::State& state)
{
    SScreens screens(kDestinationAlpha);
    graph::CGraphImplement graph;
    for (auto _ : state) {
        graph.Copy(screens.dst, 0, 0, screens.src, 0, 0, kWidth, kHeight);
        benchmark::ClobberMemory();
    }
    Report(state);
}

template <bool kDestinationAlpha>
void Copy_reference(benchmark::State& state)
{
    SScreens screens(kDestinationAlpha);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, screens.srcImage, nullptr, screens.dstImage, 0, 0, 0, 0, 0, 0,
                                 kWidth, kHeight);
        benchmark::ClobberMemory();
    }
    Report(state);
}

void FillColorAlpha_merel(benchmark::State& state)
{
    // Only the destination is used here; the source is built along with it, outside the timing.
    SScreens screens(true);
    graph::CGraphImplement graph;
    for (auto _ : state) {
        graph.FillColorAlpha(screens.dst, 0, 0, kWidth, kHeight, 10, 20, 30, 128);
        benchmark::ClobberMemory();
    }
    Report(state);
}

void FillColorAlpha_reference(benchmark::State& state)
{
    SScreens screens(true);
    // pixman channels have 16 bits, so each 8-bit value is multiplied by 257: 30 becomes 7710, or
    // 0x1E1E, and 128 becomes 0x8080. The fields run red, green, blue, alpha, so 10, 20, 30 of the
    // merel call appear here in reverse.
    const pixman_color_t color{0x1E1E, 0x1414, 0x0A0A, 0x8080};
    pixman_image_t* solid = pixman_image_create_solid_fill(&color);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, solid, nullptr, screens.dstImage, 0, 0, 0, 0, 0, 0, kWidth,
                                 kHeight);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(solid);
    Report(state);
}

} // namespace

BENCHMARK(AlphaBlend_merel<true>)->Name("AlphaBlendOntoAlpha/merel");
BENCHMARK(AlphaBlend_reference<true>)->Name("AlphaBlendOntoAlpha/reference");
BENCHMARK(AlphaBlend_merel<false>)->Name("AlphaBlendOntoColor/merel");
BENCHMARK(AlphaBlend_reference<false>)->Name("AlphaBlendOntoColor/reference");
BENCHMARK(Copy_merel<true>)->Name("CopyOntoAlpha/merel");
BENCHMARK(Copy_reference<true>)->Name("CopyOntoAlpha/reference");
BENCHMARK(Copy_merel<false>)->Name("CopyOntoColor/merel");
BENCHMARK(Copy_reference<false>)->Name("CopyOntoColor/reference");
BENCHMARK(FillColorAlpha_merel)->Name("FillColorAlpha/merel");
BENCHMARK(FillColorAlpha_reference)->Name("FillColorAlpha/reference");
