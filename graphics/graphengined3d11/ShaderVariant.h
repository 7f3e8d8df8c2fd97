#pragma once

#include "foundation/graphics/GraphEngine.h"

#include <cstdint>
#include <string>

// The vocabulary the shader manager shares with the shader sources and the
// shader archives: variant keys, post-effect filter numbers and the header
// of defines a compiled variant starts with. Keys are also the archive's
// entry identifiers.
namespace graphengined3d11 {

inline constexpr std::uint32_t kFilterFamily = 1;
inline constexpr std::uint32_t kShadowMapFamily = 2;
inline constexpr std::uint32_t kRendererFamily = 3;
inline constexpr std::uint32_t kPixelStageBit = 4;
inline constexpr std::uint32_t kAlphaTestBit = 1u << 24;

// The vertex key; filter is true for the post-effect passes (key 1).
std::uint32_t MakeVertexShaderKey(IShaderParam& params, bool filter);
std::uint32_t MakePixelShaderKey(IShaderParam& params, bool alphaTest);

// Number x 16 + 5 for a known filter file, 0 otherwise (exact match).
std::uint32_t GetFilterKey(const std::string& fileName);
// The filter file of a filter key; empty for anything else.
std::string GetFilterFileName(std::uint32_t key);

// The lines of defines for a key, without a terminating zero.
std::string MakeVariantHeader(std::uint32_t key);

} // namespace graphengined3d11
