/*
 * Turns an integer into a row of glyph indices, loads a surface for each one and places the
 * visible parts under the caller's blender. Setters that alter the glyphs end in BuildDigits,
 * which discards the row, makes it again and measures its full size. The area is applied later, in
 * GetShown and Layout, so changing it needs no rebuild. Save and Load share one fixed field order,
 * while DumpEX and ReadEX go by key; both readers finish through the setters, so the glyphs follow
 * the loaded state.
 */
#include "parts/sprites/NumeralSprite.h"

#include "foundation/common/EXReader.h"
#include "foundation/common/FloatToInt.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "foundation/formatter/FormatString.h"
#include "graphics/ririduri/Sprite.h"
#include "graphics/textsurface/TextSurfaceManager.h"
#include "parts/core/PartsModelBlender.h"
#include "parts/sprites/NamePattern.h"
#include "parts/sprites/SpriteArea.h"
#include "parts/sprites/SpriteKeys.h"
#include "parts/sprites/SpriteRecords.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace partsengine {

namespace {

// Both text tables are indexed by glyph index: a digit sits at its own value, and the last two
// entries must stay at kMinusGlyph and kCommaGlyph.
constexpr const char* kHalfWidthTexts[CNumeralSprite::kGlyphCount] = {"0", "1", "2", "3", "4", "5",
                                                                       "6", "7", "8", "9", "-", ","};
// The full-width digits, minus sign and comma of code page 932.
constexpr const char* kFullWidthTexts[CNumeralSprite::kGlyphCount] = {
    "\x82\x4f", "\x82\x50", "\x82\x51", "\x82\x52", "\x82\x53", "\x82\x54",
    "\x82\x55", "\x82\x56", "\x82\x57", "\x82\x58", "\x81\x7c", "\x81\x43"};

// A CG cell is cut to the CG's height.
constexpr int kCellHeight = 65535;

bool SameFont(const textsurface::CTextSurfaceProperty& a, const textsurface::CTextSurfaceProperty& b)
{
    // These six fields are also the ones Save writes; a font equal in all of them causes no
    // rebuild in SetFont.
    return a.fontType == b.fontType && a.size == b.size && a.color == b.color && a.weight == b.weight &&
           a.edgeWeight == b.edgeWeight && a.edgeColor == b.edgeColor;
}

std::string ColorText(const SColor& color) { return FormatString("[%d, %d, %d]", color.r, color.g, color.b); }

SColor ReadColorArray(const common::CEXTreeReader& tree, const char* key)
{
    // An absent component reads as 0. Alpha is not part of the text form, so the colour is made
    // opaque.
    const common::CEXArrayReader array(tree.GetArray(key));
    SColor color;
    color.Set(array.GetInt(0, 0), array.GetInt(1, 0), array.GetInt(2, 0), 255);
    return color;
}

void WriteColor(fileimage::CFileImageMaker& maker, const SColor& color)
{
    // Blue goes first and alpha is left out; ReadColor must take the components in the same order
    // and sets alpha to 255.
    maker.WriteInt32(color.b);
    maker.WriteInt32(color.g);
    maker.WriteInt32(color.r);
}

bool ReadColor(fileimage::CFileImageAnalyser& reader, SColor& color)
{
    // Read into locals first, so a short image leaves the caller's colour as it was.
    std::int32_t b = 0, g = 0, r = 0;
    if (!reader.ReadInt32(b) || !reader.ReadInt32(g) || !reader.ReadInt32(r))
        return false;
    color.Set(r, g, b, 255);
    return true;
}

// The empty pattern names no CG: every glyph stays empty.
bool IsUsablePattern(const std::string& pattern)
{
    // A trial run with 0 is enough, because the checks depend on the pattern and not on the
    // number; the formatted name is thrown away.
    std::string name;
    return pattern.empty() || FormatNamePattern(pattern, 0, name);
}

} // namespace

