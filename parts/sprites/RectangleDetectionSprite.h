#pragma once

#include "foundation/common/RefCounter.h"
#include "foundation/common/ValueRecords.h"
#include "parts/core/PartRectHitTest.h"
#include "parts/core/PartsMatrix.h"
#include "parts/sprites/Sprite.h"

namespace partsengine {

// Draws nothing and answers hits for the part's rectangle (rectangle mode)
// or for a free quadrilateral of corners in screen pixels relative to the
// part's projected position.
class CRectangleDetectionSprite final : public common::SuicideRefCounter<CSprite> {
public:
    enum ECorner { kTopLeft, kTopRight, kBottomLeft, kBottomRight };

    CRectangleDetectionSprite();

    int GetType() const override { return kSpriteRectangleDetection; }
    bool HasSprite() const override { return true; }
    bool HitTest(float x, float y, const CPartsModelBlender& blender, bool alphaTest) override;
    bool GetHitRectangle(bool alphaTest, int& width, int& height) override;
    int GetWidth() const override;
    int GetHeight() const override;
    bool Save(fileimage::CFileImageMaker& maker) const override;
    bool Load(int version, fileimage::CFileImageAnalyser& reader, bool textureSuspended) override;
    void DumpEX(std::vector<std::string>& lines) const override;
    bool ReadEX(int version, IEXTreeReader* node, bool textureSuspended) override;

    // Rectangle mode with corners (0, 0), (w, 0), (0, h), (w, h).
    void SetRectangle(float width, float height);
    // The four corners, rectangle mode off.
    void SetQuadrilateral(const SScreenPoint (&corners)[4]);
    void SetArea(const common::CRect& area);
    // In rectangle mode the plain part's update puts the corners around
    // the sprite's size grown by (dx, dy).
    void RefreshCorners(int dx, int dy);

    bool IsRectangleMode() const { return m_rectangleMode; }
    const SScreenPoint& GetCorner(ECorner corner) const { return m_corners[corner]; }
    const common::CRect& GetArea() const { return m_area; }

private:
    // Rectangle mode: the rectangle cut by the area; else the extent of
    // the four corners. Worked out whenever corners, area or mode change
    // (KeepSize): the input step asks for it every frame.
    const common::CSize& GetSize() const { return m_size; }
    void KeepSize();

    SScreenPoint m_corners[4] = {};
    common::CRect m_area;
    bool m_rectangleMode = true;
    // The mode and size as KeepSize last worked them out.
    bool m_keptMode = true;
    common::CSize m_size;
    CPartRectHitTest m_rectangleHit;
};

} // namespace partsengine
