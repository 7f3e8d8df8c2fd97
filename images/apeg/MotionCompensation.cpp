#include "images/apeg/MotionCompensation.h"

#include <algorithm>
#include <cstring>

namespace apeg {

namespace {

using Sample = std::int16_t;

template <int N>
struct SScratch {
    Sample samples[(N + 1) * (N + 1)];
};

// One vector component's integer offset and half-pel flag in a plane.
struct SOffset {
    int x, y, hx, hy;
};
SOffset LumaOffset(int vx, int vy) { return {vx >> 1, vy >> 1, vx & 1, vy & 1}; }
SOffset ChromaOffset(int vx, int vy)
{
    const int cx = vx / 2, cy = vy / 2;
    return {cx >> 1, cy >> 1, cx & 1, cy & 1};
}

// The block's N + 1 columns and rows with the nearest sample of the plane
// wherever they lie outside it.
template <int N>
[[gnu::noinline]] SSource FetchAtEdge(const Sample* plane, int width, int height, int x, int y, SScratch<N>& scratch)
{
    // Columns [begin, end) lie inside the plane.
    const int begin = std::clamp(-x, 0, N + 1), end = std::clamp(width - x, begin, N + 1);
    for (int j = 0; j <= N; ++j) {
        const Sample* row = plane + static_cast<std::ptrdiff_t>(std::clamp(y + j, 0, height - 1)) * width;
        Sample* to = scratch.samples + j * (N + 1);
        std::fill(to, to + begin, row[0]);
        if (begin < end)
            std::copy(row + x + begin, row + x + end, to + begin);
        std::fill(to + end, to + N + 1, row[width - 1]);
    }
    return {scratch.samples, N + 1};
}

// How far ahead of a block its rows are prefetched, in samples.
constexpr int kPrefetchAhead = 32;

// The block at (x, y) moved by offset: N columns and rows, and one more
// each way the offset has a half pixel.
template <int N>
inline SSource Fetch(const Sample* plane, int width, int height, int x, int y, const SOffset& offset,
                     SScratch<N>& scratch)
{
    x += offset.x;
    y += offset.y;
    if (x >= 0 && y >= 0 && x + N + offset.hx <= width && y + N + offset.hy <= height) [[likely]] {
        const Sample* at = plane + static_cast<std::ptrdiff_t>(y) * width + x;
        // The macroblocks to the right of this one, with much the same
        // vectors, read the rows further on: they are fetched into the cache
        // while the kernels work. Chroma rows, half as wide, mostly lie in
        // lines an earlier block brought in.
        if constexpr (N == 16) {
            if (x + N + kPrefetchAhead <= width)
                for (int j = 0; j <= N; ++j)
                    __builtin_prefetch(at + static_cast<std::ptrdiff_t>(j) * width + kPrefetchAhead);
        }
        return {at, width};
    }
    return FetchAtEdge(plane, width, height, x, y, scratch);
}

// The residual the frame holds at the macroblock, in blocks.
void TakeResidual(SApegFrame& frame, int x, int y, MacroBlockResidual& residual)
{
    for (int block = 0; block < 6; ++block) {
        const SFrameBlock place = frame.BlockOf(x, y, block);
        for (int row = 0; row < 8; ++row)
            std::memcpy(residual[block] + 8 * row, place.samples + static_cast<std::ptrdiff_t>(row) * place.stride,
                        8 * sizeof(Sample));
    }
}

} // namespace

void PredictSingle(SApegFrame& frame, const MacroBlockResidual& residual, const SApegFrame& reference, int x, int y,
                   int vx, int vy, const SMotionKernels& kernels)
{
    const int w = static_cast<int>(frame.paddedWidth), h = static_cast<int>(frame.paddedHeight);
    const SOffset luma = LumaOffset(vx, vy);
    SScratch<16> lumaScratch;
    kernels.lumaSingle[luma.hy << 1 | luma.hx](frame.y.data() + static_cast<std::ptrdiff_t>(y) * w + x, w, residual[0],
                                               Fetch(reference.y.data(), w, h, x, y, luma, lumaScratch));
    const SOffset chroma = ChromaOffset(vx, vy);
    const int cw = w / 2, ch = h / 2, cx = x / 2, cy = y / 2;
    const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(cy) * cw + cx;
    const SingleKernel kernel = kernels.chromaSingle[chroma.hy << 1 | chroma.hx];
    SScratch<8> scratch;
    kernel(frame.cb.data() + at, cw, residual[4],
           Fetch(reference.cb.data(), cw, ch, cx, cy, chroma, scratch));
    kernel(frame.cr.data() + at, cw, residual[5],
           Fetch(reference.cr.data(), cw, ch, cx, cy, chroma, scratch));
}

void PredictBidirectional(SApegFrame& frame, const MacroBlockResidual& residual, int x, int y,
                          const SApegFrame& forward, int fvx, int fvy, const SApegFrame& backward, int bvx, int bvy,
                          const SMotionKernels& kernels)
{
    const int w = static_cast<int>(frame.paddedWidth), h = static_cast<int>(frame.paddedHeight);
    const SOffset lf = LumaOffset(fvx, fvy), lb = LumaOffset(bvx, bvy);
    SScratch<16> lumaForward, lumaBackward;
    kernels.lumaBidirectional[lf.hy << 3 | lf.hx << 2 | lb.hy << 1 | lb.hx](
        frame.y.data() + static_cast<std::ptrdiff_t>(y) * w + x, w, residual[0],
        Fetch(forward.y.data(), w, h, x, y, lf, lumaForward),
        Fetch(backward.y.data(), w, h, x, y, lb, lumaBackward));
    const SOffset cf = ChromaOffset(fvx, fvy), cb = ChromaOffset(bvx, bvy);
    const int cw = w / 2, ch = h / 2, cx = x / 2, cy = y / 2;
    const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(cy) * cw + cx;
    const BidirectionalKernel kernel = kernels.chromaBidirectional[cf.hy << 3 | cf.hx << 2 | cb.hy << 1 | cb.hx];
    SScratch<8> scratchForward, scratchBackward;
    kernel(frame.cb.data() + at, cw, residual[4],
           Fetch(forward.cb.data(), cw, ch, cx, cy, cf, scratchForward),
           Fetch(backward.cb.data(), cw, ch, cx, cy, cb, scratchBackward));
    kernel(frame.cr.data() + at, cw, residual[5],
           Fetch(forward.cr.data(), cw, ch, cx, cy, cf, scratchForward),
           Fetch(backward.cr.data(), cw, ch, cx, cy, cb, scratchBackward));
}

void PredictSingle(SApegFrame& frame, const SApegFrame& reference, int x, int y, int vx, int vy,
                   const SMotionKernels& kernels)
{
    MacroBlockResidual residual;
    TakeResidual(frame, x, y, residual);
    PredictSingle(frame, residual, reference, x, y, vx, vy, kernels);
}

void PredictBidirectional(SApegFrame& frame, int x, int y, const SApegFrame& forward, int fvx, int fvy,
                          const SApegFrame& backward, int bvx, int bvy, const SMotionKernels& kernels)
{
    MacroBlockResidual residual;
    TakeResidual(frame, x, y, residual);
    PredictBidirectional(frame, residual, x, y, forward, fvx, fvy, backward, bvx, bvy, kernels);
}

void CopyMacroBlock(SApegFrame& frame, const SApegFrame& reference, int x, int y)
{
    const int w = static_cast<int>(frame.paddedWidth);
    for (int j = 0; j < 16; ++j) {
        const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(y + j) * w + x;
        std::memcpy(frame.y.data() + at, reference.y.data() + at, 16 * sizeof(Sample));
    }
    const int cw = w / 2;
    for (int j = 0; j < 8; ++j) {
        const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(y / 2 + j) * cw + x / 2;
        std::memcpy(frame.cb.data() + at, reference.cb.data() + at, 8 * sizeof(Sample));
        std::memcpy(frame.cr.data() + at, reference.cr.data() + at, 8 * sizeof(Sample));
    }
}

} // namespace apeg
