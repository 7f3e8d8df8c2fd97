#pragma once

#include "platform/DibSection.h"

#include <cstdint>
#include <memory>
#include <string_view>

// Text drawn as GDI draws it into a DIB: a font made from a face name and a
// character height, glyphs in two levels (ink or nothing) on a transparent
// background, the baseline at the face's ascent below the point given. The
// glyphs come from FreeType; fontconfig finds the face that stands in for
// each of the system's Japanese faces.
namespace platform {

struct SFontEntry;

class CTextFont {
public:
    // A face name in code page 932 (a leading '@' asks for the vertical
    // form: two-byte characters lie turned 90 degrees counter-clockwise, as
    // vertical text set sideways) and the em height in pixels. Mincho faces
    // map to a serif face, everything else to a gothic one. Null when the
    // height is not positive or no face can be loaded.
    static std::unique_ptr<CTextFont> Create(std::string_view faceName, int height);
    ~CTextFont();
    CTextFont(const CTextFont&) = delete;
    CTextFont& operator=(const CTextFont&) = delete;

    int GetHeight() const { return m_height; }
    // Pixels from the top of a character cell to its baseline.
    int GetAscent() const { return m_ascent; }

    // Draws code page 932 text with its cell's top-left at (x, y) into an
    // 8-bit bitmap, setting covered pixels to `ink` and leaving the rest;
    // whatever falls outside the bitmap is clipped. Other depths are left
    // alone. Safe from several threads.
    void Draw(CDibSection& target, int x, int y, std::string_view text, std::uint8_t ink) const;
    // The same into a 32-bit bitmap: covered pixels get the colour
    // (0xRRGGBB, stored red, green, blue, 0 in memory, as the engine's
    // surfaces order their bytes). Other depths are left alone.
    void DrawColor(CDibSection& target, int x, int y, std::string_view text, std::uint32_t colour) const;

private:
    CTextFont(SFontEntry* entry, void* size, int height, int ascent, bool vertical);

    SFontEntry* m_entry;
    void* m_size;
    int m_height;
    int m_ascent;
    bool m_vertical;
};

} // namespace platform
