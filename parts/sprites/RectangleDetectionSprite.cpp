/*
 * Answers mouse hits for an invisible rectangle or free quadrilateral; in either mode the shape is
 * the same four corners. Setters, Load and ReadEX write corners, mode and area, then call
 * KeepSize, which works out the size that GetWidth, GetHeight and GetHitRectangle answer from. A
 * new way of changing those fields must end in KeepSize too, or the size goes stale. HitTest uses
 * the kept size in rectangle mode and the corners themselves otherwise.
 */
#include "parts/sprites/RectangleDetectionSprite.h"

#include "foundation/common/EXReader.h"
#include "foundation/formatter/FormatString.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "parts/core/PartHitRecord.h"
#include "parts/core/PartsModelBlender.h"
#include "parts/core/ViewMetrics.h"
#include "parts/sprites/SpriteArea.h"
#include "parts/sprites/SpriteKeys.h"
#include "parts/sprites/SpriteRecords.h"

#include <algorithm>
#include <cmath>

namespace partsengine {

namespace {

// Indexed by the same numbers as ECorner and m_corners, so the order here must follow the enum, or
// DumpEX and ReadEX would swap corners.
const char* const kCornerKeys[4] = {kKeyTopLeft, kKeyTopRight, kKeyBottomLeft, kKeyBottomRight};

} // namespace

CRectangleDetectionSprite::CRectangleDetectionSprite()
{
    KeepSize();
}

void CRectangleDetectionSprite::SetRectangle(float width, float height)
{
    m_rectangleMode = true;
    m_corners[kTopLeft] = {0.0f, 0.0f};
    m_corners[kTopRight] = {width, 0.0f};
    m_corners[kBottomLeft] = {0.0f, height};
    m_corners[kBottomRight] = {width, height};
    KeepSize();
}

void CRectangleDetectionSprite::SetQuadrilateral(const SScreenPoint (&corners)[4])
{
    m_rectangleMode = false;
    std::copy(std::begin(corners), std::end(corners), m_corners);
    KeepSize();
}

// The area is kept in both modes but only cuts the size in rectangle mode.
void CRectangleDetectionSprite::SetArea(const common::CRect& area)
{
    m_area = area;
    KeepSize();
}

// Does nothing for a quadrilateral, whose corners are the caller's own. The sums are made in 64
// bits so that a large dx or dy cannot overflow before the conversion to float.
void CRectangleDetectionSprite::RefreshCorners(int dx, int dy)
{
    if (!m_rectangleMode)
        return;
    const float right = float(std::int64_t(dx) + GetWidth());
    const float bottom = float(std::int64_t(dy) + GetHeight());
    SetRectangle(right, bottom);
}

void CRectangleDetectionSprite::KeepSize()
{
    const common::CSize last = m_size;
    const bool lastMode = m_keptMode;
    m_keptMode = m_rectangleMode;
    if (m_rectangleMode) {
        // Only the size of the cut is kept, not its place. Corners for 100.7 x 50 with an area at
        // (10, 0) of 200 x 20 give 90 x 20: the width is truncated to 100 and loses the 10 on the
        // left.
        m_size = CutArea(m_area, TruncateToInt(m_corners[kTopRight].x), TruncateToInt(m_corners[kBottomLeft].y),
                         EEmptyArea::kWholePicture)
                     .size;
    } else {
        // The corners may come in any arrangement, so the extent is searched over all four: x
        // values 10, 60.8, 0 and 50 give a width of 60.
        SScreenPoint low = m_corners[0], high = m_corners[0];
        for (const SScreenPoint& corner : m_corners) {
            low = {std::min(low.x, corner.x), std::min(low.y, corner.y)};
            high = {std::max(high.x, corner.x), std::max(high.y, corner.y)};
        }
        m_size = common::CSize(TruncateToInt(high.x - low.x), TruncateToInt(high.y - low.y));
    }
    // What the input step keeps of the part's hit test holds while the
    // rectangle keeps its size.
    if (m_size.cx != last.cx || m_size.cy != last.cy || m_rectangleMode != lastMode)
        NoteHitShapeChange();
}

int CRectangleDetectionSprite::GetWidth() const { return GetSize().cx; }

int CRectangleDetectionSprite::GetHeight() const { return GetSize().cy; }

bool CRectangleDetectionSprite::HitTest(float x, float y, const CPartsModelBlender& blender, bool)
{
    if (m_rectangleMode) {
        const common::CSize& size = GetSize();
        return m_rectangleHit.Contains(x, y, blender, size.cx, size.cy);
    }
    // The corners hang from the part's place on screen, in view pixels
    // scaled as the window shows them; the part's own scale and turns do
    // not apply.
    float originX = 0.0f, originY = 0.0f;
    // The part's own origin (0, 0) goes in and comes back as its screen position. It is truncated
    // to whole pixels before the point is made relative to it.
    TransformPointToScreen(originX, originY, blender.transform.centreX, blender.transform.centreY,
                           blender.transform.matrix, blender.GetProjection());
    const float localX = x - float(TruncateToInt(originX));
    const float localY = y - float(TruncateToInt(originY));
    const float scale = GetWindowScale();
    SScreenPoint corners[4];
    // At a window scale of 1.5 a corner at (100, 40) is tested at (150, 60).
    for (int i = 0; i < 4; ++i)
        corners[i] = {m_corners[i].x * scale, m_corners[i].y * scale};
    return IsPointInQuad(localX, localY, corners);
}

// On false, width and height are left as they were.
bool CRectangleDetectionSprite::GetHitRectangle(bool, int& width, int& height)
{
    if (!m_rectangleMode)
        return false;
    width = m_size.cx;
    height = m_size.cy;
    return true;
}

// The record is the mode byte, the x and y of each corner in enum order, then the area. Load reads
// the same sequence, so both must change together.
bool CRectangleDetectionSprite::Save(fileimage::CFileImageMaker& maker) const
{
    const std::uint8_t mode = m_rectangleMode ? 1 : 0;
    maker.WriteBytes(&mode, 1);
    for (const SScreenPoint& corner : m_corners) {
        maker.WriteFloat(corner.x);
        maker.WriteFloat(corner.y);
    }
    WriteRect(maker, m_area);
    return true;
}

bool CRectangleDetectionSprite::Load(int, fileimage::CFileImageAnalyser& reader, bool)
{
    // Everything is read into locals first, so a short record returns false with the sprite
    // unchanged.
    std::int8_t mode = 0;
    SScreenPoint corners[4];
    common::CRect area;
    if (!reader.ReadInt8(mode))
        return false;
    for (SScreenPoint& corner : corners)
        if (!reader.ReadFloat(corner.x) || !reader.ReadFloat(corner.y))
            return false;
    if (!ReadRect(reader, area))
        return false;
    // Any mode byte other than 1 reads as a quadrilateral.
    m_rectangleMode = mode == 1;
    std::copy(std::begin(corners), std::end(corners), m_corners);
    m_area = area;
    KeepSize();
    return true;
}

void CRectangleDetectionSprite::DumpEX(std::vector<std::string>& lines) const
{
    lines.push_back(FormatString("%s = %d", kKeyRectangleMode, m_rectangleMode ? 1 : 0));
    for (int i = 0; i < 4; ++i)
        lines.push_back(FormatString("%s = [%f, %f]", kCornerKeys[i], m_corners[i].x, m_corners[i].y));
    lines.push_back(AreaLine(m_area));
}

bool CRectangleDetectionSprite::ReadEX(int, IEXTreeReader* node, bool)
{
    const common::CEXTreeReader tree(node);
    // A missing mode key reads as 0, a quadrilateral, although a newly built sprite starts in
    // rectangle mode. Missing coordinates become 0.
    m_rectangleMode = tree.GetInt(kKeyRectangleMode, 0) == 1;
    for (int i = 0; i < 4; ++i) {
        const common::CEXArrayReader corner(tree.GetArray(kCornerKeys[i]));
        m_corners[i] = {FiniteOrZero(corner.GetFloat(0, 0.0f)), FiniteOrZero(corner.GetFloat(1, 0.0f))};
    }
    m_area = ReadAreaArray(tree, nullptr);
    KeepSize();
    return true;
}

} // namespace partsengine
