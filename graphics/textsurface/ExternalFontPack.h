#pragma once

#include "foundation/storage/StorageFile.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace textsurface {

// One glyph record: its width in pack pixels and where its compressed
// bitmap lies in the file.
struct CExternalCompressedFont {
    std::uint16_t width = 0;
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
};

// The glyphs of one font at one height.
struct CExternalFontBySize {
    std::int32_t size = 0;
    std::vector<CExternalCompressedFont> glyphs;
};

struct CExternalFont {
    std::vector<CExternalFontBySize> sizes;
};

// The game's bitmap fonts: a 16-byte header ("FNA", a zero word, a word
// not read, the body size) and a body of fonts, each with glyph sets for
// several heights. Every glyph is a zlib stream of 1-bit rows, bottom row
// first, each row padded to 4 bytes. The index is read whole at opening;
// glyph data is read from the open file when asked for.
class CExternalFontPack {
public:
    // Closes first. False when the file cannot be opened or its header or
    // body is damaged; in the second case the file stays open with the
    // fonts read so far, so that a damaged pack is not read again.
    bool Open(std::string_view name);
    void Close();
    bool IsOpen() const { return m_file.IsOpen(); }

    // The first size of the font, in file order, at least `wanted`; else
    // the last one; 0 for a missing font or one without sizes.
    int BestSize(int font, int wanted) const;
    // The width of the glyph for a character code in the set of exactly
    // this size; false for an empty record (a gap in the numbering).
    bool GlyphWidth(int font, int size, unsigned code, int& width) const;
    // The glyph's width and its inflated bitmap (RowBytes(width) x size
    // bytes).
    bool ReadGlyph(int font, int size, unsigned code, int& width, std::vector<std::uint8_t>& bitmap);

    // The glyph number of a code of one byte or (lead << 8) | trail; -1
    // for a code with no glyph.
    static int GlyphNumber(unsigned code);
    // Bytes of one bitmap row: whole bytes padded to a multiple of 4.
    static int RowBytes(int width) { return ((width + 7) / 8 + 3) & ~3; }

    int GetFontCount() const { return static_cast<int>(m_fonts.size()); }

private:
    bool ParseBody(const std::vector<std::uint8_t>& body);
    const CExternalCompressedFont* FindGlyph(int font, int size, unsigned code) const;

    storage::CStorageFile m_file;
    std::vector<CExternalFont> m_fonts;
};

} // namespace textsurface
