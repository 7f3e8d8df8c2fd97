#pragma once

#include <cstddef>

// The layout of a compiled scenario function, for the engine's reader and
// the scenario tool's writer: tag, version, compressed and inflated size
// (four bytes each), then a zlib stream of a bit stream that starts with
// six unused bits and the attribute count, and puts one unused bit before
// every attribute and every line.
namespace advengine {

inline constexpr const char* kScenarioImageTag = "SF  ";
inline constexpr int kScenarioImageVersion = 1;
inline constexpr std::size_t kScenarioImageHeaderSize = 16;
inline constexpr int kScenarioImageLeadBits = 6;
inline constexpr int kScenarioImageCountBits = 5;
// At most this many attributes fit the count.
inline constexpr int kScenarioImageMaxAttributes = (1 << kScenarioImageCountBits) - 1;
inline constexpr int kScenarioLineKindBits = 5;

} // namespace advengine
