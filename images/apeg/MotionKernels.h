#pragma once

#include <array>
#include <cstdint>

namespace apeg {

// Where one block's reference samples are read: straight from the plane, or
// from a copy with the nearest edge sample wherever the block (with its
// extra column and row for half pixels) reaches outside the plane.
struct SSource {
    const std::int16_t* samples;
    int stride;
};

// The residual of an N x N block: one 8 x 8 block of samples, row after
// row, or for N = 16 four of them, top left, top right, bottom left and
// bottom right. The offset of sample (i, j):
template <int N>
constexpr int ResidualOffset(int i, int j)
{
    if constexpr (N == 8)
        return 8 * j + i;
    else
        return 128 * (j >> 3) + 64 * (i >> 3) + 8 * (j & 7) + (i & 7);
}

// Writes the residual plus the prediction of an N x N block to dst.
using SingleKernel = void (*)(std::int16_t* dst, int dstStride, const std::int16_t* residual, SSource reference);
using BidirectionalKernel = void (*)(std::int16_t* dst, int dstStride, const std::int16_t* residual, SSource forward,
                                     SSource backward);

// One kernel per plane size, direction and half-pel case. Case numbers:
// single direction hy << 1 | hx; both directions forward hy, forward hx,
// backward hy, backward hx from the highest bit down.
struct SMotionKernels {
    std::array<SingleKernel, 4> lumaSingle;
    std::array<SingleKernel, 4> chromaSingle;
    std::array<BidirectionalKernel, 16> lumaBidirectional;
    std::array<BidirectionalKernel, 16> chromaBidirectional;
};

// A sample at a time, in plain int arithmetic.
const SMotionKernels& ScalarMotionKernels();
// Eight samples at once in 16-bit lanes, with the scalar kernels' results
// for every sample value.
const SMotionKernels& VectorMotionKernels();
// The same built for AVX2, a whole luma row at once, where the processor
// has it; null elsewhere.
const SMotionKernels* Avx2MotionKernels();
// The AVX2 kernels where there are some, else the vector ones.
const SMotionKernels& FastestMotionKernels();

} // namespace apeg
