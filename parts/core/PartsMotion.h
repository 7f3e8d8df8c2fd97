#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class IEXTableReader;
class IEXTreeReader;

namespace common {
class CEXTableReader;
}

namespace partsengine {

class CGUIModel;

// One keyframe of a parts motion: the common properties it sets.
struct SPartsMotionFrame {
    float posX = 0.0f;
    float posY = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    // Degrees.
    float angleX = 0.0f;
    float angleY = 0.0f;
    float angleZ = 0.0f;
    std::int32_t areaX = 0;
    std::int32_t areaY = 0;
    std::int32_t areaWidth = 0;
    std::int32_t areaHeight = 0;
    std::int32_t originX = 0;
    std::int32_t originY = 0;
    std::int32_t originType = 1;
    std::int32_t reverseTB = 0;
    std::int32_t reverseLR = 0;
    std::int32_t mulColorR = 255;
    std::int32_t mulColorG = 255;
    std::int32_t mulColorB = 255;
    std::int32_t addColorR = 0;
    std::int32_t addColorG = 0;
    std::int32_t addColorB = 0;
    std::int32_t drawFilterType = 0;
    std::int32_t textureFilterType = 1;
    std::int32_t alpha = 255;

    // Fills the keyframe from a table row, column by name; a column the
    // table lacks keeps the keyframe's value. False for a row outside the
    // table.
    bool ReadRow(int row, const common::CEXTableReader& table);
};

// a + (b - a) t for each value that moves; the modes (origin type, flips,
// filters) are a's.
void InterpolateMotionFrames(SPartsMotionFrame& out, const SPartsMotionFrame& a, float t,
                             const SPartsMotionFrame& b);
// Writes the keyframe into a part's model; Z, visibility and the rest stay.
void ApplyMotionFrame(const SPartsMotionFrame& frame, CGUIModel& model);

// One motion: keyframe i stands for frame first + i.
class CPartsMotionData {
public:
    CPartsMotionData() = default;
    virtual ~CPartsMotionData() = default;

    // Reads a table whose "Frame" column counts up by one from the first
    // row; a frame below 0 or a gap fails, with the reason in the developer
    // log. A missing table reads as a motion without keyframes.
    bool Load(IEXTableReader* table);
    // Sets the model from the motion at the time (milliseconds): the
    // keyframe at that frame, or between two keyframes the blend of both.
    // Before the first frame (and for frames per second of 0 or below) the
    // first keyframe is used, after the last the last. Nothing without
    // keyframes or without a model.
    void Apply(int time, float framesPerSecond, CGUIModel* model) const;

    std::int32_t GetFirstFrame() const { return m_firstFrame; }
    const std::vector<SPartsMotionFrame>& GetFrames() const { return m_frames; }

private:
    std::int32_t m_firstFrame = 0;
    std::vector<SPartsMotionFrame> m_frames;
};

// The parts engine's motions by name.
using CPartsMotionMap = std::map<std::string, CPartsMotionData>;

// Reads every motion of the main EX data's motion tree into the map,
// replacing motions of the same names. True also without the tree; false
// without EX data, or at the first motion that fails (the developer log
// names it; the motions read before it stay).
bool LoadPartsMotions(IEXTreeReader* mainData, CPartsMotionMap& motions);
// The same from the game's main EX data.
bool LoadPartsMotions(CPartsMotionMap& motions);

} // namespace partsengine
