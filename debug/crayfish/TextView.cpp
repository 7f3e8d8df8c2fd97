/*
 * Draws a run of log lines into an off-screen 32-bit bitmap, one Shift-JIS character at a time.
 * CreateFont and Resize both have to succeed before Draw can show text: without a bitmap it
 * returns at once, and without a font it leaves the bitmap white. Draw repaints the whole bitmap,
 * so nothing of the previous picture survives.
 */
#include "debug/crayfish/TextView.h"

#include "debug/crayfish/CrayfishTexts.h"
#include "debug/crayfish/LogList.h"
#include "platform/ShiftJIS.h"

#include <algorithm>
#include <cstring>

namespace crayfish {

namespace {

constexpr std::uint32_t kTextColour = 0x000000;

// The bitmap must exist and left + width must stay within it, since the rows are written without
// clipping.
void FillWhite(win32only::CDIBSurface& bitmap, int left, int width)
{
    const int height = bitmap.GetHeight();
    for (int y = 0; y < height; ++y)
        std::memset(bitmap.GetPixelAddress(left, y), 0xFF, static_cast<std::size_t>(width) * 4);
}

} // namespace

bool CTextView::CreateFont()
{
    m_font.SetFaceName(texts::kFontFace);
    m_font.SetHeight(kLineHeight);
    m_font.SetWeight(400);
    return m_font.Create();
}

void CTextView::Drop()
{
    m_font.Delete();
    m_bitmap.Destroy();
}

bool CTextView::Resize(platform::WindowHandle window, int width, int height)
{
    m_bitmap.Destroy();
    return m_bitmap.Create(window, width, height, 32);
}

void CTextView::DrawLine(platform::CDibSection& target, long long x, int y, const std::string& text, int width) const
{
    for (std::size_t i = 0; i < text.size() && x < width;) {
        // A lead byte that ends the line stands alone.
        const std::size_t length =
            IsShiftJISLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
        const int advance = static_cast<int>(length) * kCharWidth;
        // Spaces and characters that end at or left of 0 are not drawn, but still move x on.
        if (x + advance > 0 && text[i] != ' ')
            m_font.GetHandle()->DrawColor(target, static_cast<int>(x), y, std::string_view(text).substr(i, length),
                                          kTextColour);
        x += advance;
        i += length;
    }
}

void CTextView::Draw(const CLogList& log, int horizontal, int firstLine, int lineCount)
{
    if (!m_bitmap.IsCreated())
        return;
    const int width = m_bitmap.GetWidth();
    FillWhite(m_bitmap, 0, width);
    platform::CMemoryDC* dc = m_bitmap.GetDC();
    platform::CDibSection* target = dc ? dc->GetSelected() : nullptr;
    if (target && m_font.GetHandle()) {
        // Widened before the multiplication so that a large scroll cannot overflow. Scrolled by 3,
        // x0 is 4 - 24 = -20: two one-byte characters are skipped and the third, from -4 to 4, is
        // hidden by the margin fill.
        const long long x0 = kMargin - static_cast<long long>(horizontal) * kCharWidth;
        for (int i = 0; i < lineCount; ++i) {
            const CLogLine* line = log.GetLine(firstLine + i);
            if (!line)
                break;
            DrawLine(*target, x0, i * kLineHeight, line->GetText(), width);
        }
    }
    // Text scrolled to the left does not show in the margin.
    FillWhite(m_bitmap, 0, std::min(kMargin, width));
}

} // namespace crayfish
