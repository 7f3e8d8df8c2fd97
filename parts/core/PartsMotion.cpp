/*
 * Turns table rows into keyframes and sets a GUI model from them for a given moment. Loading walks
 * the motion tree, builds each motion on its own and puts it in the map only once its table has
 * passed. Playing converts milliseconds to a frame position, then picks one keyframe or blends two
 * neighbours and writes the result over the model. The two halves rest on one rule: Load accepts
 * only frame numbers that rise by one, so Apply gets a keyframe's index by subtracting the first
 * frame.
 */
#include "parts/core/PartsMotion.h"

#include "data/mainexfile/MainEXFile.h"
#include "foundation/common/EXReader.h"
#include "foundation/common/FloatToInt.h"
#include "foundation/debuglog/DebugLog.h"
#include "parts/core/GUIModel.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace partsengine {

namespace {

// "Ｅ＿パーツモーション"
constexpr char kMotionTree[] = "\x82\x64\x81\x51\x83\x70\x81\x5b\x83\x63\x83\x82\x81\x5b\x83\x56\x83\x87\x83\x93";
// "【パーツモーション】読み込みに失敗しました "
constexpr char kMsgLoadFailed[] =
    "\x81\x79\x83\x70\x81\x5b\x83\x63\x83\x82\x81\x5b\x83\x56\x83\x87\x83\x93\x81\x7a\x93\xc7\x82\xdd\x8d\x9e\x82"
    "\xdd\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x20";
// "【パーツモーション】０フレーム以下の指定データがあります"
constexpr char kMsgNegativeFrame[] =
    "\x81\x79\x83\x70\x81\x5b\x83\x63\x83\x82\x81\x5b\x83\x56\x83\x87\x83\x93\x81\x7a\x82\x4f\x83\x74\x83\x8c\x81"
    "\x5b\x83\x80\x88\xc8\x89\xba\x82\xcc\x8e\x77\x92\xe8\x83\x66\x81\x5b\x83\x5e\x82\xaa\x82\xa0\x82\xe8\x82\xdc"
    "\x82\xb7";
// "【パーツモーション】フレーム指定が不正です。フレームは１ずつ増やしてください。"
constexpr char kMsgFrameGap[] =
    "\x81\x79\x83\x70\x81\x5b\x83\x63\x83\x82\x81\x5b\x83\x56\x83\x87\x83\x93\x81\x7a\x83\x74\x83\x8c\x81\x5b\x83"
    "\x80\x8e\x77\x92\xe8\x82\xaa\x95\x73\x90\xb3\x82\xc5\x82\xb7\x81\x42\x83\x74\x83\x8c\x81\x5b\x83\x80\x82\xcd"
    "\x82\x50\x82\xb8\x82\xc2\x91\x9d\x82\xe2\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81\x42";

// Blends in float and drops the fraction: 10 to 13 at t 0.5 gives 11.5, so 11.
int Lerp(int a, int b, float t)
{
    const float from = static_cast<float>(a);
    return TruncateFloatToInt(from + (static_cast<float>(b) - from) * t);
}

// The overload for values that keep their fraction; the field's type picks between the two, so the
// calls in InterpolateMotionFrames all look alike.
float Lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

} // namespace

bool SPartsMotionFrame::ReadRow(int row, const common::CEXTableReader& table)
{
    if (row < 0 || row >= table.GetRowCount())
        return false;
    // One reader for both field types: the type of the bound field chooses GetFloat or GetInt, and
    // its present value goes along as the fallback.
    const auto read = [&](const char* column, auto& value) {
        using T = std::remove_reference_t<decltype(value)>;
        const int index = table.GetColumnIndex(column);
        // Leaving here is what keeps the default, so a table needs only the columns its motion
        // uses.
        if (index < 0)
            return;
        if constexpr (std::is_same_v<T, float>)
            value = table.GetFloat(row, index, value);
        else
            value = table.GetInt(row, index, value);
    };
    read("PosX", posX);
    read("PosY", posY);
    read("ScaleX", scaleX);
    read("ScaleY", scaleY);
    read("AngleX", angleX);
    read("AngleY", angleY);
    read("AngleZ", angleZ);
    read("AreaX", areaX);
    read("AreaY", areaY);
    read("AreaWidth", areaWidth);
    read("AreaHeight", areaHeight);
    read("OriginX", originX);
    read("OriginY", originY);
    read("OriginType", originType);
    // The flips are kept as integers here; ApplyMotionFrame takes any value other than 0 as
    // flipped.
    read("ReverseTB", reverseTB);
    read("ReverseLR", reverseLR);
    read("MulColorR", mulColorR);
    read("MulColorG", mulColorG);
    read("MulColorB", mulColorB);
    read("AddColorR", addColorR);
    read("AddColorG", addColorG);
    read("AddColorB", addColorB);
    read("DrawFilterType", drawFilterType);
    read("TextureFilterType", textureFilterType);
    read("Alpha", alpha);
    return true;
}

