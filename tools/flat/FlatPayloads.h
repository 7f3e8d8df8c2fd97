#pragma once

#include "parts/flat/FlatEmitterData.h"
#include "parts/flat/FlatKeyData.h"

#include <cstdint>
#include <string>
#include <vector>

// The payloads inside a Flat's chunks and library entries, written at any
// format version from the format's rules alone: time lines, stop motions
// and emitters.
namespace flattool {

using Bytes = std::vector<std::uint8_t>;

// One tagged record of a script key; the writer ends every key with tag 0.
struct SScriptRecord {
    std::uint32_t tag = 0;
    std::int32_t value = 0;  // tag 1
    std::string text;        // tag 3
};

struct SScriptKey {
    std::int32_t frame = 0;
    std::vector<SScriptRecord> records;
};

// The records a key of these values needs: a jump when not -1, a stop, a
// text when not empty.
SScriptKey MakeScriptKey(std::int32_t frame, std::int32_t jump = -1, bool stop = false, const std::string& text = "");

struct SLayer {
    std::string name;
    std::string item;
    std::int32_t kind = 0;
    std::int32_t firstFrame = 0;
    std::int32_t frameCount = 0;
    // Graphic layers: the keys of each covered frame. Versions before key
    // counts store exactly one key a frame: the first of the list, or a
    // default key for an empty list. Frames past the list have no keys.
    std::vector<std::vector<partsengine::CFlatKeyDataGraphic>> frames;
    std::vector<std::int32_t> soundFrames;
    std::vector<SScriptKey> scriptKeys;
};

struct STimeLine {
    std::vector<SLayer> layers;
};

Bytes WriteGraphicKey(const partsengine::CFlatKeyDataGraphic& key, std::int32_t version);
Bytes WriteTimeLinePayload(const STimeLine& timeLine, std::int32_t version);
Bytes WriteStopMotionPayload(const std::string& cgName, std::int32_t framesPerPicture, std::int32_t playMode);
Bytes WriteEmitterPayload(const partsengine::SFlatEmitterValues& emitter, std::int32_t version);

// A padded string: u32 length, the bytes, zeros up to a multiple of 4.
void AppendPaddedString(Bytes& out, const std::string& text);
void AppendInt32(Bytes& out, std::int32_t value);
void AppendFloat(Bytes& out, float value);
void AppendBytes(Bytes& out, const Bytes& bytes);
// Zeros up to a multiple of 4 of length.
void AppendPadding(Bytes& out, std::uint64_t length);

} // namespace flattool
