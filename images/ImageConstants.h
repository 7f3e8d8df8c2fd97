#pragma once

#include "foundation/graphics/SurfaceLimit.h"

#include <array>
#include <cstdint>

// Constants of our own file formats that the reader and merel-cg share:
// files made with other values cannot be read, and that is expected.
namespace images {

// The first bytes of each part of an AJP file are XORed with this key.
inline constexpr std::array<std::uint8_t, 16> kAJPKey{0x5D, 0x91, 0xAE, 0x87, 0x4A, 0x56, 0x41, 0xCD,
                                                      0x83, 0xEC, 0x4C, 0x92, 0xB5, 0xCB, 0x16, 0x34};

// A difference CG stores the base name's bytes rotated right by
// (name length % kDCFNameModulus) + 1 bits.
inline constexpr int kDCFNameModulus = 7;

// Neither side of a decoded image may exceed the surface limit, nor its
// area the surface's (graphics::IsWithinSurfaceLimit): files that claim
// more fail before anything is allocated.
inline constexpr int kMaxImageSide = graphics::kMaxSurfaceSide;

} // namespace images
