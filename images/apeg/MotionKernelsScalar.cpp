/*
 * Builds the table of plain integer motion kernels, one instantiation for each block size and
 * half-pel case. A kernel walks the block row by row, computes each predicted sample with
 * Predict(), adds the residual found through ResidualOffset() and narrows the sum to 16 bits.
 */
#include "images/apeg/MotionKernelTable.h"

namespace apeg {

namespace {

using Sample = std::int16_t;

// One prediction sample of a half-pel case; divisions truncate toward zero,
// as the samples may be negative.
template <int HX, int HY>
inline int Predict(const Sample* r, int stride)
{
    // For samples -4 and 0 the two-sample average is -3 / 2 = -1, where a right shift would give
    // -2. A horizontal half reads one column past the block and a vertical half one row past it,
    // so the source must hold them.
    if constexpr (HX == 0 && HY == 0)
        return r[0];
    else if constexpr (HY == 0)
        return (r[0] + r[1] + 1) / 2;
    else if constexpr (HX == 0)
        return (r[0] + r[stride] + 1) / 2;
    else
        return (r[0] + r[1] + r[stride] + r[stride + 1] + 2) / 4;
}

template <int N, int HX, int HY>
struct SSingle {
    static void Write(Sample* dst, int dstStride, const Sample* residual, SSource ref)
    {
        for (int j = 0; j < N; ++j, dst += dstStride, ref.samples += ref.stride)
            for (int i = 0; i < N; ++i)
                dst[i] = static_cast<Sample>(residual[ResidualOffset<N>(i, j)] +
                                             Predict<HX, HY>(ref.samples + i, ref.stride));
    }
};

template <int N, int FX, int FY, int BX, int BY>
struct SBidirectional {
    static void Write(Sample* dst, int dstStride, const Sample* residual, SSource forward, SSource backward)
    {
        for (int j = 0; j < N; ++j) {
            for (int i = 0; i < N; ++i) {
                const int pf = Predict<FX, FY>(forward.samples + i, forward.stride);
                const int pb = Predict<BX, BY>(backward.samples + i, backward.stride);
                // Each direction has already been rounded, and this average rounds once more:
                // predictions 5 and 8 give 14 / 2 = 7.
                dst[i] = static_cast<Sample>(residual[ResidualOffset<N>(i, j)] + (pf + pb + 1) / 2);
            }
            dst += dstStride;
            forward.samples += forward.stride;
            backward.samples += backward.stride;
        }
    }
};

constexpr SMotionKernels kScalar = CMotionKernelTable<SSingle, SBidirectional>::Make();

} // namespace

const SMotionKernels& ScalarMotionKernels() { return kScalar; }

} // namespace apeg
