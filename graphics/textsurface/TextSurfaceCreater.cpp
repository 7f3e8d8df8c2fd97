/*
 * Makes the surface of one character, with a system font or from the font pack, and measures its
 * width. Create chooses by the font type: DrawSystemGlyph or DrawPackGlyph fills the drawing
 * buffer at four times the size, and Render of the base class adds bold, outline and margins. The
 * selected font and the opened pack are kept between calls. For a character without a glyph in the
 * pack, Create makes a blank cell and Measure gives that cell's width.
 */
#include "graphics/textsurface/TextSurfaceCreater.h"

#include "foundation/common/FloatToInt.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace textsurface {

namespace {

// "ＭＳ ゴシック", "ＭＳ 明朝" and their vertical forms.
constexpr const char* kGothic = "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E";
constexpr const char* kMincho = "\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9";
// A leading @ is how Windows names the form of a face meant for vertical text.
constexpr const char* kVerticalGothic = "@\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E";
constexpr const char* kVerticalMincho = "@\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9";
// "外部フォント": stands for the pack and never reaches the text font.
constexpr const char* kExternalFont = "\x8A\x4F\x95\x94\x83\x74\x83\x48\x83\x93\x83\x67";
// Whether a character surface of a w x h glyph and its margins, with the
// pack's one-pixel border, fits a pack page.
bool FitsPackPage(std::int64_t w, std::int64_t h, int margin)
{
    // A margin of 3 takes 2 * 3 + 2 = 8 pixels, which leaves 2040 of 2048 for the glyph.
    const std::int64_t border = 2 * std::int64_t(margin) + 2;
    return w + border <= CTextComposer::kPackPage && h + border <= CTextComposer::kPackPage;
}
constexpr std::uint8_t kInk = 255;

} // namespace

int GetPackHeight(int size)
{
    // Sizes beyond any glyph are capped before they could overflow.
    return static_cast<int>(std::clamp<std::int64_t>(std::int64_t(size) * CTextComposer::kScale, INT_MIN, INT_MAX));
}

// Builds the code that CExternalFontPack::GlyphNumber takes: bytes 0x82 and 0xA0 give 0x82A0. The
// casts keep bytes from 0x80 up from turning negative. Empty text, or more than two bytes, gives
// -1.
int GetPackCode(std::string_view text)
{
    if (text.size() == 1)
        return static_cast<unsigned char>(text[0]);
    if (text.size() == 2)
        return static_cast<unsigned char>(text[0]) << 8 | static_cast<unsigned char>(text[1]);
    return -1;
}

const char* CTextSurfaceCreater::GetFaceName(int fontType)
{
    switch (fontType) {
    case 1: return kMincho;
    case 2: return kVerticalGothic;
    case 3: return kVerticalMincho;
    // Type 0 and other unlisted types below the pack fonts fall back to kGothic.
    default: return fontType >= CTextSurfaceProperty::kFirstPackFont ? kExternalFont : kGothic;
    }
}

CExternalFontPack* CTextSurfaceCreater::GetOpenFontPack()
{
    // The result of Open is not needed: a damaged pack stays open and is used with the fonts read
    // so far, while a file that could not be opened is tried again at the next call.
    if (!m_fontPack.IsOpen() && !m_fontPackName.empty())
        m_fontPack.Open(m_fontPackName);
    return m_fontPack.IsOpen() ? &m_fontPack : nullptr;
}

bool CTextSurfaceCreater::SelectFont(int fontType, int height)
{
    if (m_font.GetHandle() && m_fontHeight == height && m_fontType == fontType)
        return true;
    m_font.SetFaceName(GetFaceName(fontType));
    m_font.SetHeight(height);
    m_font.SetWeight(0);
    if (!m_font.Create())
        return false;
    // Recorded only after Create has succeeded, so a font that failed is tried again when next
    // asked for.
    m_fontType = fontType;
    m_fontHeight = height;
    return true;
}

bool CTextSurfaceCreater::DrawSystemGlyph(const CTextSurfaceProperty& property, std::string_view text, int w, int h)
{
    // Must come before the bitmap is fetched below, since a buffer that has to grow is made anew.
    if (!PrepareDrawingBuffer(kScale * w, kScale * h))
        return false;
    if (!SelectFont(property.fontType, kScale * property.size))
        return false;
    // An empty cell draws nothing, yet its font must still have been created.
    if (w > 0 && h > 0) {
        // White on a transparent background: ink is 255 in the grey buffer.
        platform::CDibSection* bitmap = GetDrawingBuffer().GetDC()->GetSelected();
        m_font.GetHandle()->Draw(*bitmap, 0, 0, text, kInk);
    }
    return true;
}

