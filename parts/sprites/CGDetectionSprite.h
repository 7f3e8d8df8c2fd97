#pragma once

#include "foundation/common/RefCounter.h"
#include "foundation/common/ValueRecords.h"
#include "parts/sprites/DetectionMask.h"
#include "parts/sprites/Sprite.h"

#include <string>

namespace partsengine {

// Draws nothing: keeps a CG's alpha as a hit mask, so that a part reacts
// only where the CG is not transparent.
class CCGDetectionSprite final : public common::SuicideRefCounter<CSprite> {
public:
    CCGDetectionSprite() = default;

    // True when the name is unchanged; a missing CG is logged and keeps the
    // old name and size with an empty mask, so that nothing hits.
    bool SetCG(const std::string& name);
    void SetArea(const common::CRect& area);

    const std::string& GetCGName() const { return m_name; }
    const common::CRect& GetArea() const { return m_area; }

    int GetType() const override { return kSpriteCGDetection; }
    bool IsChanged() const override { return m_changed; }
    void ClearChanged() override { m_changed = false; }
    bool HasSprite() const override { return true; }
    bool HitTest(float x, float y, const CPartsModelBlender& blender, bool alphaTest) override;
    int GetWidth() const override { return m_mask.GetShown(m_area).size.cx; }
    int GetHeight() const override { return m_mask.GetShown(m_area).size.cy; }
    bool Save(fileimage::CFileImageMaker& maker) const override;
    bool Load(int version, fileimage::CFileImageAnalyser& reader, bool textureSuspended) override;
    void DumpEX(std::vector<std::string>& lines) const override;
    bool ReadEX(int version, IEXTreeReader* node, bool textureSuspended) override;

private:
    std::string m_name;
    CDetectionMask m_mask;
    common::CRect m_area;
    bool m_changed = true;
};

} // namespace partsengine
