// Measuring and placing a button's text.
#include "graphics/textsurface/TextSurfaceManager.h"
#include "parts/sprites/text/TextDecoration.h"
#include "parts/widgets/button/GUIButtonView.h"
#include "platform/ShiftJIS.h"

#include <algorithm>
#include <climits>
#include <string_view>

namespace partsengine {

void CGUIButtonView::MeasureText(const textsurface::CTextSurfaceProperty& property, const std::string& text,
                                 int characterSpacing, int lineSpacing, std::int64_t& width, std::int64_t& height)
{
    width = 0;
    height = 0;
    if (text.empty())
        return;
    CTextDecoration decoration;
    decoration.property = property;
    // One height serves for every line, including blank ones.
    const std::int64_t lineHeight = decoration.GetTextHeight();
    std::int64_t line = 0;
    // Counting starts at one, so a trailing line break adds an empty line: "a\n" is two lines
    // high.
    std::int64_t lines = 1;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '\n') {
            width = std::max(width, line);
            line = 0;
            ++lines;
            ++i;
            continue;
        }
        // A lead byte takes the next byte with it; one at the end stands
        // alone.
        const std::size_t length =
            IsShiftJISLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
        int advance = 0;
        // The spacing is added even when the character cannot be measured, which then counts as
        // having no width of its own.
        line += characterSpacing;
        if (::MeasureText(property, std::string_view(text).substr(i, length), advance))
            line += advance;
        i += length;
    }
    // The last line has no break to fold it in, so it is compared here. Each line carries one
    // spacing too many: two characters of advance 10 with spacing 2 sum to 24 and give a width of
    // 22.
    width = std::max(width, line) - characterSpacing;
    height = lines * lineHeight + (lines - 1) * std::int64_t(lineSpacing);
}

void CGUIButtonView::GetTextPosition(std::int64_t width, std::int64_t height, int& x, int& y) const
{
    PlaceText(m_model.GetTextProperty(), m_model.GetText(), m_model.GetCharSpacing(), m_model.GetLineSpacing(),
              m_model.GetTextPosition(), width, height, x, y);
}

void CGUIButtonView::PlaceText(const textsurface::CTextSurfaceProperty& property, const std::string& text,
                               int characterSpacing, int lineSpacing, int position, std::int64_t width,
                               std::int64_t height, int& x, int& y)
{
    std::int64_t textWidth = 0, textHeight = 0;
    MeasureText(property, text, characterSpacing, lineSpacing, textWidth, textHeight);
    const std::int64_t left = 3;
    // The text keeps a margin of 3 on each side. In a picture 200 wide, a text of 80 starts at
    // (200 - 80 - 6) / 2 + 3 = 60 when centred and at 117 when right-aligned. A text wider than
    // the picture may start at a negative position.
    const std::int64_t centreX = (width - textWidth - 6) / 2 + 3;
    const std::int64_t right = width - textWidth - 3;
    const std::int64_t top = 3;
    const std::int64_t centreY = (height - textHeight - 6) / 2 + 3;
    const std::int64_t bottom = height - textHeight - 3;
    if (position < 1 || position > 9) {
        x = 0;
        y = 0;
        return;
    }
    const std::int64_t columns[3] = {left, centreX, right};
    const std::int64_t rows[3] = {top, centreY, bottom};
    // The sums are 64-bit and can leave the range of int, so they are limited before the cast.
    const auto clamp = [](std::int64_t value) { return int(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX)); };
    // Positions run row by row from the top left: 6 gives column 5 % 3 = 2 and row 5 / 3 = 1, the
    // right side at middle height.
    x = clamp(columns[(position - 1) % 3]);
    y = clamp(rows[(position - 1) / 3]);
}

} // namespace partsengine
