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

// Two horizontal neighbours' share of a four-sample average: their
// quarters rounded down and what their low two bits add.
struct SPairSums {
    Lanes quarters, low;
};

inline SPairSums Pair(const Sample* r)
{
    const Lanes a = Load(r), b = Load(r + 1);
    return {(a >> 2) + (b >> 2), (a & 3) + (b & 3)};
}

// (a + b + c + d + 2) / 4 truncated toward zero, for any four samples, from
// the pairs above and below: the sum of the quarters (at least -32768) plus
// what the low bits and the 2 carry (0 to 3) is the quotient rounded down;
// it is one below the truncated one when negative and not exact.
inline Lanes Average4(SPairSums top, SPairSums bottom)
{
    const Lanes low = top.low + bottom.low + 2;
    const Lanes down = top.quarters + bottom.quarters + (low >> 2);
    return down + ((down < 0) & ((low & 3) != 0) & 1);
}

// The prediction of an N-wide block row by row, eight samples at a time. A
// block with half pixels both ways keeps each row's pairs for the next.
template <int N, int HX, int HY>
class CPredictedRows {
public:
    explicit CPredictedRows(SSource source) : m_source(source)
    {
        if constexpr (HX && HY)
            for (int k = 0; k < N / kLanes; ++k)
                m_top[k] = Pair(source.samples + k * kLanes);
    }

    // Samples 8k to 8k + 7 of the current row.
    Lanes Chunk(int k)
    {
        const Sample* r = m_source.samples + k * kLanes;
        if constexpr (HX && HY) {
            const SPairSums bottom = Pair(r + m_source.stride);
            const Lanes prediction = Average4(m_top[k], bottom);
            m_top[k] = bottom;
            return prediction;
        } else if constexpr (HX) {
            return Average2(Load(r), Load(r + 1));
        } else if constexpr (HY) {
            return Average2(Load(r), Load(r + m_source.stride));
        } else {
            return Load(r);
        }
    }
    void NextRow() { m_source.samples += m_source.stride; }

private:
    SSource m_source;
    SPairSums m_top[N / kLanes];
};

template <int N, int HX, int HY>
struct SSingle {
    static void Add(Sample* dst, int dstStride, SSource ref)
    {
        CPredictedRows<N, HX, HY> rows(ref);
        for (int j = 0; j < N; ++j, dst += dstStride, rows.NextRow())
            for (int k = 0; k < N / kLanes; ++k)
                AddTo(dst + k * kLanes, rows.Chunk(k));
    }
};

template <int N, int FX, int FY, int BX, int BY>
struct SBidirectional {
    static void Add(Sample* dst, int dstStride, SSource forward, SSource backward)
    {
        CPredictedRows<N, FX, FY> f(forward);
        CPredictedRows<N, BX, BY> b(backward);
        for (int j = 0; j < N; ++j, dst += dstStride, f.NextRow(), b.NextRow())
            for (int k = 0; k < N / kLanes; ++k)
                AddTo(dst + k * kLanes, Average2(f.Chunk(k), b.Chunk(k)));
    }
};

constexpr SMotionKernels kVector = CMotionKernelTable<SSingle, SBidirectional>::Make();

} // namespace

const SMotionKernels& VectorMotionKernels() { return kVector; }

} // namespace apeg
