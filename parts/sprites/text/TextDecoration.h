#pragma once

#include "foundation/common/EXReader.h"
#include "graphics/textsurface/TextSurfaceProperty.h"

#include <string>
#include <vector>

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
} // namespace fileimage

namespace partsengine {

// The font of a piece of text: how its characters are drawn, the pixels
// between the characters of a run (tracking) and the pixels added below a
// line (leading).
class CTextDecoration {
public:
    CTextDecoration() = default;
    virtual ~CTextDecoration() = default;
    CTextDecoration(const CTextDecoration&) = default;
    CTextDecoration& operator=(const CTextDecoration&) = default;

    bool operator==(const CTextDecoration& other) const;
    bool operator!=(const CTextDecoration& other) const { return !(*this == other); }

    // The height of a line of this font, in 64 bits (sizes from outside
    // may be anything).
    std::int64_t GetTextHeight() const;

    // Twelve 32-bit fields; the alphas are not kept and load as 255.
    void Save(fileimage::CFileImageMaker& maker) const;
    // False on a short record, nothing changed then.
    bool Load(fileimage::CFileImageAnalyser& reader);
    // Eight "key = value" lines.
    void DumpEX(std::vector<std::string>& lines) const;
    // Missing keys and array elements read as 0; colours are clamped.
    void ReadEX(const common::CEXTreeReader& tree);

    textsurface::CTextSurfaceProperty property;
    int tracking = 0;
    int leading = 0;
};

// A font's ten values as text sprites and widgets save them: type, size,
// the colour blue, green, red, weight, edge width, the edge colour blue,
// green, red. The load stores them (colours clamped, alphas 255) only when
// all ten were there.
void SaveTextProperty(fileimage::CFileImageMaker& maker, const textsurface::CTextSurfaceProperty& property);
bool LoadTextProperty(fileimage::CFileImageAnalyser& reader, textsurface::CTextSurfaceProperty& property);
// Their six EX lines ("key = value"), and the font read from them (a missing
// value 0, colours clamped).
void AppendTextPropertyLines(const textsurface::CTextSurfaceProperty& property, std::vector<std::string>& lines);
textsurface::CTextSurfaceProperty ReadTextPropertyEX(const common::CEXTreeReader& tree);
// The same with the values a missing key or element reads as taken from
// `missing`.
textsurface::CTextSurfaceProperty ReadTextPropertyEX(const common::CEXTreeReader& tree,
                                                     const textsurface::CTextSurfaceProperty& missing);

// Whether every drawn value (font, size, colours, weights) is the same. In
// line, as the decorations' comparison: a list line that takes another's
// text compares its two decorations with the other's every frame.
inline bool SameTextProperty(const textsurface::CTextSurfaceProperty& a, const textsurface::CTextSurfaceProperty& b)
{
    return a.fontType == b.fontType && a.size == b.size && a.color == b.color && a.weight == b.weight &&
           a.edgeWeight == b.edgeWeight && a.edgeColor == b.edgeColor;
}

inline bool CTextDecoration::operator==(const CTextDecoration& other) const
{
    return SameTextProperty(property, other.property) && tracking == other.tracking && leading == other.leading;
}

// The highlight of a range of characters: start, count, the last one
// (start + count - 1) and the colour behind them.
class CTextHighlightModel {
public:
    CTextHighlightModel() = default;
    CTextHighlightModel(int start_, int count_, int red_, int green_, int blue_);
    virtual ~CTextHighlightModel() = default;
    CTextHighlightModel(const CTextHighlightModel&) = default;
    CTextHighlightModel& operator=(const CTextHighlightModel&) = default;

    int start = 0;
    int count = 0;
    int end = -1;
    int red = 0;
    int green = 0;
    int blue = 0;
};

} // namespace partsengine
