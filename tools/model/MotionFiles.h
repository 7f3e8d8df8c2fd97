#pragma once

#include "engine3d/core/BONFile.h"
#include "engine3d/core/MotionData.h"
#include "engine3d/core/POLWriter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// MOT motions and BON bone settings for tests, fuzz seeds and the sample
// game (tools/MODEL.md), with chain models to pose them on.
namespace modeltool {

struct SMOTBone {
    std::string name;
    std::int32_t id = 0;
    std::int32_t parentId = -1;
    // Positions in the file's unit; a bone with fewer keys than the frame
    // count makes a damaged file.
    std::vector<sealengine::SMotionKey> keys;
};

struct SMOTFile {
    std::int32_t frameCount = 0;
    std::vector<SMOTBone> bones;
    // Damaged files for tests: written in place of what the file holds.
    std::string tag = "MOT";
    std::int32_t version = 0;
    std::optional<std::int32_t> boneCount;
};

// Positions are multiplied by the scale as they are written; the 16 bytes
// the engine does not read are zeros.
std::vector<std::uint8_t> WriteMOTFile(const SMOTFile& file, float scale);

// The text descriptions of tools/MODEL.md; false with the line and what is
// wrong with it in error.
bool ParseMOTText(const std::string& text, SMOTFile& file, std::string& error);
bool ParseBONText(const std::string& text, sealengine::SBONFile& file, std::string& error);

// A chain of bones "bone0", "bone1", ... each the child of the one before,
// one unit apart along y, with one face so that the model builds.
sealengine::SPOLFile MakeChainModel(int bones);
// frames keys for each bone of a chain: bone i turns about z by
// (frame + 1) x (i + 1) degrees and sits one unit above its parent.
SMOTFile MakeChainMotion(int bones, int frames);

} // namespace modeltool