void InterpolateMotionFrames(SPartsMotionFrame& out, const SPartsMotionFrame& a, float t,
                             const SPartsMotionFrame& b)
{
    // The copy brings over the modes, which have no meaningful halfway value. The result is built
    // aside and assigned last, so out may be the same object as a or b.
    SPartsMotionFrame f = a;
    f.posX = Lerp(a.posX, b.posX, t);
    f.posY = Lerp(a.posY, b.posY, t);
    f.scaleX = Lerp(a.scaleX, b.scaleX, t);
    f.scaleY = Lerp(a.scaleY, b.scaleY, t);
    f.angleX = Lerp(a.angleX, b.angleX, t);
    f.angleY = Lerp(a.angleY, b.angleY, t);
    f.angleZ = Lerp(a.angleZ, b.angleZ, t);
    f.areaX = Lerp(a.areaX, b.areaX, t);
    f.areaY = Lerp(a.areaY, b.areaY, t);
    f.areaWidth = Lerp(a.areaWidth, b.areaWidth, t);
    f.areaHeight = Lerp(a.areaHeight, b.areaHeight, t);
    f.originX = Lerp(a.originX, b.originX, t);
    f.originY = Lerp(a.originY, b.originY, t);
    f.mulColorR = Lerp(a.mulColorR, b.mulColorR, t);
    f.mulColorG = Lerp(a.mulColorG, b.mulColorG, t);
    f.mulColorB = Lerp(a.mulColorB, b.mulColorB, t);
    f.addColorR = Lerp(a.addColorR, b.addColorR, t);
    f.addColorG = Lerp(a.addColorG, b.addColorG, t);
    f.addColorB = Lerp(a.addColorB, b.addColorB, t);
    f.alpha = Lerp(a.alpha, b.alpha, t);
    out = f;
}

// Overwrites each of these properties, also where the table had no such column: a motion with only
// Frame and PosX puts the scales back to 1 and alpha to 255.
void ApplyMotionFrame(const SPartsMotionFrame& frame, CGUIModel& model)
{
    model.x = frame.posX;
    model.y = frame.posY;
    model.originX = frame.originX;
    model.originY = frame.originY;
    model.originMode = frame.originType;
    // Keyframes hold alpha as the table gave it, so the range is enforced here: 300 becomes 255
    // and -20 becomes 0.
    model.alpha = std::clamp(frame.alpha, 0, 255);
    model.SetAddColor(frame.addColorR, frame.addColorG, frame.addColorB);
    model.SetMultiplyColor(frame.mulColorR, frame.mulColorG, frame.mulColorB);
    model.drawFilter = frame.drawFilterType;
    model.textureFiltering = frame.textureFilterType;
    model.scaleX = frame.scaleX;
    model.scaleY = frame.scaleY;
    model.rotationX = frame.angleX;
    model.rotationY = frame.angleY;
    model.rotationZ = frame.angleZ;
    model.displayArea = {frame.areaX, frame.areaY, frame.areaWidth, frame.areaHeight};
    model.verticalFlip = frame.reverseTB != 0;
    model.horizontalFlip = frame.reverseLR != 0;
}

