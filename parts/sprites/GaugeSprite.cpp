/*
 * Draws a bar cut to a fraction of its length. The setters mark the sprite changed only when a
 * value differs; ApplyBlender takes the full bar from GetFull, shortens one axis through
 * CutLength, shifts the rest back into place and passes the blender to the surface. HitTest takes
 * the same path on a copy, so only the visible part of the bar is hit.
 */
#include "parts/sprites/GaugeSprite.h"

#include "foundation/common/EXReader.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "foundation/formatter/FormatString.h"
#include "parts/core/PartsModelBlender.h"
#include "parts/sprites/SpriteArea.h"
#include "parts/sprites/SpriteKeys.h"
#include "parts/sprites/SpriteRecords.h"

namespace partsengine {

namespace {

// Save images from this version on carry the reverse flag.
constexpr int kFirstVersionWithReverse = 33;

} // namespace

bool CGaugeSprite::SetCG(const std::string& name)
{
    if (name == m_name)
        return true;
    if (!m_surface.LoadCG(name))
        return false;
    // Stored only after the load succeeds, so the name keeps matching the picture and a failed
    // name can be tried again.
    m_name = name;
    MarkChanged();
    return true;
}

void CGaugeSprite::SetArea(const common::CRect& area)
{
    if (area == m_area)
        return;
    m_area = area;
    MarkChanged();
}

void CGaugeSprite::SetFraction(float numerator, float denominator)
{
    if (numerator == m_numerator && denominator == m_denominator)
        return;
    m_numerator = numerator;
    m_denominator = denominator;
    MarkChanged();
}

void CGaugeSprite::SetReverse(bool on)
{
    if (on == m_reverse)
        return;
    m_reverse = on;
    MarkChanged();
}

common::CRect CGaugeSprite::GetFull() const
{
    return CutArea(m_area, m_surface.GetWidth(), m_surface.GetHeight(), EEmptyArea::kWholeOnlyWhenBothEmpty);
}

int CGaugeSprite::GetWidth() const { return GetFull().size.cx; }

int CGaugeSprite::GetHeight() const { return GetFull().size.cy; }

int CGaugeSprite::CutLength(int length) const
{
    // Negated so that a denominator that is not a number takes this way too, like zero and
    // negative ones: the bar stays whole.
    if (!(m_denominator > 0.0f) || m_numerator == m_denominator)
        return length;
    // Written so that a numerator that is not a number counts as 0.
    const float value = m_numerator > 0.0f ? (m_numerator < m_denominator ? m_numerator : m_denominator) : 0.0f;
    // A length of 200 at 30 / 100 gives 60; at 150 / 100 the value is held to 100 and the full 200
    // remains.
    return TruncateToInt(float(length) * value / m_denominator);
}

void CGaugeSprite::ApplyBlender(CPartsModelBlender& blender)
{
    if (!m_surface.GetSprite())
        return;
    const common::CRect full = GetFull();
    int x = full.pos.x, y = full.pos.y, w = full.size.cx, h = full.size.cy;
    float moveX = 0.0f, moveY = 0.0f;
    if (!m_vertical) {
        const int cut = w >= 1 && h > 0 ? CutLength(w) : w;
        if (m_reverse) {
            // The start moves in the picture and on the screen by the same amount: a reversed bar
            // 200 wide cut to 60 begins 140 further right in both.
            x += w - cut;
            moveX = float(w - cut);
        }
        w = cut;
    } else {
        const int cut = w > 0 && h > 0 ? CutLength(h) : h;
        // The test is the opposite of the horizontal one, because the vertical bar keeps its far
        // end, the bottom, unless reversed.
        if (!m_reverse) {
            y += h - cut;
            moveY = float(h - cut);
        }
        h = cut;
    }
    // A bar cut to nothing is hidden and its empty rectangle is not passed on; HitTest relies on
    // this flag to miss.
    if (w == 0 || h == 0)
        blender.shown = false;
    else
        blender.displayArea = {x, y, w, h};
    blender.Translate(moveX, moveY);
    m_surface.ApplyBlender(blender);
}

bool CGaugeSprite::HitTest(float x, float y, const CPartsModelBlender& blender, bool alphaTest)
{
    CPartsModelBlender copy = blender;
    ApplyBlender(copy);
    return copy.shown && m_surface.HitTest(x, y, alphaTest);
}

bool CGaugeSprite::Save(fileimage::CFileImageMaker& maker) const
{
    maker.WriteString(m_name);
    maker.WriteFloat(m_numerator);
    maker.WriteFloat(m_denominator);
    maker.WriteBool(m_reverse);
    WriteRect(maker, m_area);
    return true;
}

bool CGaugeSprite::Load(int version, fileimage::CFileImageAnalyser& reader, bool textureSuspended)
{
    textureSuspended ? SuspendTexture() : ResumeTexture();
    std::string name;
    float numerator = 0.0f, denominator = 0.0f;
    bool reverse = false;
    common::CRect area;
    // The whole record is read before any value is set, so a short one leaves the bar's values as
    // they were. Images before version 33 have no flag and load as not reversed.
    if (!reader.ReadCString(name) || !reader.ReadFloat(numerator) || !reader.ReadFloat(denominator) ||
        (version >= kFirstVersionWithReverse && !reader.ReadBool(reverse)) || !ReadRect(reader, area))
        return false;
    // A CG that does not load ends here, with the old area, direction and fraction still in place.
    if (!SetCG(name))
        return false;
    SetArea(area);
    SetReverse(reverse);
    SetFraction(numerator, denominator);
    return true;
}

void CGaugeSprite::DumpEX(std::vector<std::string>& lines) const
{
    lines.push_back(CGNameLine(m_name));
    lines.push_back(FormatString("%s = %f", kKeyDenominator, m_denominator));
    lines.push_back(FormatString("%s = %f", kKeyNumerator, m_numerator));
    lines.push_back(FormatString("%s = %d", kKeyReverse, m_reverse ? 1 : 0));
    lines.push_back(AreaLine(m_area));
}

bool CGaugeSprite::ReadEX(int, IEXTreeReader* node, bool textureSuspended)
{
    textureSuspended ? SuspendTexture() : ResumeTexture();
    const common::CEXTreeReader tree(node);
    SetArea(ReadAreaArray(tree, nullptr));
    SetCG(tree.GetString(kKeyCGName, ""));
    // A denominator that is absent or not finite becomes 0, which CutLength shows as the full bar.
    // Unlike in Load, a failed SetCG does not stop the remaining values from being set.
    SetFraction(FiniteOrZero(tree.GetFloat(kKeyNumerator, 0.0f)), FiniteOrZero(tree.GetFloat(kKeyDenominator, 0.0f)));
    SetReverse(tree.GetInt(kKeyReverse, 0) != 0);
    return true;
}

} // namespace partsengine
