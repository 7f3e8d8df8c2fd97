/*
 * Reads a font pack: the index is parsed into memory at opening, and single glyphs are inflated
 * from the still open file on request. Open checks the header and hands the body to ParseBody,
 * which fills m_fonts. Lookups turn a character code into a record number with GlyphNumber, then
 * FindGlyph picks that record in the set of exactly the asked size; GlyphWidth and ReadGlyph both
 * go through it. Counts and lengths taken from the file are checked against the bytes available
 * before memory is set aside for them.
 */
#include "graphics/textsurface/ExternalFontPack.h"

#include "foundation/nutria/ZlibCodec.h"

#include <algorithm>
#include <cstring>

namespace textsurface {

namespace {

constexpr int kHeaderSize = 16;
constexpr std::uint32_t kTopBit = 0x80000000u;
// The smallest records: a font is its size count, a size record its size,
// an unread word and its glyph count, a glyph record 10 bytes.
constexpr std::size_t kFontRecordMin = 4;
constexpr std::size_t kSizeRecordMin = 12;
constexpr std::size_t kGlyphRecordSize = 10;
// GlyphNumber's layout: 95 codes from 0x20 to 0x7E and 63 from 0xA1 to 0xDF make 158 single-byte
// glyphs. A lead byte has 63 trails up to 0x7E and 125 from 0x80 to 0xFC, 188 together.
constexpr int kFirstDoubleByteGlyph = 158;
constexpr int kGlyphsPerLead = 188;

std::uint32_t ReadWord(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// Reads the body front to back; every read is checked against its end.
class CBodyReader {
public:
    explicit CBodyReader(const std::vector<std::uint8_t>& body) : m_body(body) {}

    bool Word(std::uint32_t& out)
    {
        if (Left() < 4)
            return false;
        out = ReadWord(m_body.data() + m_position);
        m_position += 4;
        return true;
    }
    bool Half(std::uint16_t& out)
    {
        if (Left() < 2)
            return false;
        out = static_cast<std::uint16_t>(m_body[m_position] | m_body[m_position + 1] << 8);
        m_position += 2;
        return true;
    }
    // Cannot wrap: the position moves only after a read was found to fit, so it never passes the
    // size.
    std::size_t Left() const { return m_body.size() - m_position; }

private:
    const std::vector<std::uint8_t>& m_body;
    std::size_t m_position = 0;
};

} // namespace

void CExternalFontPack::Close()
{
    m_fonts.clear();
    m_file.Close();
}

bool CExternalFontPack::Open(std::string_view name)
{
    Close();
    if (!m_file.Open(name))
        return false;
    std::uint8_t header[kHeaderSize];
    if (!m_file.Read(header, kHeaderSize))
        return false;
    // The fourth byte compared is the zero that ends the literal, so the tag must be followed by a
    // zero byte.
    if (std::memcmp(header, "FNA", 4) != 0 || ReadWord(header + 4) != 0)
        return false;
    const std::uint32_t bodySize = ReadWord(header + 12);
    // The body cannot be longer than what follows the header.
    if (bodySize < 4 || bodySize > m_file.GetSize() - std::min<std::uint32_t>(m_file.GetSize(), kHeaderSize))
        return false;
    std::vector<std::uint8_t> body(bodySize);
    if (!m_file.Read(body.data(), bodySize))
        return false;
    return ParseBody(body);
}

bool CExternalFontPack::ParseBody(const std::vector<std::uint8_t>& body)
{
    CBodyReader reader(body);
    std::uint32_t fontCount = 0;
    // Counts are believed only as far as the rest of the body could hold
    // their records.
    if (!reader.Word(fontCount) || (fontCount & kTopBit) || fontCount > reader.Left() / kFontRecordMin)
        return false;
    // The check above keeps this reserve in proportion to the body: 100 bytes admit at most (100 -
    // 4) / 4 = 24 fonts.
    m_fonts.reserve(fontCount);
    for (std::uint32_t f = 0; f < fontCount; ++f) {
        CExternalFont& font = m_fonts.emplace_back();
        std::uint32_t sizeCount = 0;
        if (!reader.Word(sizeCount) || (sizeCount & kTopBit) || sizeCount > reader.Left() / kSizeRecordMin)
            return false;
        font.sizes.reserve(sizeCount);
        for (std::uint32_t s = 0; s < sizeCount; ++s) {
            CExternalFontBySize& bySize = font.sizes.emplace_back();
            std::uint32_t size = 0;
            std::uint32_t unused = 0;
            std::uint32_t glyphCount = 0;
            if (!reader.Word(size) || !reader.Word(unused) || !reader.Word(glyphCount) || (glyphCount & kTopBit) ||
                glyphCount > reader.Left() / kGlyphRecordSize)
                return false;
            bySize.size = static_cast<std::int32_t>(size);
            bySize.glyphs.resize(glyphCount);
            for (CExternalCompressedFont& glyph : bySize.glyphs) {
                if (!reader.Half(glyph.width) || !reader.Word(glyph.offset) || !reader.Word(glyph.length))
                    return false;
            }
        }
    }
    return true;
}

int CExternalFontPack::BestSize(int font, int wanted) const
{
    if (font < 0 || font >= GetFontCount() || m_fonts[font].sizes.empty())
        return 0;
    // The first large enough set wins, not the closest: sets of 48, 32 and 64 give 48 for a wanted
    // 30. With 24 and 32, a wanted 40 falls through to the last one, 32.
    for (const CExternalFontBySize& bySize : m_fonts[font].sizes) {
        if (bySize.size >= wanted)
            return bySize.size;
    }
    return m_fonts[font].sizes.back().size;
}

// Maps the valid codes to consecutive numbers, so that a number indexes the glyph array directly.
// Code 0x82A0 has lead 0x82, so l = 1, and trail 0xA0, so t = 95, which gives 158 + 188 + 95 =
// 441.
int CExternalFontPack::GlyphNumber(unsigned code)
{
    if (code >= 0x20 && code <= 0x7E)
        return static_cast<int>(code - 0x20);
    // 0xA1 - 0x42 is 95, the number right after that of 0x7E; 0xDF gives 157.
    if (code >= 0xA1 && code <= 0xDF)
        return static_cast<int>(code - 0x42);
    if (code > 0xFFFF)
        return -1;
    // One-byte codes not taken above, such as 0x80, have a lead of 0 and are refused below.
    const unsigned lead = code >> 8;
    const unsigned trail = code & 0xFF;
    // Leads 0x81 to 0x9F give 0 to 30, and 0xE0 to 0xEF go on with 31 to 46, so the gap between
    // the ranges takes no numbers.
    int l = 0;
    if (lead >= 0x81 && lead <= 0x9F)
        l = static_cast<int>(lead - 0x81);
    else if (lead >= 0xE0 && lead <= 0xEF)
        l = static_cast<int>(lead - 0xC1);
    else
        return -1;
    // Trail 0x7F is left out, so 0x80 follows 0x7E directly: 63 after 62.
    int t = 0;
    if (trail >= 0x40 && trail <= 0x7E)
        t = static_cast<int>(trail - 0x40);
    else if (trail >= 0x80 && trail <= 0xFC)
        t = static_cast<int>(trail - 0x41);
    else
        return -1;
    return kFirstDoubleByteGlyph + kGlyphsPerLead * l + t;
}

const CExternalCompressedFont* CExternalFontPack::FindGlyph(int font, int size, unsigned code) const
{
    if (font < 0 || font >= GetFontCount())
        return nullptr;
    const int number = GlyphNumber(code);
    if (number < 0)
        return nullptr;
    // The first set of the size settles the answer, even if a later one repeats the size.
    for (const CExternalFontBySize& bySize : m_fonts[font].sizes) {
        if (bySize.size != size)
            continue;
        if (static_cast<std::size_t>(number) >= bySize.glyphs.size())
            return nullptr;
        // An empty record only keeps the numbering across a gap: the
        // character has no glyph, and is measured and drawn as such.
        const CExternalCompressedFont& glyph = bySize.glyphs[number];
        return glyph.length > 0 ? &glyph : nullptr;
    }
    return nullptr;
}

bool CExternalFontPack::GlyphWidth(int font, int size, unsigned code, int& width) const
{
    const CExternalCompressedFont* glyph = FindGlyph(font, size, code);
    if (!glyph)
        return false;
    width = glyph->width;
    return true;
}

bool CExternalFontPack::ReadGlyph(int font, int size, unsigned code, int& width, std::vector<std::uint8_t>& bitmap)
{
    const CExternalCompressedFont* glyph = FindGlyph(font, size, code);
    if (!glyph || size <= 0 || !m_file.IsOpen())
        return false;
    // Offset and length come from the file; adding them in 64 bits keeps a sum past 4 GiB from
    // wrapping back into range.
    const std::uint64_t fileSize = m_file.GetSize();
    if (glyph->offset >= fileSize || glyph->length < 1 || std::uint64_t(glyph->offset) + glyph->length > fileSize)
        return false;
    // The expected size follows from the index alone: a glyph 33 wide in a set of size 32 has rows
    // of 8 bytes and inflates to 256.
    const std::uint64_t inflated = std::uint64_t(RowBytes(glyph->width)) * std::uint64_t(size);
    // No zlib stream of this length expands that far: the size is damaged.
    if (!nutria::IsPossibleInflatedSize(glyph->length, inflated))
        return false;
    // One glyph's rows of 8-bit coverage: a glyph of more is damaged.
    constexpr std::uint64_t kMaxGlyphBytes = 16u << 20;
    std::vector<std::uint8_t> compressed(glyph->length);
    if (!m_file.Seek(glyph->offset) || !m_file.Read(compressed.data(), glyph->length) ||
        InflateChecked(compressed.data(), compressed.size(), inflated, kMaxGlyphBytes, "a glyph of the font pack",
                       EShortStream::ZeroFilled, bitmap) != EInflated::Inflated)
        return false;
    // Set last, so a failed call leaves the caller's width as it was.
    width = glyph->width;
    return true;
}

} // namespace textsurface
