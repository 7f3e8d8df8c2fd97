#pragma once

#include "foundation/win32only/Font.h"
#include "graphics/textsurface/ExternalFontPack.h"
#include "graphics/textsurface/TextComposer.h"
#include "graphics/textsurface/TextSurfaceProperty.h"

#include <string>
#include <string_view>
#include <vector>

namespace textsurface {

// Renders one character into a new 32-bit surface: the colour bytes its
// colour (over the edge colour where an outline shows), byte 3 its
// coverage in 17 levels. System faces are drawn by the text font, pack
// fonts come from the font pack. Used only under the text-surface
// manager's lock.
class CTextSurfaceCreater : public CTextComposer {
public:
    // A new surface with one reference for the caller, or null. The text
    // is one character of one or two bytes.
    ISurface* Create(const CTextSurfaceProperty& property, std::string_view text);
    // The width a rendered surface of the text would have; false when it is
    // only the system font's guess for a pack font.
    bool Measure(const CTextSurfaceProperty& property, std::string_view text, int& width);

    void SetFontPackFileName(std::string name) { m_fontPackName = std::move(name); }
    // The pack, opened from its file name when it is not open yet; null
    // while it cannot be opened.
    CExternalFontPack* GetOpenFontPack();

    // The system face a font type stands for, in code page 932.
    static const char* GetFaceName(int fontType);

private:
    bool SelectFont(int fontType, int height);
    bool DrawSystemGlyph(const CTextSurfaceProperty& property, std::string_view text, int w, int h);
    // Draws the pack's glyph and gives its cell; false when there is none.
    bool DrawPackGlyph(const CTextSurfaceProperty& property, std::string_view text, int& w, int& h);

    win32only::CFont m_font;
    int m_fontType = -1;
    int m_fontHeight = 0;
    CExternalFontPack m_fontPack;
    std::string m_fontPackName;
    std::vector<std::uint8_t> m_glyph;
};

// Four times a character size, the pack height it is drawn from, capped to
// the int range.
int GetPackHeight(int size);

// A character code of a pack: one byte, or (lead << 8) | trail; -1 for a
// text of another length.
int GetPackCode(std::string_view text);

} // namespace textsurface
