#pragma once

#include <cstddef>
#include <cstdint>

// What the Flat reader and merel-flat share of the file format: the chunk
// tags, entry types and version thresholds, the scramble key (ours: Flats
// scrambled with another key read names that match nothing, which is
// expected), and the bounds the reader puts on what a file may claim.
// Dependency-free, so that the tool needs nothing of the engine to use it.
namespace partsengine::flatformat {

// Every byte of a scrambled field is XORed with this. Not zero, so that a
// field read without unscrambling shows.
inline constexpr std::uint8_t kScrambleKey = 0xA7;

// Chunk tags, as the four bytes of the file.
inline constexpr char kTagHeader[4] = {'F', 'L', 'A', 'T'};
inline constexpr char kTagMainTimeLine[4] = {'M', 'T', 'L', 'C'};
inline constexpr char kTagLibrary[4] = {'L', 'I', 'B', 'L'};
inline constexpr char kTagAtlases[4] = {'T', 'A', 'L', 'T'};
inline constexpr char kTagScrambled[4] = {'E', 'L', 'N', 'A'};

// The two forms of the "FLAT" header, told apart by the chunk's size.
inline constexpr std::uint32_t kSmallHeaderSize = 32;
inline constexpr std::uint32_t kLargeHeaderSize = 64;

// Library entry types.
inline constexpr std::int32_t kEntryTexture = 2;
inline constexpr std::int32_t kEntrySound = 4;
inline constexpr std::int32_t kEntryTimeLine = 5;
inline constexpr std::int32_t kEntryStopMotion = 6;
inline constexpr std::int32_t kEntryEmitter = 7;

// Layer kinds.
inline constexpr std::int32_t kLayerGraphic = 3;
inline constexpr std::int32_t kLayerSound = 4;
inline constexpr std::int32_t kLayerScript = 5;

// Script-key record tags.
inline constexpr std::uint32_t kScriptTagEnd = 0;
inline constexpr std::uint32_t kScriptTagJump = 1;
inline constexpr std::uint32_t kScriptTagStop = 2;
inline constexpr std::uint32_t kScriptTagText = 3;

// Format versions from which a field or an encoding is present.
inline constexpr std::int32_t kNewestVersion = 15;
inline constexpr std::int32_t kVersionMipmapFlag = 1;
inline constexpr std::int32_t kVersionDeflatedTimeLine = 4;
inline constexpr std::int32_t kVersionFloatPositions = 5;
inline constexpr std::int32_t kVersionOriginMode = 8;
inline constexpr std::int32_t kVersionTextureFilter = 9;
inline constexpr std::int32_t kVersionScrambledHeader = 12;
inline constexpr std::int32_t kVersionKeyCounts = 15;
// Emitter fields by version.
inline constexpr std::int32_t kVersionEmitterJitters = 1;
inline constexpr std::int32_t kVersionEmitterLinks = 2;
inline constexpr std::int32_t kVersionEmitterPositionLink = 3;
inline constexpr std::int32_t kVersionEmitterSameJitter = 6;
inline constexpr std::int32_t kVersionEmitterOriginLink = 10;

// Bytes of one graphic key record at a version: 92, with the origin mode
// 96, with the texture filter 100.
constexpr std::uint32_t GraphicKeySize(std::int32_t version)
{
    return 92 + (version >= kVersionOriginMode ? 4 : 0) + (version >= kVersionTextureFilter ? 4 : 0);
}

// No layer may reach this frame: over four hours at 60 frames a second.
// Sound, script and unknown layers claim their frame counts at no cost in
// bytes, and the end frame drives seeking and the replay after a load.
inline constexpr std::int64_t kFrameLimit = std::int64_t{1} << 20;

// Variable fields (names, padded strings, entry data) are padded to this.
inline constexpr std::uint64_t kFieldAlignment = 4;

constexpr std::uint64_t PaddedLength(std::uint64_t length)
{
    return (length + kFieldAlignment - 1) & ~(kFieldAlignment - 1);
}

// Scrambling and unscrambling are the same XOR.
inline void ScrambleBytes(std::uint8_t* bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] ^= kScrambleKey;
}

} // namespace partsengine::flatformat
