/*
 * Turns in-memory time lines, stop motions and emitters into the byte layout of a given format
 * version. The Append functions add little-endian values and padded strings to the end of a
 * buffer, and the Write functions build whole payloads from them. Fields are stored without names
 * or markers, so their order and the version tests are the format itself: a reader must use the
 * same version and take the fields in the same order. The payloads do not record the version they
 * were written at, so the caller has to keep it with them.
 */
#include "tools/flat/FlatPayloads.h"

#include "parts/flat/FlatFormat.h"

#include <bit>

namespace flattool {

namespace ff = partsengine::flatformat;

// Stores the lowest byte first whatever the byte order of the machine: 258 becomes 02 01 00 00 and
// -1 becomes FF FF FF FF.
void AppendInt32(Bytes& out, std::int32_t value)
{
    // Shifting the unsigned copy brings in zeros from the top, so a negative value needs no
    // special case.
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(bits >> shift));
}

// Stores the bit pattern and not a rounded number, so the value survives exactly: 1.0f has the
// bits 3F800000 and is written as 00 00 80 3F.
void AppendFloat(Bytes& out, float value)
{
    AppendInt32(out, std::bit_cast<std::int32_t>(value));
}

// The two arguments must be different vectors, as a vector may not insert a range of its own
// elements.
void AppendBytes(Bytes& out, const Bytes& bytes)
{
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// Works from the length passed in and not from the size of out. A length of 5 adds three zeros; 4
// and 0 add none.
void AppendPadding(Bytes& out, std::uint64_t length)
{
    out.insert(out.end(), static_cast<std::size_t>(ff::PaddedLength(length) - length), 0);
}

void AppendPaddedString(Bytes& out, const std::string& text)
{
    // The stored length leaves out the padding, so a reader can tell the text from the zeros after
    // it. "se" takes eight bytes: 02 00 00 00, the two letters and two zeros. An empty text is
    // just a zero length.
    AppendInt32(out, static_cast<std::int32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
    AppendPadding(out, text.size());
}

// Adds the records in the fixed order jump, stop, text. Frame 2 with jump 7, a stop and "label"
// gives three records; the defaults give none. A jump to 0 is a real record, since only -1 means
// no jump. Records with other tags have to be put into an SScriptKey by hand.
SScriptKey MakeScriptKey(std::int32_t frame, std::int32_t jump, bool stop, const std::string& text)
{
    SScriptKey key;
    key.frame = frame;
    if (jump != -1)
        key.records.push_back({ff::kScriptTagJump, jump, {}});
    if (stop)
        key.records.push_back({ff::kScriptTagStop, 0, {}});
    if (!text.empty())
        key.records.push_back({ff::kScriptTagText, 0, text});
    return key;
}

// Writes 23 four-byte fields, or 92 bytes, at the oldest layout, and 100 bytes once the texture
// filter and the origin mode are both included.
Bytes WriteGraphicKey(const partsengine::CFlatKeyDataGraphic& key, std::int32_t version)
{
    Bytes out;
    if (version >= ff::kVersionFloatPositions) {
        AppendFloat(out, key.positionX);
        AppendFloat(out, key.positionY);
    } else {
        // Older versions hold whole positions, so the fraction is cut off towards zero: 12.5 is
        // stored as 12 and -12.5 as -12. The position must fit an int32 for the cast to be
        // defined.
        AppendInt32(out, static_cast<std::int32_t>(key.positionX));
        AppendInt32(out, static_cast<std::int32_t>(key.positionY));
    }
    for (float value : {key.scaleX, key.scaleY, key.rotationX, key.rotationY, key.rotationZ})
        AppendFloat(out, value);
    for (std::int32_t value : {key.addRed, key.addGreen, key.addBlue, key.multiplyRed, key.multiplyGreen,
                               key.multiplyBlue, key.alpha, key.areaX, key.areaY, key.areaWidth, key.areaHeight,
                               key.drawFilter})
        AppendInt32(out, value);
    if (version >= ff::kVersionTextureFilter)
        AppendInt32(out, key.textureFilter);
    AppendInt32(out, key.originX);
    AppendInt32(out, key.originY);
    if (version >= ff::kVersionOriginMode)
        AppendInt32(out, key.originMode);
    AppendInt32(out, key.reverseTopBottom ? 1 : 0);
    AppendInt32(out, key.reverseLeftRight ? 1 : 0);
    return out;
}

namespace {

// Runs over frameCount and not over the lists, so lists beyond frameCount are left out and missing
// ones are filled in. For three frames with one, no and two keys, the counted form stores 1, 0 and
// 2, each followed by its keys; the older form stores the first key, a default key and the first
// of the two.
void AppendGraphicKeys(Bytes& out, const SLayer& layer, std::int32_t version)
{
    static const partsengine::CFlatKeyDataGraphic kDefaultKey;
    for (std::int32_t frame = 0; frame < layer.frameCount; ++frame) {
        const bool listed = std::size_t(frame) < layer.frames.size();
        if (version >= ff::kVersionKeyCounts) {
            AppendInt32(out, listed ? static_cast<std::int32_t>(layer.frames[frame].size()) : 0);
            if (listed) {
                for (const auto& key : layer.frames[frame])
                    AppendBytes(out, WriteGraphicKey(key, version));
            }
        } else {
            // Without a count there is no way to say that a frame has no key, so each frame must
            // yield exactly one or all later data would shift.
            const bool has = listed && !layer.frames[frame].empty();
            AppendBytes(out, WriteGraphicKey(has ? layer.frames[frame].front() : kDefaultKey, version));
        }
    }
}

// A record's tag decides what follows it: a number for a jump, a padded string for a text, nothing
// for the others. The records carry no count, so the end tag is what closes the key, even one
// without records.
void AppendScriptKey(Bytes& out, const SScriptKey& key)
{
    AppendInt32(out, key.frame);
    for (const SScriptRecord& record : key.records) {
        AppendInt32(out, static_cast<std::int32_t>(record.tag));
        if (record.tag == ff::kScriptTagJump)
            AppendInt32(out, record.value);
        else if (record.tag == ff::kScriptTagText)
            AppendPaddedString(out, record.text);
    }
    AppendInt32(out, static_cast<std::int32_t>(ff::kScriptTagEnd));
}

} // namespace

// Each layer has the same head of name, item, kind, first frame and frame count, and the kind then
// selects the body. A layer of a kind not handled below ends after its head.
Bytes WriteTimeLinePayload(const STimeLine& timeLine, std::int32_t version)
{
    Bytes out;
    AppendInt32(out, static_cast<std::int32_t>(timeLine.layers.size()));
    for (const SLayer& layer : timeLine.layers) {
        AppendPaddedString(out, layer.name);
        AppendPaddedString(out, layer.item);
        AppendInt32(out, layer.kind);
        AppendInt32(out, layer.firstFrame);
        AppendInt32(out, layer.frameCount);
        if (layer.kind == ff::kLayerGraphic) {
            AppendGraphicKeys(out, layer, version);
        } else if (layer.kind == ff::kLayerSound) {
            AppendInt32(out, static_cast<std::int32_t>(layer.soundFrames.size()));
            for (std::int32_t frame : layer.soundFrames)
                AppendInt32(out, frame);
        } else if (layer.kind == ff::kLayerScript) {
            AppendInt32(out, static_cast<std::int32_t>(layer.scriptKeys.size()));
            for (const SScriptKey& key : layer.scriptKeys)
                AppendScriptKey(out, key);
        }
    }
    return out;
}

// Takes no version because the layout is the same at each one. For "walk", 2 and 1 it gives 16
// bytes.
Bytes WriteStopMotionPayload(const std::string& cgName, std::int32_t framesPerPicture, std::int32_t playMode)
{
    Bytes out;
    AppendPaddedString(out, cgName);
    AppendInt32(out, framesPerPicture);
    AppendInt32(out, playMode);
    return out;
}

namespace {

// Three ranges as stored: the first start, then from the jitter version
// every value of the three, before it the ends and starts alone.
void AppendRanges(Bytes& out, const partsengine::SFlatJitteredRange& a, const partsengine::SFlatJitteredRange& b,
                  const partsengine::SFlatJitteredRange& c, std::int32_t version)
{
    AppendFloat(out, a.start);
    // Writes 12 floats in all with jitters and 6 without; the jitter values are dropped silently
    // for older versions.
    if (version >= ff::kVersionEmitterJitters) {
        for (float value : {a.startJitter, a.end, a.endJitter, b.start, b.startJitter, b.end, b.endJitter, c.start,
                            c.startJitter, c.end, c.endJitter})
            AppendFloat(out, value);
    } else {
        for (float value : {a.end, b.start, b.end, c.start, c.end})
            AppendFloat(out, value);
    }
}

} // namespace

// Later versions put their fields in the middle of the record and not at its end, so each version
// test has to stay exactly where it is. A field moved or tested against the wrong version would
// make a reader take all later values from the wrong place.
Bytes WriteEmitterPayload(const partsengine::SFlatEmitterValues& e, std::int32_t version)
{
    Bytes out;
    AppendPaddedString(out, e.particleItem);
    if (version >= ff::kVersionEmitterJitters)
        AppendInt32(out, e.originPosition);
    AppendInt32(out, e.emissionShape);
    AppendFloat(out, e.shapeSize1);
    AppendFloat(out, e.shapeSize2);
    AppendInt32(out, e.particleCount);
    AppendInt32(out, e.life);
    AppendRanges(out, e.scale, e.scaleX, e.scaleY, version);
    if (version >= ff::kVersionEmitterSameJitter)
        AppendInt32(out, e.sameScaleJitter ? 1 : 0);
    AppendInt32(out, e.directionType);
    for (float value : {e.directionX, e.directionY, e.directionZ, e.spread})
        AppendFloat(out, value);
    AppendInt32(out, e.followMode);
    if (version >= ff::kVersionEmitterPositionLink)
        AppendInt32(out, e.positionLink);
    if (version >= ff::kVersionEmitterOriginLink)
        AppendInt32(out, e.originLink);
    if (version >= ff::kVersionEmitterLinks) {
        for (std::int32_t value : {e.alphaLink, e.rotationLink, e.scaleLink, e.addColorLink, e.multiplyColorLink,
                                   e.drawFilterLink, e.reverseLeftRightLink, e.reverseTopBottomLink})
            AppendInt32(out, value);
    }
    for (float value : {e.speed, e.acceleration, e.extraDistance, e.extraDistanceExponent})
        AppendFloat(out, value);
    if (version >= ff::kVersionEmitterLinks)
        AppendFloat(out, e.speedJitter);
    AppendInt32(out, e.gravity ? 1 : 0);
    AppendFloat(out, e.mass);
    AppendFloat(out, e.airResistance);
    if (version >= ff::kVersionEmitterLinks)
        AppendInt32(out, e.turnToDirection ? 1 : 0);
    AppendRanges(out, e.rotationX, e.rotationY, e.rotationZ, version);
    if (version >= ff::kVersionEmitterSameJitter)
        AppendInt32(out, e.sameRotationJitter ? 1 : 0);
    for (std::int32_t value : {e.fadeIn, e.fadeOut, e.drawFilter, e.randomSeed, e.pathType})
        AppendInt32(out, value);
    for (float value : {e.targetX, e.targetY, e.targetZ})
        AppendFloat(out, value);
    AppendPaddedString(out, e.maskImage);
    return out;
}

} // namespace flattool