bool CPartsMotionData::Load(IEXTableReader* source)
{
    const common::CEXTableReader table(source);
    // A negative count would turn into a huge size in the cast below.
    const int rows = std::max(table.GetRowCount(), 0);
    // Replaces the keyframes of an earlier load. After a failure the vector still has its full
    // size, with defaults from the failing row on, so a false answer means the object is not to be
    // used.
    m_frames.assign(static_cast<std::size_t>(rows), SPartsMotionFrame());
    m_firstFrame = 0;
    const int frameColumn = table.GetColumnIndex("Frame");
    for (int i = 0; i < rows; ++i) {
        // Without a "Frame" column each row counts as -1, so a table with rows fails at its first
        // one, while an empty table passes.
        const int frame = frameColumn < 0 ? -1 : table.GetInt(i, frameColumn, -1);
        if (frame < 0) {
            WriteDebugLogLine(kMsgNegativeFrame);
            return false;
        }
        // The first row sets the base; a motion may start at any frame from 0 up.
        if (i == 0)
            m_firstFrame = frame;
        // Added in 64 bits, as the sum could pass the int range. With rows 5, 6, 8 the third
        // should be 5 + 2 = 7, so 8 fails; a repeated number fails the same way.
        if (static_cast<std::int64_t>(frame) != static_cast<std::int64_t>(m_firstFrame) + i) {
            WriteDebugLogLine(kMsgFrameGap);
            return false;
        }
        m_frames[static_cast<std::size_t>(i)].ReadRow(i, table);
    }
    return true;
}

void CPartsMotionData::Apply(int time, float framesPerSecond, CGUIModel* model) const
{
    if (!model || m_frames.empty())
        return;
    // Signed, so that it compares with positions before the first keyframe; the vector is not
    // empty here.
    const std::int64_t last = static_cast<std::int64_t>(m_frames.size()) - 1;
    // The frame position; anything that is no frame of the motion (no
    // time passing, before the first keyframe, past the last, beyond the
    // int range) is held at the nearer end before it becomes an index.
    const float position = framesPerSecond > 0.0f ? static_cast<float>(time) / (1000.0f / framesPerSecond) : 0.0f;
    // A double holds both the float position and any int frame number exactly.
    const double fromFirst = static_cast<double>(position) - m_firstFrame;
    // Written as a negation so that a NaN position also ends at the first keyframe instead of
    // reaching the casts below.
    if (!(fromFirst > 0.0)) {
        ApplyMotionFrame(m_frames.front(), *model);
        return;
    }
    // Includes the last keyframe itself, which has no successor to blend with; past this point k +
    // 1 is a valid index.
    if (fromFirst >= static_cast<double>(last)) {
        ApplyMotionFrame(m_frames.back(), *model);
        return;
    }
    // The position is now above 0 and below the last frame, so the cast fits and rounds down. At
    // 50 frames per second a frame lasts 20 ms, so 250 ms is position 12.5; with first frame 10, k
    // is 2 and t is 0.5, which blends the keyframes of frames 12 and 13.
    const int frame = static_cast<int>(position);
    const std::size_t k = static_cast<std::size_t>(static_cast<std::int64_t>(frame) - m_firstFrame);
    const float t = position - static_cast<float>(frame);
    if (t == 0.0f) {
        ApplyMotionFrame(m_frames[k], *model);
        return;
    }
    SPartsMotionFrame blended;
    InterpolateMotionFrames(blended, m_frames[k], t, m_frames[k + 1]);
    ApplyMotionFrame(blended, *model);
}

bool LoadPartsMotions(IEXTreeReader* mainData, CPartsMotionMap& motions)
{
    if (!mainData)
        return false;
    const common::CEXTreeReader tree(mainData->GetTree(kMotionTree));
    for (int i = 0; i < tree.GetDataCount(); ++i) {
        const std::string name = tree.GetDataName(i);
        CPartsMotionData motion;
        if (!motion.Load(tree.GetTable(name))) {
            // Follows the line in which Load gave the reason, so the log reads reason first, then
            // the motion's name.
            WriteDebugLogLine(kMsgLoadFailed + name);
            return false;
        }
        motions[name] = std::move(motion);
    }
    return true;
}

// Without a main EX file a null goes on to the other overload, which answers false.
bool LoadPartsMotions(CPartsMotionMap& motions)
{
    mainexfile::CMainEXFile* file = GetMainEXFile();
    return LoadPartsMotions(file ? file->GetMainList() : nullptr, motions);
}

} // namespace partsengine
