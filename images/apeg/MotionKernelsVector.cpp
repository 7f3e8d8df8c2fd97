#include "images/apeg/MotionKernelTable.h"

#include <cstring>
#include <type_traits>

// The AVX2 kernels keep sixteen samples in one vector. Every function that
// takes or returns one is inlined into a kernel built for AVX2, so no such
// vector ever crosses a call; the warning about their calling convention
// has nothing to apply to.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace apeg {

namespace {

using Sample = std::int16_t;

// W samples, and the same bits as unsigned lanes for sums that wrap.
template <int W>
struct SLanes {
    typedef std::int16_t Signed __attribute__((vector_size(2 * W)));
    typedef std::uint16_t Wrap __attribute__((vector_size(2 * W)));
};

template <int W>
using Lanes = typename SLanes<W>::Signed;

template <int W>
[[gnu::always_inline]] inline Lanes<W> Load(const Sample* p)
{
    Lanes<W> v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <int W>
[[gnu::always_inline]] inline void Store(Sample* p, const Lanes<W>& v)
{
    std::memcpy(p, &v, sizeof v);
}

// Samples Wk to Wk + W - 1 of a residual row that starts at row (its
// right half, for N = 16, one block further on).
template <int N, int W>
[[gnu::always_inline]] inline Lanes<W> LoadResidual(const Sample* row, int k)
{
    if constexpr (W == 8) {
        return Load<8>(row + ResidualOffset<N>(8 * k, 0));
    } else {
        static_assert(N == 16 && W == 16);
        const Lanes<8> left = Load<8>(row), right = Load<8>(row + ResidualOffset<16>(8, 0));
        return __builtin_shufflevector(left, right, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    }
}

// residual + prediction, wrapping to 16 bits as the scalar cast does.
template <int W>
[[gnu::always_inline]] inline void StoreSum(Sample* dst, const Lanes<W>& residual, const Lanes<W>& prediction)
{
    using Wrap = typename SLanes<W>::Wrap;
    Store<W>(dst, reinterpret_cast<Lanes<W>>(reinterpret_cast<Wrap>(residual) + reinterpret_cast<Wrap>(prediction)));
}

// (a + b + 1) / 2 truncated toward zero, for any two samples, without
// leaving 16 bits: (a | b) - ((a ^ b) >> 1) is the quotient rounded down,
// which is one below the truncated one when the sum a + b + 1 is negative
// and odd (a ^ b even).
template <int W>
[[gnu::always_inline]] inline Lanes<W> Average2(const Lanes<W>& a, const Lanes<W>& b)
{
    const Lanes<W> t = a ^ b;
    const Lanes<W> down = (a | b) - (t >> 1);
    return down + ((down < 0) & ~t & 1);
}

// Two horizontal neighbours' share of a four-sample average: their
// quarters rounded down and what their low two bits add.
template <int W>
struct SPairSums {
    Lanes<W> quarters, low;
};

template <int W>
[[gnu::always_inline]] inline SPairSums<W> Pair(const Sample* r)
{
    const Lanes<W> a = Load<W>(r), b = Load<W>(r + 1);
    return {(a >> 2) + (b >> 2), (a & 3) + (b & 3)};
}

// (a + b + c + d + 2) / 4 truncated toward zero, for any four samples, from
// the pairs above and below: the sum of the quarters (at least -32768) plus
// what the low bits and the 2 carry (0 to 3) is the quotient rounded down;
// it is one below the truncated one when negative and not exact.
template <int W>
[[gnu::always_inline]] inline Lanes<W> Average4(const SPairSums<W>& top, const SPairSums<W>& bottom)
{
    const Lanes<W> low = top.low + bottom.low + 2;
    const Lanes<W> down = top.quarters + bottom.quarters + (low >> 2);
    return down + ((down < 0) & ((low & 3) != 0) & 1);
}

// Reference samples below this bound, and not negative, let a block take
// plain unsigned sums: four of them plus two stay within 16 bits, and the
// quotients, never negative, are the truncated ones.
constexpr std::uint16_t kInRangeLimit = 1 << 14;

// The prediction of an N-wide block row by row, W samples at a time. A
// block with half pixels both ways keeps each row's pairs for the next.
// InRange: the averages take the unsigned sums, which are exact only while
// every sample read lies in [0, kInRangeLimit); SamplesInRange() tells
// afterwards.
template <int N, int W, int HX, int HY, bool InRange>
class CPredictedRows {
public:
    using Wrap = typename SLanes<W>::Wrap;

    [[gnu::always_inline]] explicit CPredictedRows(SSource source) : m_source(source)
    {
        if constexpr (HX && HY)
            for (int k = 0; k < N / W; ++k)
                m_top[k] = MakePair(source.samples + k * W);
    }

    // Samples Wk to Wk + W - 1 of the current row.
    [[gnu::always_inline]] Lanes<W> Chunk(int k)
    {
        const Sample* r = m_source.samples + k * W;
        if constexpr (HX && HY) {
            const Pairs bottom = MakePair(r + m_source.stride);
            Lanes<W> prediction;
            if constexpr (InRange)
                prediction = reinterpret_cast<Lanes<W>>((m_top[k] + bottom + 2) >> 2);
            else
                prediction = Average4<W>(m_top[k], bottom);
            m_top[k] = bottom;
            return prediction;
        } else if constexpr (HX) {
            return Average(Read(r), Read(r + 1));
        } else if constexpr (HY) {
            return Average(Read(r), Read(r + m_source.stride));
        } else {
            return Read(r);
        }
    }
    [[gnu::always_inline]] void NextRow() { m_source.samples += m_source.stride; }

    // Every sample read so far lay in [0, kInRangeLimit).
    [[gnu::always_inline]] bool SamplesInRange() const
    {
        const Wrap outside = m_seen & static_cast<std::uint16_t>(~(kInRangeLimit - 1));
        std::uint64_t words[W / 4];
        std::memcpy(words, &outside, sizeof words);
        std::uint64_t any = 0;
        for (const std::uint64_t word : words)
            any |= word;
        return any == 0;
    }

    // (a + b + 1) / 2 truncated toward zero.
    [[gnu::always_inline]] static Lanes<W> Average(const Lanes<W>& a, const Lanes<W>& b)
    {
        if constexpr (InRange)
            return reinterpret_cast<Lanes<W>>((reinterpret_cast<Wrap>(a) + reinterpret_cast<Wrap>(b) + 1) >> 1);
        else
            return Average2<W>(a, b);
    }

private:
    using Pairs = std::conditional_t<InRange, Wrap, SPairSums<W>>;

    [[gnu::always_inline]] Lanes<W> Read(const Sample* p)
    {
        const Lanes<W> v = Load<W>(p);
        if constexpr (InRange)
            m_seen |= reinterpret_cast<Wrap>(v);
        return v;
    }
    [[gnu::always_inline]] Pairs MakePair(const Sample* r)
    {
        if constexpr (InRange)
            return reinterpret_cast<Wrap>(Read(r)) + reinterpret_cast<Wrap>(Read(r + 1));
        else
            return Pair<W>(r);
    }

    SSource m_source;
    Pairs m_top[N / W];
    Wrap m_seen = {};
};

template <int N, int W, int HX, int HY, bool InRange>
[[gnu::always_inline]] inline bool WriteSingle(Sample* dst, int dstStride, const Sample* residual, SSource ref)
{
    CPredictedRows<N, W, HX, HY, InRange> rows(ref);
    for (int half = 0; half < N / 8; ++half)
        for (int j = 0; j < 8; ++j, dst += dstStride, rows.NextRow()) {
            const Sample* row = residual + ResidualOffset<N>(0, 8 * half + j);
            for (int k = 0; k < N / W; ++k)
                StoreSum<W>(dst + k * W, LoadResidual<N, W>(row, k), rows.Chunk(k));
        }
    return rows.SamplesInRange();
}

template <int N, int W, int FX, int FY, int BX, int BY, bool InRange>
[[gnu::always_inline]] inline bool WriteBidirectional(Sample* dst, int dstStride, const Sample* residual,
                                                      SSource forward, SSource backward)
{
    CPredictedRows<N, W, FX, FY, InRange> f(forward);
    CPredictedRows<N, W, BX, BY, InRange> b(backward);
    for (int half = 0; half < N / 8; ++half)
        for (int j = 0; j < 8; ++j, dst += dstStride, f.NextRow(), b.NextRow()) {
            const Sample* row = residual + ResidualOffset<N>(0, 8 * half + j);
            for (int k = 0; k < N / W; ++k)
                StoreSum<W>(dst + k * W, LoadResidual<N, W>(row, k), f.Average(f.Chunk(k), b.Chunk(k)));
        }
    return f.SamplesInRange() && b.SamplesInRange();
}

// Most blocks read samples in range and take the unsigned sums; the others
// are written again with the exact averages. A block copied whole has
// nothing to average.
template <int N, int W, int HX, int HY>
[[gnu::always_inline]] inline void WriteSingle(Sample* dst, int dstStride, const Sample* residual, SSource ref)
{
    if ((HX == 0 && HY == 0) || !WriteSingle<N, W, HX, HY, true>(dst, dstStride, residual, ref))
        WriteSingle<N, W, HX, HY, false>(dst, dstStride, residual, ref);
}

template <int N, int W, int FX, int FY, int BX, int BY>
[[gnu::always_inline]] inline void WriteBidirectional(Sample* dst, int dstStride, const Sample* residual,
                                                      SSource forward, SSource backward)
{
    if (!WriteBidirectional<N, W, FX, FY, BX, BY, true>(dst, dstStride, residual, forward, backward))
        WriteBidirectional<N, W, FX, FY, BX, BY, false>(dst, dstStride, residual, forward, backward);
}

// Eight samples at a time on every processor.
constexpr int kBaselineLanes = 8;

template <int N, int HX, int HY>
struct SSingle {
    static void Write(Sample* dst, int dstStride, const Sample* residual, SSource ref)
    {
        WriteSingle<N, kBaselineLanes, HX, HY>(dst, dstStride, residual, ref);
    }
};

template <int N, int FX, int FY, int BX, int BY>
struct SBidirectional {
    static void Write(Sample* dst, int dstStride, const Sample* residual, SSource forward, SSource backward)
    {
        WriteBidirectional<N, kBaselineLanes, FX, FY, BX, BY>(dst, dstStride, residual, forward, backward);
    }
};

constexpr SMotionKernels kVector = CMotionKernelTable<SSingle, SBidirectional>::Make();

#if defined(__x86_64__) || defined(__i386__)
// A whole row at once: sixteen samples fill one AVX2 vector.
template <int N, int HX, int HY>
struct SSingleAvx2 {
    [[gnu::target("avx2")]] static void Write(Sample* dst, int dstStride, const Sample* residual, SSource ref)
    {
        WriteSingle<N, N, HX, HY>(dst, dstStride, residual, ref);
    }
};

template <int N, int FX, int FY, int BX, int BY>
struct SBidirectionalAvx2 {
    [[gnu::target("avx2")]] static void Write(Sample* dst, int dstStride, const Sample* residual, SSource forward,
                                            SSource backward)
    {
        WriteBidirectional<N, N, FX, FY, BX, BY>(dst, dstStride, residual, forward, backward);
    }
};

constexpr SMotionKernels kAvx2 = CMotionKernelTable<SSingleAvx2, SBidirectionalAvx2>::Make();
#endif

} // namespace

const SMotionKernels& VectorMotionKernels() { return kVector; }

const SMotionKernels* Avx2MotionKernels()
{
#if defined(__x86_64__) || defined(__i386__)
    if (__builtin_cpu_supports("avx2"))
        return &kAvx2;
#endif
    return nullptr;
}

const SMotionKernels& FastestMotionKernels()
{
    static const SMotionKernels& fastest = Avx2MotionKernels() ? *Avx2MotionKernels() : VectorMotionKernels();
    return fastest;
}

} // namespace apeg
