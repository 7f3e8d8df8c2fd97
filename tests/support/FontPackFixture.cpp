/*
 * Builds font pack test data in memory: solid glyphs are gathered by number into a one-set font,
 * and fonts become pack bytes through the real writer.
 */
#include "tests/support/FontPackFixture.h"

namespace testsupport {

fontpack::SGlyph SolidGlyph(int width, int height)
{
    fontpack::SGlyph glyph;
    glyph.width = width;
    const int rowBytes = fontpack::RowBytes(width);
    glyph.rows.assign(static_cast<std::size_t>(rowBytes) * height, 0);
    for (int y = 0; y < height; ++y) {
        // Bits run from the high end: x = 10 sets 0x20 in byte 1 of its row, and padding bits past
        // the width stay 0.
        for (int x = 0; x < width; ++x)
            glyph.rows[static_cast<std::size_t>(y) * rowBytes + (x >> 3)] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
    }
    return glyph;
}

std::string FontPackBytes(const std::vector<fontpack::SFont>& fonts)
{
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!fontpack::WriteFontPack(fonts, bytes, error))
        return {};
    return std::string(bytes.begin(), bytes.end());
}

fontpack::SFont OneSetFont(int size, std::map<int, fontpack::SGlyph> glyphs)
{
    fontpack::SFont font;
    font.sizes.push_back({size, std::move(glyphs)});
    return font;
}

} // namespace testsupport