std::vector<int> CNumeralSprite::MakeGlyphList(int value, int digits, bool comma)
{
    // Widened before negating, since the lowest int, -2147483648, has no positive counterpart in
    // 32 bits.
    std::uint64_t magnitude = value < 0 ? std::uint64_t(-std::int64_t(value)) : std::uint64_t(value);
    std::vector<int> numerals;
    // Digits come out lowest first. The body runs at least once, so the value 0 still gives one
    // digit and the row is never empty.
    do {
        numerals.push_back(int(magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    // Zeros added here end up in front after the reversal: 42 with digits 5 becomes 0 0 0 4 2. The
    // limit is repeated here because this static method can be called without SetDigits.
    while (int(numerals.size()) < std::min(digits, kMaxDigits))
        numerals.push_back(0);
    std::vector<int> list;
    for (std::size_t i = 0; i < numerals.size(); ++i) {
        // Groups are counted from the ones digit. For -1234 with commas the list grows as 4 3 2
        // comma 1 minus and is reversed to minus 1 comma 2 3 4. Padding zeros are grouped like
        // other digits.
        if (comma && i > 0 && i % 3 == 0)
            list.push_back(kCommaGlyph);
        list.push_back(numerals[i]);
    }
    if (value < 0)
        list.push_back(kMinusGlyph);
    std::reverse(list.begin(), list.end());
    return list;
}

bool CNumeralSprite::LoadGlyph(CSpriteSurface& glyph, int index) const
{
    switch (m_displayType) {
    case 0: {
        std::string name;
        // An empty name is the valid "no CG" setting, so it stops here before any formatting.
        // Otherwise the pattern receives the glyph index, 10 for the minus sign and 11 for the
        // comma.
        return !m_name.empty() && FormatNamePattern(m_name, index, name) && glyph.LoadCG(name);
    }
    case 1: {
        if (index >= int(m_widths.size()))
            return false;
        // Cells lie side by side in index order, so a cell starts where the widths before it end:
        // with widths 10, 12 and 8, glyph 2 starts at 22. The sum is kept in 64 bits and saturated
        // afterwards.
        std::int64_t x = 0;
        for (int i = 0; i < index; ++i)
            x += m_widths[std::size_t(i)];
        return glyph.LoadCGPart(m_name, common::CRect(SaturateToInt(x), 0, m_widths[std::size_t(index)], kCellHeight),
                                false);
    }
    case 2: {
        textsurface::CTextSurfaceManager* manager = textsurface::GetTextSurfaceManager();
        ISurface* surface = manager ? manager->GetTextSurface(m_font, m_fullWidth ? kFullWidthTexts[index]
                                                                                   : kHalfWidthTexts[index])
                                    : nullptr;
        if (!surface)
            return false;
        // The reference obtained from the manager is given back only after the glyph has been
        // handed the surface.
        glyph.SetSurface(surface);
        surface->Release();
        return true;
    }
    default:
        return false;
    }
}

void CNumeralSprite::BuildDigits()
{
    // From here on m_glyphs and m_indices run in parallel, one entry each per position; the
    // padding loop below relies on that.
    m_glyphs.Clear();
    m_indices = MakeGlyphList(m_value, m_digits, m_comma);
    std::int64_t width = 0;
    int height = 0;
    for (const int index : m_indices) {
        CSpriteSurface& glyph = m_glyphs.Add();
        // The result is ignored on purpose of position: a glyph that can't be loaded still keeps
        // its place in the row, so the two lists stay the same length.
        LoadGlyph(glyph, index);
        width += glyph.GetWidth();
        height = std::max(height, glyph.GetHeight());
    }
    // Spacing lies only between glyphs: three glyphs 10 wide with spacing 2 give 30 + 4 = 34.
    // Hidden leading zeros count too, since the width is summed before they are hidden.
    width += std::int64_t(m_glyphs.GetCount() - 1) * m_spacing;
    // A negative spacing can pull the sum below zero and a large one can push it past int, hence
    // the 64-bit sum and the clamp.
    m_totalWidth = int(std::clamp<std::int64_t>(width, 0, INT_MAX));
    m_totalHeight = height;
    // Leading zeros (and the commas among them) follow the padding flag;
    // the last glyph always shows.
    for (int i = 0; i + 1 < m_glyphs.GetCount(); ++i) {
        if (m_indices[std::size_t(i)] != 0 && m_indices[std::size_t(i)] != kCommaGlyph)
            break;
        m_glyphs[i].SetShown(m_zeroPadding);
    }
    m_changed = true;
}

bool CNumeralSprite::SetCG(const std::string& pattern)
{
    if (pattern == m_name && m_displayType == 0)
        return true;
    // Tested before anything is assigned, so a refused pattern leaves the name, the type and the
    // glyphs as they were.
    if (!IsUsablePattern(pattern))
        return false;
    m_name = pattern;
    m_displayType = 0;
    BuildDigits();
    return true;
}

void CNumeralSprite::SetCGWidths(const std::string& name, const std::vector<int>& widths)
{
    if (name == m_name && m_displayType == 1 && widths == m_widths)
        return;
    m_name = name;
    m_widths = widths;
    // A short list is filled up with zero widths and a long one is cut, so there is one width per
    // glyph index.
    m_widths.resize(kGlyphCount, 0);
    m_displayType = 1;
    BuildDigits();
}

void CNumeralSprite::SetFont(const textsurface::CTextSurfaceProperty& font)
{
    if (SameFont(font, m_font) && m_displayType == 2)
        return;
    m_font = font;
    m_displayType = 2;
    BuildDigits();
}

void CNumeralSprite::SetFullWidth(bool on)
{
    if (on == m_fullWidth)
        return;
    m_fullWidth = on;
    BuildDigits();
}

void CNumeralSprite::SetComma(bool on)
{
    if (on == m_comma)
        return;
    m_comma = on;
    BuildDigits();
}

void CNumeralSprite::SetZeroPadding(bool on)
{
    if (on == m_zeroPadding)
        return;
    m_zeroPadding = on;
    BuildDigits();
}

void CNumeralSprite::SetSpacing(int spacing)
{
    if (spacing == m_spacing)
        return;
    m_spacing = spacing;
    BuildDigits();
}

void CNumeralSprite::SetDigits(int count)
{
    // Clamped before the comparison, so a count of 5000 when 1024 is already set causes no
    // rebuild.
    count = std::clamp(count, 0, kMaxDigits);
    if (count == m_digits)
        return;
    m_digits = count;
    BuildDigits();
}

void CNumeralSprite::SetArea(const common::CRect& area)
{
    if (area == m_area)
        return;
    // The glyphs stay valid, as the area only cuts what Layout shows of them; marking the change
    // is enough.
    m_area = area;
    m_changed = true;
}

void CNumeralSprite::SetValue(int value)
{
    // There is no test for an equal value: Load and ReadEX count on this rebuild to make the
    // glyphs anew under the suspension state they have just set.
    m_value = value;
    BuildDigits();
}

bool CNumeralSprite::SetDisplayType(int type)
{
    if (type < 0 || type > 2)
        return false;
    // Only the source changes; name, widths and font keep their values, so the new type works with
    // whatever was set for it before.
    if (type != m_displayType) {
        m_displayType = type;
        BuildDigits();
    }
    return true;
}

common::CRect CNumeralSprite::GetShown() const
{
    return CutArea(m_area, m_totalWidth, m_totalHeight, EEmptyArea::kWholeOnlyWhenBothEmpty);
}

int CNumeralSprite::GetWidth() const { return GetShown().size.cx; }

int CNumeralSprite::GetHeight() const { return GetShown().size.cy; }

void CNumeralSprite::Layout(const CPartsModelBlender& blender)
{
    const common::CRect shown = GetShown();
    const std::int64_t areaLeft = shown.pos.x;
    const std::int64_t areaRight = areaLeft + shown.size.cx;
    // The origin is worked out from the size of the whole visible row, not from single glyphs, so
    // the row moves as one piece.
    const int offsetX = OriginOffsetX(blender.originMode, shown.size.cx);
    const int offsetY = OriginOffsetY(blender.originMode, shown.size.cy);
    // Each glyph shows what of it lies inside the area, placed where it lies
    // in the row measured from the area's left edge.
    std::int64_t x = 0;
    for (int i = 0; i < m_glyphs.GetCount(); ++i) {
        CSpriteSurface& glyph = m_glyphs[i];
        const std::int64_t width = glyph.GetWidth();
        // With an area from 15 to 35 and glyphs 10 wide without spacing, glyph 0 gets a visible
        // width of -5 and is hidden. Glyph 1 spans 10 to 20, so it shows 5 pixels starting at its
        // own column 5, placed at offset 0.
        const std::int64_t left = std::max(x, areaLeft);
        const std::int64_t visibleWidth = std::min(x + width, areaRight) - left;
        // All glyphs share the row's top edge, so one that ends above the area's top gets zero or
        // less here and is hidden.
        const std::int64_t visibleHeight = std::min<std::int64_t>(shown.size.cy, glyph.GetHeight() - shown.pos.y);
        // Each glyph starts from a fresh copy of the caller's blender, so translations do not add
        // up along the row.
        CPartsModelBlender copy = blender;
        copy.Translate(float(left - areaLeft + offsetX), float(offsetY));
        copy.displayArea = {SaturateToInt(left - x), shown.pos.y,
                            SaturateToInt(std::max<std::int64_t>(visibleWidth, 0)),
                            SaturateToInt(std::max<std::int64_t>(visibleHeight, 0))};
        copy.shown = blender.shown && visibleWidth > 0 && visibleHeight > 0;
        // The row's origin offset is already in the translation, so the glyphs get a fixed mode
        // instead of the caller's.
        copy.originMode = 1;
        glyph.ApplyBlender(copy);
        // Advances by the full width even when the glyph is cut or hidden, which keeps the later
        // glyphs in their places.
        x += width + m_spacing;
    }
}

bool CNumeralSprite::HitTest(float x, float y, const CPartsModelBlender& blender, bool alphaTest)
{
    // Places the glyphs for this blender first; otherwise the test would use the positions of the
    // last layout.
    Layout(blender);
    for (int i = 0; i < m_glyphs.GetCount(); ++i) {
        const CSpriteSurface& glyph = m_glyphs[i];
        if (glyph.GetSprite() && glyph.GetSprite()->shown && glyph.HitTest(x, y, alphaTest))
            return true;
    }
    return false;
}

bool CNumeralSprite::Save(fileimage::CFileImageMaker& maker) const
{
    // Load reads these fields by position, so order and widths must change in both together.
    // Everything is written whatever the display type, including the sources not in use.
    maker.WriteString(m_name);
    maker.WriteInt32(m_displayType);
    maker.WriteInt32(int(m_widths.size()));
    for (const int width : m_widths)
        maker.WriteInt32(width);
    maker.WriteInt32(m_value);
    maker.WriteBool(m_comma);
    maker.WriteInt32(m_spacing);
    maker.WriteInt32(m_font.fontType);
    maker.WriteInt32(m_font.size);
    WriteColor(maker, m_font.color);
    maker.WriteFloat(m_font.weight);
    maker.WriteFloat(m_font.edgeWeight);
    WriteColor(maker, m_font.edgeColor);
    maker.WriteBool(m_fullWidth);
    maker.WriteInt32(m_digits);
    maker.WriteBool(m_zeroPadding);
    WriteRect(maker, m_area);
    return true;
}

bool CNumeralSprite::Load(int, fileimage::CFileImageAnalyser& reader, bool textureSuspended)
{
    std::string name;
    std::int32_t type = 0, count = 0, value = 0, spacing = 0, digits = 0;
    bool comma = false, fullWidth = false, zeroPadding = false;
    textsurface::CTextSurfaceProperty font;
    common::CRect area;
    // Each width takes four bytes, so a count larger than the remaining data allows is refused
    // before the vector is allocated. The negative check must come first, ahead of the cast to an
    // unsigned size.
    if (!reader.ReadCString(name) || !reader.ReadInt32(type) || !reader.ReadInt32(count) || count < 0 ||
        std::size_t(count) > reader.Remaining() / 4)
        return false;
    std::vector<std::int32_t> widths(static_cast<std::size_t>(count));
    // Everything is read into locals, so an image that ends early returns false with the sprite
    // unchanged.
    if (!reader.ReadInt32Array(widths) || !reader.ReadInt32(value) || !reader.ReadBool(comma) ||
        !reader.ReadInt32(spacing) || !reader.ReadInt32(font.fontType) || !reader.ReadInt32(font.size) ||
        !ReadColor(reader, font.color) || !reader.ReadFloat(font.weight) || !reader.ReadFloat(font.edgeWeight) ||
        !ReadColor(reader, font.edgeColor) || !reader.ReadBool(fullWidth) || !reader.ReadInt32(digits) ||
        !reader.ReadBool(zeroPadding) || !ReadRect(reader, area))
        return false;
    if (type < 0 || type > 2 || (type == 0 && !IsUsablePattern(name)))
        return false;
    // Must precede the setters, because they create the glyphs that this state applies to.
    m_glyphs.SetNewSuspended(textureSuspended);
    SetArea(area);
    // Only the source belonging to the saved type is applied, and its setter also sets the display
    // type. The other fields had to be read all the same to reach those behind them.
    if (type == 0) {
        SetCG(name);
    } else if (type == 1) {
        SetCGWidths(name, std::vector<int>(widths.begin(), widths.end()));
    } else {
        SetFont(font);
        SetFullWidth(fullWidth);
    }
    SetValue(value);
    SetComma(comma);
    SetSpacing(spacing);
    SetDigits(digits);
    SetZeroPadding(zeroPadding);
    return true;
}

void CNumeralSprite::DumpEX(std::vector<std::string>& lines) const
{
    lines.push_back(CGNameLine(m_name));
    lines.push_back(FormatString("%s = %d", kKeyDisplayType, m_displayType));
    if (!m_widths.empty()) {
        std::string list;
        // Each width is followed by a comma and a space, the last one too: 10 and 12 give [10, 12,
        // ].
        for (const int width : m_widths)
            list += FormatString("%d, ", width);
        lines.push_back(std::string(kKeyWidthList) + " = [" + list + "]");
    }
    lines.push_back(FormatString("%s = %d", kKeyValue, m_value));
    // Flags are written as 1 or 0; ReadEX takes only 1 as on.
    lines.push_back(FormatString("%s = %d", kKeyComma, m_comma ? 1 : 0));
    lines.push_back(FormatString("%s = %d", kKeySpacing, m_spacing));
    lines.push_back(FormatString("%s = %d", kKeyFontType, m_font.fontType));
    lines.push_back(FormatString("%s = %d", kKeyFontSize, m_font.size));
    lines.push_back(std::string(kKeyFontColor) + " = " + ColorText(m_font.color));
    lines.push_back(FormatString("%s = %f", kKeyFontWeight, m_font.weight));
    lines.push_back(FormatString("%s = %f", kKeyFontEdge, m_font.edgeWeight));
    lines.push_back(std::string(kKeyFontEdgeColor) + " = " + ColorText(m_font.edgeColor));
    lines.push_back(FormatString("%s = %d", kKeyFullWidth, m_fullWidth ? 1 : 0));
    lines.push_back(FormatString("%s = %d", kKeyDigits, m_digits));
    lines.push_back(FormatString("%s = %d", kKeyZeroPadding, m_zeroPadding ? 1 : 0));
    lines.push_back(AreaLine(m_area));
}

bool CNumeralSprite::ReadEX(int, IEXTreeReader* node, bool textureSuspended)
{
    m_glyphs.SetNewSuspended(textureSuspended);
    const common::CEXTreeReader tree(node);
    const std::string name = tree.GetString(kKeyCGName, "");
    // A missing type counts as 0. A number outside 0 to 2 matches no branch: the present source
    // stays and only the common settings below are applied.
    const int type = tree.GetInt(kKeyDisplayType, 0);
    if (type == 0) {
        // A refused pattern does not end the reading; the earlier source stays in place.
        SetCG(name);
    } else if (type == 1) {
        const common::CEXArrayReader array(tree.GetArray(kKeyWidthList));
        // A negative count is taken as an empty list, which SetCGWidths then fills with zeros.
        std::vector<int> widths(std::size_t(std::max(array.GetCount(), 0)));
        for (std::size_t i = 0; i < widths.size(); ++i)
            widths[i] = array.GetInt(int(i), 0);
        SetCGWidths(name, widths);
    } else if (type == 2) {
        textsurface::CTextSurfaceProperty font;
        font.color = ReadColorArray(tree, kKeyFontColor);
        font.edgeColor = ReadColorArray(tree, kKeyFontEdgeColor);
        font.fontType = tree.GetInt(kKeyFontType, 0);
        font.size = tree.GetInt(kKeyFontSize, 0);
        // The weights come from text, so a value that is not finite is replaced by 0 before it
        // reaches the font.
        font.weight = FiniteOrZero(tree.GetFloat(kKeyFontWeight, 0.0f));
        font.edgeWeight = FiniteOrZero(tree.GetFloat(kKeyFontEdge, 0.0f));
        SetFont(font);
        SetFullWidth(tree.GetInt(kKeyFullWidth, 0) == 1);
    }
    SetArea(ReadAreaArray(tree, nullptr));
    SetValue(tree.GetInt(kKeyValue, 0));
    SetComma(tree.GetInt(kKeyComma, 0) == 1);
    SetSpacing(tree.GetInt(kKeySpacing, 0));
    SetDigits(tree.GetInt(kKeyDigits, 0));
    // Without its key, padding is switched off here, although a newly made sprite has it on.
    SetZeroPadding(tree.GetInt(kKeyZeroPadding, 0) == 1);
    return true;
}

} // namespace partsengine
