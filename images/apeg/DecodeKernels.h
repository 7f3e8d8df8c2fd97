#pragma once

#include "images/apeg/BlockTransform.h"
#include "images/apeg/MotionKernels.h"

namespace apeg {

// The inner loops a picture decoder runs: the inverse transform and the
// motion-compensation kernels. Both sets give the same samples; the scalar
// one is there to prove it.
struct SDecodeKernels {
    TransformFunction inverseTransform;
    const SMotionKernels* motion;
};

inline const SDecodeKernels& ScalarDecodeKernels()
{
    static const SDecodeKernels kernels{InverseTransformScalar, &ScalarMotionKernels()};
    return kernels;
}

inline const SDecodeKernels& VectorDecodeKernels()
{
    static const SDecodeKernels kernels{FastestInverseTransform(), &FastestMotionKernels()};
    return kernels;
}

} // namespace apeg
