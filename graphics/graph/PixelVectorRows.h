#pragma once

// The vector loops of the pixel rows, written once over a register type V
// (16 bytes with SSE2, 32 with AVX2). V gives the operations below on
// registers of V::kPixels pixels; byte and word operations work within
// 16-byte lanes, as the unpack and pack steps do, so the pixel order comes
// back as it went in.
//
// Everything here lives in an unnamed namespace: each file that includes it
// compiles its own copy for the processor features it is built for, and no
// copy built for one set of features can stand in for another's.

#include "graphics/graph/PixelBlock.h"

#include <cstdint>

namespace graph::rows {
namespace {

// Calls each(x) for each register of pixels of a row of n, four registers a
// pass so that the loop costs little beside the stores; returns the number
// of pixels done.
template <class V, class Each>
inline int ForEachRegister(int n, Each each)
{
    constexpr int k = V::kPixels;
    int x = 0;
    for (; x + 4 * k <= n; x += 4 * k) {
        each(x);
        each(x + k);
        each(x + 2 * k);
        each(x + 3 * k);
    }
    for (; x + k <= n; x += k)
        each(x);
    return x;
}

template <class V>
inline typename V::Reg Select(typename V::Reg d, typename V::Reg s, typename V::Reg mask)
{
    return V::Or(V::And(s, mask), V::AndNot(mask, d));
}

// Each pixel's alpha in its three colour words, 0 in its alpha word.
template <class V>
inline typename V::Reg SpreadAlpha(typename V::Reg pixels16)
{
    return V::And(V::BroadcastWord3(pixels16), V::ColorWords());
}

// d + ((a * (s - d)) >> 8) on widened pixels. The high word of
// (a << 7) * ((s - d) << 1) is that shift exactly, and both factors fit a
// signed word.
template <class V>
inline typename V::Reg BlendWords(typename V::Reg d16, typename V::Reg s16)
{
    const auto a = V::ShiftLeftWords(SpreadAlpha<V>(s16), 7);
    const auto diff = V::SubWords(s16, d16);
    return V::AddWords(d16, V::MulHighWords(a, V::AddWords(diff, diff)));
}

// d + (((s - d) * (a >> 1)) >> 7); the product fits a signed word.
template <class V>
inline typename V::Reg BlendHalfAlphaWords(typename V::Reg d16, typename V::Reg s16)
{
    const auto a = V::ShiftRightWords(SpreadAlpha<V>(s16), 1);
    const auto diff = V::SubWords(s16, d16);
    return V::AddWords(d16, V::ShiftRightSignedWords(V::MulLowWords(diff, a), 7));
}

template <class V, bool kHalfAlpha>
inline typename V::Reg BlendWidened(typename V::Reg d16, typename V::Reg s16)
{
    if constexpr (kHalfAlpha)
        return BlendHalfAlphaWords<V>(d16, s16);
    else
        return BlendWords<V>(d16, s16);
}

// The blend of a register of pixels: with half the alpha, or the whole.
template <class V, bool kHalfAlpha>
inline typename V::Reg BlendRegister(typename V::Reg d, typename V::Reg s)
{
    const auto lo = BlendWidened<V, kHalfAlpha>(V::UnpackLowBytes(d), V::UnpackLowBytes(s));
    const auto hi = BlendWidened<V, kHalfAlpha>(V::UnpackHighBytes(d), V::UnpackHighBytes(s));
    return V::PackWords(lo, hi);
}

template <class V>
inline int CopyMaskedRegisters(std::uint8_t* d, const std::uint8_t* s, int n, std::uint32_t mask)
{
    const auto mask32 = V::Splat(mask);
    return ForEachRegister<V>(n, [&](int i) { V::Store(d + i * 4, Select<V>(V::Load(d + i * 4), V::Load(s + i * 4), mask32)); });
}

// s is the last pixel of the source; pixel i of d takes s - i.
template <class V>
inline int CopyMaskedReversedRegisters(std::uint8_t* d, const std::uint8_t* s, int n, std::uint32_t mask)
{
    const auto mask32 = V::Splat(mask);
    return ForEachRegister<V>(n, [&](int i) {
        const auto src = V::ReversePixels(V::Load(s - (i + V::kPixels - 1) * 4));
        V::Store(d + i * 4, Select<V>(V::Load(d + i * 4), src, mask32));
    });
}

template <class V>
inline int FillRegisters(std::uint8_t* d, int n, std::uint32_t value, std::uint32_t mask)
{
    const auto value32 = V::Splat(value & mask);
    if (mask == kAllMask)
        return ForEachRegister<V>(n, [&](int i) { V::Store(d + i * 4, value32); });
    const auto keep32 = V::Splat(~mask);
    return ForEachRegister<V>(n, [&](int i) { V::Store(d + i * 4, V::Or(V::And(V::Load(d + i * 4), keep32), value32)); });
}

template <class V>
inline int AlphaBlendRegisters(std::uint8_t* d, const std::uint8_t* s, int n)
{
    const auto alpha = V::Splat(kAlphaMask);
    return ForEachRegister<V>(n, [&](int i) {
        const auto src = V::Load(s + i * 4);
        // Transparent pixels only leave the destination as it is.
        if (!V::IsZero(V::And(src, alpha)))
            V::Store(d + i * 4, BlendRegister<V, false>(V::Load(d + i * 4), src));
    });
}

template <class V>
inline int AlphaBlendHalfAlphaRegisters(std::uint8_t* d, const std::uint8_t* s, int n)
{
    const auto color = V::Splat(kColorMask);
    return ForEachRegister<V>(n, [&](int i) {
        const auto blended = BlendRegister<V, true>(V::Load(d + i * 4), V::Load(s + i * 4));
        V::Store(d + i * 4, V::And(blended, color));
    });
}

template <class V>
inline int AlphaBlendKeepMaxRegisters(std::uint8_t* d, const std::uint8_t* s, int n)
{
    const auto color = V::Splat(kColorMask);
    const auto alpha = V::Splat(kAlphaMask);
    return ForEachRegister<V>(n, [&](int i) {
        const auto src = V::Load(s + i * 4);
        const auto dst = V::Load(d + i * 4);
        const auto blended = BlendRegister<V, false>(dst, src);
        V::Store(d + i * 4, V::Or(V::And(blended, color), V::And(V::MaxBytes(src, dst), alpha)));
    });
}

} // namespace
} // namespace graph::rows
