/*
 * Converts a text decoration to and from two forms, a binary record and "key = value" EX lines,
 * and works out the line height its font needs. In both forms the font part is handled by free
 * functions that also work without a decoration, and the decoration's methods add tracking and
 * leading after it. Writer and reader of each form must change together, since the binary record
 * carries no field names and the EX reader looks values up by the keys the dump wrote.
 */
#include "parts/sprites/text/TextDecoration.h"

#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "foundation/formatter/FormatString.h"
#include "parts/sprites/text/TextKeys.h"

#include <algorithm>
#include <climits>

namespace partsengine {

std::int64_t CTextDecoration::GetTextHeight() const
{
    const std::int64_t size = property.size;
    // Each margin is capped at the font size, so a huge weight cannot add more than one size above
    // and one below.
    const std::int64_t bold = std::min<std::int64_t>(textsurface::CeilWeight(property.weight), size);
    const std::int64_t edge = std::min<std::int64_t>(textsurface::CeilWeight(property.edgeWeight), size);
    // An odd size is rounded up to even, and the larger margin counts on both sides. Size 25 with
    // margins 1 and 2 gives 25 + 1 + 2 * 2 = 30.
    return size + (size & 1) + 2 * std::max(bold, edge);
}

void CTextDecoration::Save(fileimage::CFileImageMaker& maker) const
{
    SaveTextProperty(maker, property);
    maker.WriteInt32(tracking);
    maker.WriteInt32(leading);
}

bool CTextDecoration::Load(fileimage::CFileImageAnalyser& reader)
{
    // Everything is read into locals first, so a record that ends early leaves the decoration as
    // it was.
    textsurface::CTextSurfaceProperty font;
    std::int32_t newTracking = 0, newLeading = 0;
    if (!LoadTextProperty(reader, font) || !reader.ReadInt32(newTracking) || !reader.ReadInt32(newLeading))
        return false;
    property = font;
    tracking = newTracking;
    leading = newLeading;
    return true;
}

void SaveTextProperty(fileimage::CFileImageMaker& maker, const textsurface::CTextSurfaceProperty& property)
{
    maker.WriteInt32(property.fontType);
    maker.WriteInt32(property.size);
    maker.WriteInt32(property.color.b);
    maker.WriteInt32(property.color.g);
    maker.WriteInt32(property.color.r);
    maker.WriteFloat(property.weight);
    maker.WriteFloat(property.edgeWeight);
    maker.WriteInt32(property.edgeColor.b);
    maker.WriteInt32(property.edgeColor.g);
    maker.WriteInt32(property.edgeColor.r);
}

bool LoadTextProperty(fileimage::CFileImageAnalyser& reader, textsurface::CTextSurfaceProperty& property)
{
    std::int32_t type = 0, size = 0, blue = 0, green = 0, red = 0;
    std::int32_t edgeBlue = 0, edgeGreen = 0, edgeRed = 0;
    float weight = 0.0f, edgeWeight = 0.0f;
    if (!reader.ReadInt32(type) || !reader.ReadInt32(size) || !reader.ReadInt32(blue) || !reader.ReadInt32(green) ||
        !reader.ReadInt32(red) || !reader.ReadFloat(weight) || !reader.ReadFloat(edgeWeight) ||
        !reader.ReadInt32(edgeBlue) || !reader.ReadInt32(edgeGreen) || !reader.ReadInt32(edgeRed))
        return false;
    // The record holds blue, green, red, but the constructor takes red, green, blue, so both
    // colours are turned round here.
    property = textsurface::CTextSurfaceProperty(type, size, red, green, blue, weight, edgeWeight, edgeRed, edgeGreen,
                                                 edgeBlue);
    return true;
}

void CTextDecoration::DumpEX(std::vector<std::string>& lines) const
{
    AppendTextPropertyLines(property, lines);
    lines.push_back(FormatString("%s = %d", kKeySpacing, tracking));
    lines.push_back(FormatString("%s = %d", kKeyLeading, leading));
}

// Replaces all values: a key absent from the tree resets its value to 0 instead of keeping the
// current one.
void CTextDecoration::ReadEX(const common::CEXTreeReader& tree)
{
    property = ReadTextPropertyEX(tree);
    tracking = tree.GetInt(kKeySpacing, 0);
    leading = tree.GetInt(kKeyLeading, 0);
}

void AppendTextPropertyLines(const textsurface::CTextSurfaceProperty& p, std::vector<std::string>& lines)
{
    lines.push_back(FormatString("%s = %d", kKeyFontType, p.fontType));
    lines.push_back(FormatString("%s = %d", kKeyFontSize, p.size));
    lines.push_back(FormatString("%s = [%d, %d, %d]", kKeyFontColor, p.color.r, p.color.g, p.color.b));
    // Six decimals are written, so a weight read back from these lines can differ slightly from
    // the one in the binary record.
    lines.push_back(FormatString("%s = %f", kKeyFontWeight, double(p.weight)));
    lines.push_back(FormatString("%s = %f", kKeyFontEdge, double(p.edgeWeight)));
    lines.push_back(
        FormatString("%s = [%d, %d, %d]", kKeyFontEdgeColor, p.edgeColor.r, p.edgeColor.g, p.edgeColor.b));
}

textsurface::CTextSurfaceProperty ReadTextPropertyEX(const common::CEXTreeReader& tree)
{
    return ReadTextPropertyEX(tree, textsurface::CTextSurfaceProperty(0, 0, 0, 0, 0, 0.0f, 0.0f, 0, 0, 0));
}

textsurface::CTextSurfaceProperty ReadTextPropertyEX(const common::CEXTreeReader& tree,
                                                     const textsurface::CTextSurfaceProperty& missing)
{
    // Each colour element falls back by itself: an array of [10, 20] gives red 10, green 20 and
    // the blue of `missing`.
    const common::CEXArrayReader color(tree.GetArray(kKeyFontColor));
    const common::CEXArrayReader edgeColor(tree.GetArray(kKeyFontEdgeColor));
    return textsurface::CTextSurfaceProperty(
        tree.GetInt(kKeyFontType, missing.fontType), tree.GetInt(kKeyFontSize, missing.size),
        color.GetInt(0, missing.color.r), color.GetInt(1, missing.color.g), color.GetInt(2, missing.color.b),
        tree.GetFloat(kKeyFontWeight, missing.weight), tree.GetFloat(kKeyFontEdge, missing.edgeWeight),
        edgeColor.GetInt(0, missing.edgeColor.r), edgeColor.GetInt(1, missing.edgeColor.g),
        edgeColor.GetInt(2, missing.edgeColor.b));
}

CTextHighlightModel::CTextHighlightModel(int start_, int count_, int red_, int green_, int blue_)
    : start(start_), count(count_),
      end(int(std::clamp<std::int64_t>(std::int64_t(start_) + count_ - 1, INT_MIN, INT_MAX))), red(red_),
      green(green_), blue(blue_)
{
}

} // namespace partsengine
