/*
 * Turns character codes into 1-bit pack glyphs with FreeType. Open loads a face; Render then takes
 * a code through CP932 to a wide character, a glyph index and a monochrome bitmap, and copies the
 * pixels into a cell as wide as the advance and as high as the size. AddGlyphs runs Render over a
 * list of codes, such as those of SingleByteCodes or CodesOfText, and files the results by glyph
 * number.
 */
#include "tools/fontpack/GlyphRasterizer.h"

#include "graphics/textsurface/ExternalFontPack.h"
#include "platform/TextCodec.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

namespace fontpack {

struct CGlyphRasterizer::SState {
    FT_Library library = nullptr;
    FT_Face face = nullptr;

    ~SState()
    {
        // The face goes first: FT_Done_FreeType also frees the library's faces, which would leave
        // this pointer dangling.
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
};

// The empty state has a null face, so Render before Open answers false.
CGlyphRasterizer::CGlyphRasterizer() : m_state(std::make_unique<SState>()) {}
CGlyphRasterizer::~CGlyphRasterizer() = default;

bool CGlyphRasterizer::Open(const std::string& fontFile)
{
    // Replacing the state releases the face and library of an earlier Open.
    m_state = std::make_unique<SState>();
    if (FT_Init_FreeType(&m_state->library) != 0)
        return false;
    if (FT_New_Face(m_state->library, fontFile.c_str(), 0, &m_state->face) != 0)
        return false;
    FT_Select_Charmap(m_state->face, FT_ENCODING_UNICODE);
    return true;
}

bool CGlyphRasterizer::Render(unsigned code, int size, SGlyph& out)
{
    FT_Face face = m_state->face;
    if (!face || size <= 0)
        return false;
    std::string bytes;
    if (code > 0xFF)
        bytes.push_back(static_cast<char>(code >> 8));
    bytes.push_back(static_cast<char>(code & 0xFF));
    const std::wstring wide = platform::Cp932ToWide(bytes);
    // The bytes must decode to exactly one character: 0x82A0 becomes 82 A0 and then U+3042.
    if (wide.size() != 1 || wide[0] == L'\uFFFD')
        return false;
    const FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(wide[0]));
    if (index == 0 && wide[0] != L' ')
        return false;
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) != 0 ||
        FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0)
        return false;
    const FT_GlyphSlot slot = face->glyph;
    // The advance is in 64ths of a pixel and is rounded: 480 is 7.5 pixels, and (480 + 32) >> 6
    // gives 8. At least 1, because the pack writer takes width 0 for no glyph.
    const int width = std::max(1, static_cast<int>((slot->advance.x + 32) >> 6));
    const int unitsPerEm = face->units_per_EM > 0 ? face->units_per_EM : 1;
    const int ascent = static_cast<int>((static_cast<long long>(face->ascender) * size + unitsPerEm / 2) / unitsPerEm);
    const int rowBytes = RowBytes(width);
    out.width = width;
    out.rows.assign(static_cast<std::size_t>(rowBytes) * size, 0);
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO)
        return true;
    for (int j = 0; j < static_cast<int>(bitmap.rows); ++j) {
        // bitmap_top counts up from the baseline while rows count down: with ascent 21 and top 17
        // the bitmap starts in row 4. Pixels outside the cell are dropped.
        const int y = ascent - slot->bitmap_top + j;
        if (y < 0 || y >= size)
            continue;
        const unsigned char* source = bitmap.buffer + static_cast<std::ptrdiff_t>(j) * bitmap.pitch;
        for (int i = 0; i < static_cast<int>(bitmap.width); ++i) {
            const int x = slot->bitmap_left + i;
            if (x < 0 || x >= width || !(source[i >> 3] & (0x80 >> (i & 7))))
                continue;
            out.rows[static_cast<std::size_t>(y) * rowBytes + (x >> 3)] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
        }
    }
    return true;
}

void AddGlyphs(CGlyphRasterizer& rasterizer, const std::vector<unsigned>& codes, SGlyphSet& set)
{
    for (unsigned code : codes) {
        const int number = textsurface::CExternalFontPack::GlyphNumber(code);
        SGlyph glyph;
        // A code that fails leaves the set as it was; one that succeeds replaces a glyph already
        // under its number.
        if (number >= 0 && rasterizer.Render(code, set.size, glyph))
            set.glyphs[number] = std::move(glyph);
    }
}

std::vector<unsigned> SingleByteCodes()
{
    std::vector<unsigned> codes;
    for (unsigned c = 0x20; c <= 0x7E; ++c)
        codes.push_back(c);
    for (unsigned c = 0xA1; c <= 0xDF; ++c)
        codes.push_back(c);
    return codes;
}

std::vector<unsigned> CodesOfText(const std::string& utf8)
{
    const std::string text = platform::Utf8ToCp932(utf8);
    std::vector<unsigned> codes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // A lead byte takes the next byte with it. As the last byte of the text it has no partner
        // and is kept as a code of its own.
        if (((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) && i + 1 < text.size()) {
            codes.push_back(unsigned(lead) << 8 | static_cast<unsigned char>(text[i + 1]));
            ++i;
        } else {
            codes.push_back(lead);
        }
    }
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    return codes;
}

} // namespace fontpack
