#pragma once

#include "foundation/common/RefCounter.h"
#include "foundation/common/ValueRecords.h"
#include "graphics/textsurface/TextSurfaceProperty.h"
#include "parts/sprites/Sprite.h"
#include "parts/sprites/SpriteSurfaceList.h"

#include <string>
#include <vector>

namespace partsengine {

// An integer shown as a row of glyphs (the ten digits, a minus sign and a
// thousands comma), each drawn from one CG per glyph (display type 0), from
// a cell of one CG (1) or in a font (2). The glyphs are rebuilt when the
// value or a setting changes and laid side by side on every blender update.
class CNumeralSprite final : public common::SuicideRefCounter<CSprite> {
public:
    static constexpr int kMinusGlyph = 10;
    static constexpr int kCommaGlyph = 11;
    static constexpr int kGlyphCount = 12;
    // A digit count above this counts as this.
    static constexpr int kMaxDigits = 1024;

    CNumeralSprite() = default;

    // Display type 0: a pattern with exactly one integer conversion (else
    // false, nothing changed), formatted with the glyph index.
    bool SetCG(const std::string& pattern);
    // Display type 1: the cells of one CG; widths by glyph index.
    void SetCGWidths(const std::string& name, const std::vector<int>& widths);
    // Display type 2.
    void SetFont(const textsurface::CTextSurfaceProperty& font);
    void SetFullWidth(bool on);
    void SetComma(bool on);
    void SetZeroPadding(bool on);
    void SetSpacing(int spacing);
    void SetDigits(int count);
    void SetArea(const common::CRect& area);
    // Always rebuilds.
    void SetValue(int value);
    // 0 to 2; another number is refused.
    bool SetDisplayType(int type);

    const std::string& GetCGName() const { return m_name; }
    int GetDisplayType() const { return m_displayType; }
    int GetValue() const { return m_value; }
    const std::vector<int>& GetWidths() const { return m_widths; }
    const textsurface::CTextSurfaceProperty& GetFont() const { return m_font; }
    bool IsFullWidth() const { return m_fullWidth; }
    bool HasComma() const { return m_comma; }
    int GetSpacing() const { return m_spacing; }
    int GetDigits() const { return m_digits; }
    bool IsZeroPadded() const { return m_zeroPadding; }
    const common::CRect& GetArea() const { return m_area; }
    const std::vector<int>& GetGlyphIndices() const { return m_indices; }
    CSpriteSurface& GetGlyph(int index) { return m_glyphs[index]; }
    int GetGlyphCount() const { return m_glyphs.GetCount(); }

    // The glyph indices of value, most significant first: digits (at least
    // digits of them), commas between groups of three when comma is on, and
    // the minus sign in front of a negative value (worked in 64 bits, so the
    // lowest int shows its digits too).
    static std::vector<int> MakeGlyphList(int value, int digits, bool comma);
    void BuildDigits();

    int GetType() const override { return kSpriteNumeral; }
    bool IsChanged() const override { return m_changed; }
    void ClearChanged() override { m_changed = false; }
    void AddToDrawList() override { m_glyphs.AddToDrawList(); }
    void ApplyBlender(CPartsModelBlender& blender) override { Layout(blender); }
    void SetMipmap(bool on) override { m_glyphs.SetMipmap(on); }
    bool HasSprite() const override { return m_glyphs.GetCount() > 0; }
    bool HitTest(float x, float y, const CPartsModelBlender& blender, bool alphaTest) override;
    int GetWidth() const override;
    int GetHeight() const override;
    void SuspendTexture() override { m_glyphs.SetTextureSuspended(true); }
    void ResumeTexture() override { m_glyphs.SetTextureSuspended(false); }
    bool Save(fileimage::CFileImageMaker& maker) const override;
    bool Load(int version, fileimage::CFileImageAnalyser& reader, bool textureSuspended) override;
    void DumpEX(std::vector<std::string>& lines) const override;
    bool ReadEX(int version, IEXTreeReader* node, bool textureSuspended) override;
    void CollectSprites(std::vector<CSpriteSurface*>& list) override { m_glyphs.CollectSprites(list); }

private:
    bool LoadGlyph(CSpriteSurface& glyph, int index) const;
    common::CRect GetShown() const;
    void Layout(const CPartsModelBlender& blender);

    std::string m_name;
    int m_displayType = 0;
    std::vector<int> m_widths = std::vector<int>(kGlyphCount, 0);
    textsurface::CTextSurfaceProperty m_font;
    bool m_fullWidth = false;
    int m_value = 0;
    bool m_comma = false;
    int m_spacing = 0;
    int m_digits = 0;
    bool m_zeroPadding = true;
    std::vector<int> m_indices;
    CSpriteSurfaceList m_glyphs;
    int m_totalWidth = 0;
    int m_totalHeight = 0;
    common::CRect m_area;
    bool m_changed = true;
};

} // namespace partsengine
