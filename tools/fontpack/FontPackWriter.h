#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace fontpack {

// One glyph as a tool sees it: its width in pixels and its 1-bit rows, top
// row first, each RowBytes(width) long with bit 7 of a byte leftmost.
struct SGlyph {
    int width = 0;
    std::vector<std::uint8_t> rows;
};

// The glyphs of one height, by glyph number; numbers without a glyph are
// written as empty records.
struct SGlyphSet {
    int size = 0;
    std::map<int, SGlyph> glyphs;
};

struct SFont {
    std::vector<SGlyphSet> sizes;
};

// Bytes of one glyph row as packs store them: whole bytes padded to 4.
inline int RowBytes(int width)
{
    return ((width + 7) / 8 + 3) & ~3;
}

// A whole pack: header, index and the compressed rows (stored bottom row
// first). A glyph whose rows do not match its width and its set's height
// is refused with a message in `error`.
bool WriteFontPack(const std::vector<SFont>& fonts, std::vector<std::uint8_t>& out, std::string& error);

} // namespace fontpack
