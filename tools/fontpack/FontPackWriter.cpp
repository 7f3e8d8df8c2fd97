/*
 * Packs glyph bitmaps into one byte image. A single pass over fonts, sizes and glyph numbers fills
 * two buffers side by side, the index records and the compressed rows, and notes where an offset
 * is still owed. The finished index fixes where the data begins, so the offsets are then filled in
 * and header, index and data joined. A refused glyph returns before `out` is touched.
 */
#include "tools/fontpack/FontPackWriter.h"

#include <zlib.h>

namespace fontpack {

namespace {

void PutWord(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Overwrites four bytes already in the buffer, low byte first as PutWord does; at + 3 must lie
// inside it.
void SetWord(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

bool Compress(const std::vector<std::uint8_t>& data, std::vector<std::uint8_t>& out)
{
    // length goes in as the room available and comes back as the bytes used, so the second resize
    // drops the spare tail.
    uLongf length = compressBound(static_cast<uLong>(data.size()));
    out.resize(length);
    if (compress2(out.data(), &length, data.data(), static_cast<uLong>(data.size()), Z_BEST_COMPRESSION) != Z_OK)
        return false;
    out.resize(length);
    return true;
}

} // namespace

bool WriteFontPack(const std::vector<SFont>& fonts, std::vector<std::uint8_t>& out, std::string& error)
{
    constexpr std::size_t kHeaderSize = 16;
    std::vector<std::uint8_t> index;
    std::vector<std::uint8_t> data;
    // Offsets in glyph records are from the start of the file, which the
    // index size fixes; they are patched once it is known.
    struct SPatch {
        std::size_t at;
        std::size_t dataOffset;
    };
    std::vector<SPatch> patches;
    PutWord(index, static_cast<std::uint32_t>(fonts.size()));
    for (const SFont& font : fonts) {
        PutWord(index, static_cast<std::uint32_t>(font.sizes.size()));
        for (const SGlyphSet& set : font.sizes) {
            // Records carry no number of their own, so the list runs from 0 to the highest: glyphs
            // 3 and 5 give a count of 6, with 0, 1, 2 and 4 empty.
            const int count = set.glyphs.empty() ? 0 : set.glyphs.rbegin()->first + 1;
            PutWord(index, static_cast<std::uint32_t>(set.size));
            PutWord(index, 0);
            PutWord(index, static_cast<std::uint32_t>(count));
            for (int number = 0; number < count; ++number) {
                auto it = set.glyphs.find(number);
                if (it == set.glyphs.end() || it->second.width <= 0) {
                    // As long as a full record: 2 bytes of width, 4 of offset, 4 of compressed
                    // size.
                    index.insert(index.end(), 10, 0);
                    continue;
                }
                const SGlyph& glyph = it->second;
                const std::size_t rowBytes = static_cast<std::size_t>(RowBytes(glyph.width));
                // The record has two bytes for the width. A glyph 17 wide at size 20 needs 20 rows
                // of 4 bytes, exactly 80.
                if (set.size <= 0 || glyph.width > 0xFFFF || glyph.rows.size() != rowBytes * set.size) {
                    error = "glyph " + std::to_string(number) + " does not match its width and height";
                    return false;
                }
                std::vector<std::uint8_t> bottomUp;
                bottomUp.reserve(glyph.rows.size());
                for (int row = set.size - 1; row >= 0; --row) {
                    const auto first = glyph.rows.begin() + static_cast<std::ptrdiff_t>(row * rowBytes);
                    bottomUp.insert(bottomUp.end(), first, first + static_cast<std::ptrdiff_t>(rowBytes));
                }
                std::vector<std::uint8_t> compressed;
                if (!Compress(bottomUp, compressed)) {
                    error = "compression failed";
                    return false;
                }
                index.push_back(static_cast<std::uint8_t>(glyph.width));
                index.push_back(static_cast<std::uint8_t>(glyph.width >> 8));
                patches.push_back({index.size(), data.size()});
                PutWord(index, 0);
                PutWord(index, static_cast<std::uint32_t>(compressed.size()));
                data.insert(data.end(), compressed.begin(), compressed.end());
            }
        }
    }
    // One font with one size and glyphs 0 and 1 has an index of 4 + 4 + 12 + 20 = 40 bytes, so
    // glyph 0 starts at 16 + 40 = 56; if it takes 30 bytes, glyph 1 starts at 86.
    for (const SPatch& patch : patches)
        SetWord(index, patch.at, static_cast<std::uint32_t>(kHeaderSize + index.size() + patch.dataOffset));
    out.assign({'F', 'N', 'A', 0});
    PutWord(out, 0);
    PutWord(out, 0);
    PutWord(out, static_cast<std::uint32_t>(index.size()));
    out.insert(out.end(), index.begin(), index.end());
    out.insert(out.end(), data.begin(), data.end());
    return true;
}

} // namespace fontpack
