/*
 * Plays a numbered run of CGs as a loop. SetCGSequence loads all frames into the list and rewinds;
 * Update turns elapsed time into frame steps, and ApplyBlender shows the current frame while
 * hiding the others. Load and ReadEX both end in SetCGSequence, so restored sprites start at the
 * first frame again once their frames load.
 */
#include "parts/sprites/LoopCGSprite.h"

#include "foundation/common/EXReader.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "foundation/formatter/FormatString.h"
#include "parts/core/PartsModelBlender.h"
#include "parts/sprites/NamePattern.h"
#include "parts/sprites/SpriteArea.h"
#include "parts/sprites/SpriteKeys.h"
#include "parts/sprites/SpriteRecords.h"

#include <climits>
#include <cstdint>

namespace partsengine {

bool CLoopCGSprite::SetCGSequence(const std::string& pattern, int firstNumber, int frameCount, int milliseconds)
{
    const bool same = pattern == m_pattern && firstNumber == m_firstNumber && frameCount == m_frameCount &&
                      milliseconds == m_milliseconds;
    if (!same) {
        std::string name;
        // Tried before the old frames are cleared, so that a bad pattern costs nothing. A count of
        // 0 or less skips the check and leaves an empty sequence.
        if (frameCount > 0 && !FormatNamePattern(pattern, firstNumber, name))
            return false;
        m_frames.Clear();
        for (std::int64_t i = 0; i < frameCount; ++i) {
            // Added in 64 bits: a run starting at INT_MAX stops at its second frame instead of
            // overflowing.
            const std::int64_t number = std::int64_t(firstNumber) + i;
            if (number > INT_MAX || !FormatNamePattern(pattern, int(number), name) || !m_frames.Add().LoadCG(name)) {
                // Only a CG that failed to load has left an entry behind. Failing at i = 3 after
                // Add, the list holds 4 and the last one goes; when the number or the pattern
                // failed, it holds 3 and nothing is removed.
                if (m_frames.GetCount() > i)
                    m_frames.RemoveLast();
                return false;
            }
        }
        // Kept only once every frame has loaded, so repeating a failed call loads again instead of
        // passing for the current sequence.
        m_pattern = pattern;
        m_firstNumber = firstNumber;
        m_frameCount = frameCount;
        m_milliseconds = milliseconds;
    }
    m_current = 0;
    m_accumulated = 0;
    m_firstStepPending = true;
    m_changed = true;
    return true;
}

void CLoopCGSprite::SetArea(const common::CRect& area)
{
    if (area == m_area)
        return;
    m_area = area;
    m_changed = true;
}

CSpriteSurface* CLoopCGSprite::CurrentFrame()
{
    // An index past the end is possible after a failed load, so callers must handle null.
    return m_current >= 0 && m_current < m_frames.GetCount() ? &m_frames[m_current] : nullptr;
}

const CSpriteSurface* CLoopCGSprite::CurrentFrame() const
{
    return m_current >= 0 && m_current < m_frames.GetCount() ? &m_frames[m_current] : nullptr;
}

common::CRect CLoopCGSprite::GetShown() const
{
    const CSpriteSurface* frame = CurrentFrame();
    if (!frame)
        return common::CRect();
    return CutArea(m_area, frame->GetWidth(), frame->GetHeight(), EEmptyArea::kWholeOnlyWhenBothEmpty);
}

int CLoopCGSprite::GetWidth() const { return GetShown().size.cx; }

int CLoopCGSprite::GetHeight() const { return GetShown().size.cy; }

void CLoopCGSprite::ApplyBlender(CPartsModelBlender& blender)
{
    blender.displayArea = {m_area.pos.x, m_area.pos.y, m_area.size.cx, m_area.size.cy};
    // Every frame gets the blender, not just the current one, and the walk ends at the first frame
    // without a sprite.
    for (int i = 0; i < m_frames.GetCount() && m_frames[i].GetSprite(); ++i) {
        m_frames[i].SetShown(i == m_current);
        m_frames[i].ApplyBlender(blender);
    }
}

bool CLoopCGSprite::HitTest(float x, float y, const CPartsModelBlender& blender, bool alphaTest)
{
    CSpriteSurface* frame = CurrentFrame();
    if (!frame)
        return false;
    CPartsModelBlender copy = blender;
    // The copy takes the same area as in ApplyBlender, so the test uses the place where the frame
    // is drawn.
    copy.displayArea = {m_area.pos.x, m_area.pos.y, m_area.size.cx, m_area.size.cy};
    frame->ApplyBlender(copy);
    return frame->HitTest(x, y, alphaTest);
}

void CLoopCGSprite::Update(int elapsed)
{
    // The duration divides below, so anything under 1 must leave here; such a sequence stands
    // still.
    if (m_milliseconds < 1 || m_frames.GetCount() == 0)
        return;
    // The first update after a start is not counted, however much time it reports.
    if (m_firstStepPending) {
        m_firstStepPending = false;
        return;
    }
    // 64 bits: a long pause plus what had accumulated may pass the int range.
    const std::int64_t total = std::int64_t(elapsed > 0 ? elapsed : 0) + m_accumulated;
    // With 100 ms a frame, 30 left over and 250 elapsed, the total is 280: two steps are taken and
    // 80 is carried to the next update.
    m_accumulated = int(total % m_milliseconds);
    const std::int64_t count = m_frames.GetCount();
    // Two steps from frame 3 of 4 give 5 % 4 = 1. The remainder also brings back an index that a
    // failed load left beyond the frames.
    const std::int64_t current = (std::int64_t(m_current) + total / m_milliseconds) % count;
    m_current = int(current < 0 ? current + count : current);
    m_changed = true;
}

// Only the timing starts over; the frame being shown stays.
void CLoopCGSprite::Restart()
{
    m_firstStepPending = true;
    m_accumulated = 0;
    m_changed = true;
}

bool CLoopCGSprite::Save(fileimage::CFileImageMaker& maker) const
{
    maker.WriteString(m_pattern);
    maker.WriteInt32(m_firstNumber);
    maker.WriteInt32(m_frameCount);
    maker.WriteInt32(m_milliseconds);
    WriteRect(maker, m_area);
    return true;
}

bool CLoopCGSprite::Load(int, fileimage::CFileImageAnalyser& reader, bool textureSuspended)
{
    // Set ahead of SetCGSequence, which is what adds the new frames.
    m_frames.SetNewSuspended(textureSuspended);
    std::string pattern;
    std::int32_t first = 0, count = 0, milliseconds = 0;
    common::CRect area;
    if (!reader.ReadCString(pattern) || !reader.ReadInt32(first) || !reader.ReadInt32(count) ||
        !reader.ReadInt32(milliseconds) || !ReadRect(reader, area))
        return false;
    // Reached only with a fully read record; the area is then kept even if the sequence fails to
    // load.
    SetArea(area);
    return SetCGSequence(pattern, first, count, milliseconds);
}

void CLoopCGSprite::DumpEX(std::vector<std::string>& lines) const
{
    lines.push_back(CGNameLine(m_pattern));
    lines.push_back(FormatString("%s = %d", kKeyFirstNumber, m_firstNumber));
    lines.push_back(FormatString("%s = %d", kKeyFrameCount, m_frameCount));
    lines.push_back(FormatString("%s = %d", kKeyFrameMilliseconds, m_milliseconds));
    lines.push_back(AreaLine(m_area));
}

bool CLoopCGSprite::ReadEX(int, IEXTreeReader* node, bool textureSuspended)
{
    m_frames.SetNewSuspended(textureSuspended);
    const common::CEXTreeReader tree(node);
    SetArea(ReadAreaArray(tree, nullptr));
    // The result is dropped: a sequence that does not load still counts as read.
    SetCGSequence(tree.GetString(kKeyCGName, ""), tree.GetInt(kKeyFirstNumber, 0), tree.GetInt(kKeyFrameCount, 0),
                  tree.GetInt(kKeyFrameMilliseconds, 0));
    return true;
}

} // namespace partsengine