bool CTextSurfaceCreater::DrawPackGlyph(const CTextSurfaceProperty& property, std::string_view text, int& w, int& h)
{
    CExternalFontPack* pack = GetOpenFontPack();
    const int code = GetPackCode(text);
    if (!pack || code < 0)
        return false;
    const int height = kScale * property.size;
    int glyphWidth = 0;
    // Only a set of exactly this height will do; glyphs of other heights are not scaled for
    // drawing.
    if (!pack->ReadGlyph(property.fontType - CTextSurfaceProperty::kFirstPackFont, height, static_cast<unsigned>(code),
                         glyphWidth, m_glyph))
        return false;
    // Rounded up to whole character pixels: a glyph of 90 pack pixels gives 23, hence buffer rows
    // of 92 whose last two bytes stay 0.
    w = (glyphWidth + 3) / kScale;
    h = property.size;
    if (!PrepareDrawingBuffer(kScale * w, height))
        return false;
    const int rowBytes = CExternalFontPack::RowBytes(glyphWidth);
    // The loop below reads rowBytes for each of the rows, so the bitmap must have exactly that
    // many bytes.
    if (m_glyph.size() != static_cast<std::size_t>(rowBytes) * height)
        return false;
    // Rows are stored bottom row first.
    for (int k = 0; k < height; ++k) {
        const std::uint8_t* bits = m_glyph.data() + static_cast<std::ptrdiff_t>(k) * rowBytes;
        std::uint8_t* row = GetDrawingRow(height - 1 - k);
        // The high bit is the leftmost pixel: pixel 10 is the bit 0x20 of byte 1.
        for (int x = 0; x < glyphWidth; ++x)
            row[x] = (bits[x >> 3] & (0x80 >> (x & 7))) ? kInk : 0;
    }
    return true;
}

ISurface* CTextSurfaceCreater::Create(const CTextSurfaceProperty& property, std::string_view text)
{
    // A character larger than a pack page could never be shown, and its
    // buffers would take gigabytes and seconds.
    const int margin = property.GetMargin();
    if (property.size < 0 || !FitsPackPage(0, property.size, margin))
        return nullptr;
    int w = 0;
    int h = 0;
    if (property.fontType < CTextSurfaceProperty::kFirstPackFont) {
        w = GetCellWidth(property.size, text);
        h = text.empty() ? 0 : property.size;
        if (!FitsPackPage(w, h, margin) || !DrawSystemGlyph(property, text, w, h))
            return nullptr;
    } else if (!DrawPackGlyph(property, text, w, h)) {
        // A character the pack lacks is a blank cell of the system width.
        w = GetCellWidth(property.size, text);
        h = text.empty() ? 0 : property.size;
        // Preparing again also wipes what a failed DrawPackGlyph may have left in the buffer.
        if (!PrepareDrawingBuffer(kScale * w, kScale * h))
            return nullptr;
    }
    // The width of a pack glyph is known only once it is read, and a blank cell was not tested
    // either, so both are checked here.
    if (!FitsPackPage(w, h, margin))
        return nullptr;
    SLook look;
    look.color = property.color;
    look.edgeColor = property.edgeColor;
    look.weight = UsableWeight(property.weight);
    look.edgeWeight = UsableWeight(property.edgeWeight);
    look.bold = property.GetBoldMargin();
    look.edge = property.GetEdgeMargin();
    look.margin = margin;
    // The margin lies on both sides: a glyph 12 wide with a margin of 2 gets a surface 16 wide.
    return Render(w, h, look, w + 2 * look.margin, h + 2 * look.margin);
}

bool CTextSurfaceCreater::Measure(const CTextSurfaceProperty& property, std::string_view text, int& width)
{
    const int margins = 2 * property.GetMargin();
    if (property.fontType >= CTextSurfaceProperty::kFirstPackFont) {
        CExternalFontPack* pack = GetOpenFontPack();
        const int code = GetPackCode(text);
        const int font = property.fontType - CTextSurfaceProperty::kFirstPackFont;
        const int wanted = GetPackHeight(property.size);
        // Unlike drawing, measuring accepts another size of the pack and scales its width. A
        // result of 0 means no usable set, and testing for it below also guards the division.
        const int best = pack ? pack->BestSize(font, wanted) : 0;
        int glyphWidth = 0;
        if (pack && code >= 0 && best > 0 && pack->GlyphWidth(font, best, static_cast<unsigned>(code), glyphWidth)) {
            // Sizes come from the pack: a tiny or negative one must not
            // overflow the conversion.
            const int scaled = TruncateFloatToInt(static_cast<float>(wanted) / static_cast<float>(best) *
                                                  static_cast<float>(glyphWidth));
            // Rounds up as DrawPackGlyph does. A wanted height of 96, a best of 64 and a glyph
            // width of 50 give 75, then (75 + 3) / 4 = 19 pixels plus the margins.
            width = static_cast<int>(margins + (static_cast<std::int64_t>(scaled) + 3) / kScale);
            return true;
        }
        // The width is set even though false is returned: it is what the blank cell made by Create
        // takes.
        width = margins + GetCellWidth(property.size, text);
        return false;
    }
    width = margins + GetCellWidth(property.size, text);
    return true;
}

} // namespace textsurface
