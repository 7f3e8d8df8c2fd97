#pragma once

#include <cstdint>
#include <map>
#include <vector>

// Writers of the 3-D asset files the engine reads, for tests, fuzz seeds
// and the sample game, with the engine's own format facts
// (engine3d/core/ModelFormats.h).
namespace modeltool {

using Bytes = std::vector<std::uint8_t>;

// The ZLB container around one asset: header, then the asset as one zlib
// stream at the best level.
Bytes WriteZlbContainer(const Bytes& asset);
// A container with the header fields as given, around the stream as given:
// damaged containers for tests.
Bytes MakeZlbImage(std::int32_t version, std::int32_t inflatedSize, std::int32_t compressedSize, const Bytes& stream);

// A LITP light block: the engine's defaults with the values given by index
// (0-40) put in their place.
Bytes WriteLitpBlock(const std::map<int, float>& values);

} // namespace modeltool
