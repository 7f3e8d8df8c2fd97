#pragma once

#include "images/apeg/MotionKernels.h"

#include <utility>

namespace apeg {

// Fills a kernel table from two class templates: Single<N, HX, HY>::Write and
// Bidirectional<N, FX, FY, BX, BY>::Write, in the case order of SMotionKernels.
template <template <int, int, int> class Single, template <int, int, int, int, int> class Bidirectional>
class CMotionKernelTable {
public:
    static constexpr SMotionKernels Make()
    {
        return {MakeSingle<16>(std::make_index_sequence<4>()), MakeSingle<8>(std::make_index_sequence<4>()),
                MakeBidirectional<16>(std::make_index_sequence<16>()),
                MakeBidirectional<8>(std::make_index_sequence<16>())};
    }

private:
    template <int N, std::size_t... Case>
    static constexpr std::array<SingleKernel, sizeof...(Case)> MakeSingle(std::index_sequence<Case...>)
    {
        return {Single<N, Case & 1, (Case >> 1) & 1>::Write...};
    }
    template <int N, std::size_t... Case>
    static constexpr std::array<BidirectionalKernel, sizeof...(Case)> MakeBidirectional(std::index_sequence<Case...>)
    {
        return {Bidirectional<N, (Case >> 2) & 1, (Case >> 3) & 1, Case & 1, (Case >> 1) & 1>::Write...};
    }
};

} // namespace apeg
