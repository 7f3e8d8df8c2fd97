#pragma once

#include "foundation/common/RefCounter.h"
#include "foundation/common/ValueRecords.h"
#include "parts/sprites/Sprite.h"
#include "parts/sprites/SingleSurfaceSprite.h"
#include "parts/sprites/SpriteSurface.h"

#include <string>

namespace partsengine {

// A CG cut to the fraction numerator / denominator: the horizontal gauge
// shows its left part (the right part when reversed), the vertical gauge its
// bottom part (the top part when reversed). The cut bar stays where it lies
// in the full bar.
class CGaugeSprite : public CSingleSurfaceSprite {
public:
    // True at once for the current name; a CG that does not load keeps the
    // old name and picture.
    bool SetCG(const std::string& name);
    void SetArea(const common::CRect& area);
    void SetFraction(float numerator, float denominator);
    void SetReverse(bool on);

    const std::string& GetCGName() const { return m_name; }
    float GetNumerator() const { return m_numerator; }
    float GetDenominator() const { return m_denominator; }
    bool IsReversed() const { return m_reverse; }
    const common::CRect& GetArea() const { return m_area; }

    void ApplyBlender(CPartsModelBlender& blender) override;
    bool HitTest(float x, float y, const CPartsModelBlender& blender, bool alphaTest) override;
    // The full bar's size, whatever the fraction.
    int GetWidth() const override;
    int GetHeight() const override;
    bool Save(fileimage::CFileImageMaker& maker) const override;
    bool Load(int version, fileimage::CFileImageAnalyser& reader, bool textureSuspended) override;
    void DumpEX(std::vector<std::string>& lines) const override;
    bool ReadEX(int version, IEXTreeReader* node, bool textureSuspended) override;

protected:
    explicit CGaugeSprite(bool vertical) : m_vertical(vertical) {}

private:
    common::CRect GetFull() const;
    // The fraction of length shown: length itself unless the fraction cuts.
    int CutLength(int length) const;

    bool m_vertical;
    std::string m_name;
    float m_numerator = 100.0f;
    float m_denominator = 100.0f;
    bool m_reverse = false;
    common::CRect m_area;
};

class CHGaugeSprite final : public CGaugeSprite {
public:
    CHGaugeSprite() : CGaugeSprite(false) {}
    int GetType() const override { return kSpriteHGauge; }
};

class CVGaugeSprite final : public CGaugeSprite {
public:
    CVGaugeSprite() : CGaugeSprite(true) {}
    int GetType() const override { return kSpriteVGauge; }
};

} // namespace partsengine
