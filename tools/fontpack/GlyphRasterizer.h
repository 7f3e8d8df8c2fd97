#pragma once

#include "tools/fontpack/FontPackWriter.h"

#include <memory>
#include <string>

namespace fontpack {

// Draws the glyphs of a FreeType face into pack glyphs: two levels, the em
// as high as the set, the baseline at the face's ascender scaled to it,
// the width the glyph's advance.
class CGlyphRasterizer {
public:
    CGlyphRasterizer();
    ~CGlyphRasterizer();
    CGlyphRasterizer(const CGlyphRasterizer&) = delete;
    CGlyphRasterizer& operator=(const CGlyphRasterizer&) = delete;

    bool Open(const std::string& fontFile);
    // A character code of code page 932, one byte or (lead << 8) | trail.
    // False when the face has no glyph for it.
    bool Render(unsigned code, int size, SGlyph& out);

private:
    struct SState;
    std::unique_ptr<SState> m_state;
};

// Adds to `set` the glyph of every code in `codes` that the face has.
void AddGlyphs(CGlyphRasterizer& rasterizer, const std::vector<unsigned>& codes, SGlyphSet& set);

// Every code of one byte with a glyph number, and the two-byte codes of the
// CP932 characters in a UTF-8 text.
std::vector<unsigned> SingleByteCodes();
std::vector<unsigned> CodesOfText(const std::string& utf8);

} // namespace fontpack
