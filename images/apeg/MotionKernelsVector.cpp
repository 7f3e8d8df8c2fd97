#include "images/apeg/MotionKernelTable.h"

#include <cstring>

namespace apeg {

namespace {

using Sample = std::int16_t;
// Eight samples, and the same bits as unsigned lanes for sums that wrap.
typedef std::int16_t Lanes __attribute__((vector_size(16)));
typedef std::uint16_t WrapLanes __attribute__((vector_size(16)));
constexpr int kLanes = 8;

inline Lanes Load(const Sample* p)
{
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void Store(Sample* p, Lanes v) { std::memcpy(p, &v, sizeof v); }

// dst + prediction, wrapping to 16 bits as the scalar cast does.
inline void AddTo(Sample* dst, Lanes prediction)
{
    Store(dst, reinterpret_cast<Lanes>(reinterpret_cast<WrapLanes>(Load(dst)) +
                                       reinterpret_cast<WrapLanes>(prediction)));
}

// (a + b + 1) / 2 truncated toward zero, for any two samples, without
// leaving 16 bits: (a | b) - ((a ^ b) >> 1) is the quotient rounded down,
// which is one below the truncated one when the sum a + b + 1 is negative
// and odd (a ^ b even).
inline Lanes Average2(Lanes a, Lanes b)
{
    const Lanes t = a ^ b;
    const Lanes down = (a | b) - (t >> 1);
    return down + ((down < 0) & ~t & 1);
}

// (a + b + c + d + 2) / 4 truncated toward zero, for any four samples: the
// sum of the quarters rounded down (at least -32768) plus what their low two
// bits and the 2 carry (0 to 3) is the quotient rounded down; it is one
// below the truncated one when negative and not exact.
inline Lanes Average4(Lanes a, Lanes b, Lanes c, Lanes d)
{
    const Lanes quarters = (a >> 2) + (b >> 2) + (c >> 2) + (d >> 2);
    const Lanes low = (a & 3) + (b & 3) + (c & 3) + (d & 3) + 2;
    const Lanes down = quarters + (low >> 2);
    return down + ((down < 0) & ((low & 3) != 0) & 1);
}

template <int HX, int HY>
inline Lanes Predict(const Sample* r, int stride)
{
    if constexpr (HX == 0 && HY == 0)
        return Load(r);
    else if constexpr (HY == 0)
        return Average2(Load(r), Load(r + 1));
    else if constexpr (HX == 0)
        return Average2(Load(r), Load(r + stride));
    else
        return Average4(Load(r), Load(r + 1), Load(r + stride), Load(r + stride + 1));
}

template <int N, int HX, int HY>
struct SSingle {
    static void Add(Sample* dst, int dstStride, SSource ref)
    {
        for (int j = 0; j < N; ++j, dst += dstStride, ref.samples += ref.stride)
            for (int i = 0; i < N; i += kLanes)
                AddTo(dst + i, Predict<HX, HY>(ref.samples + i, ref.stride));
    }
};

template <int N, int FX, int FY, int BX, int BY>
struct SBidirectional {
    static void Add(Sample* dst, int dstStride, SSource forward, SSource backward)
    {
        for (int j = 0; j < N; ++j) {
            for (int i = 0; i < N; i += kLanes)
                AddTo(dst + i, Average2(Predict<FX, FY>(forward.samples + i, forward.stride),
                                        Predict<BX, BY>(backward.samples + i, backward.stride)));
            dst += dstStride;
            forward.samples += forward.stride;
            backward.samples += backward.stride;
        }
    }
};

constexpr SMotionKernels kVector = CMotionKernelTable<SSingle, SBidirectional>::Make();

} // namespace

const SMotionKernels& VectorMotionKernels() { return kVector; }

} // namespace apeg
