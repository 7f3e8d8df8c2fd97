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

// Adds the prediction of an N x N block to the residual at dst.
using SingleKernel = void (*)(std::int16_t* dst, int dstStride, SSource reference);
using BidirectionalKernel = void (*)(std::int16_t* dst, int dstStride, SSource forward, SSource backward);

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
// Whole rows at once in 16-bit lanes, with the scalar kernels' results for
// every sample value.
const SMotionKernels& VectorMotionKernels();

} // namespace apeg
