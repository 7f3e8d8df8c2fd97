#pragma once

#include "foundation/common/FloatToInt.h"
#include "foundation/common/ValueRecords.h"
#include "parts/sprites/SpriteSurface.h"
#include "parts/sprites/text/GlyphQuadProjector.h"
#include "parts/sprites/text/TextDecoration.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace partsengine {

class CHighlightPictures;
class CPartsModelBlender;

// A glyph's cell behind it (its left, its width and the tracking after it)
// and its fade, as its highlights take them.
struct SHighlightCell {
    std::int64_t left;
    std::int64_t width;
    float fade;
};

using SpriteSurfaceList = std::vector<std::unique_ptr<CSpriteSurface>>;

// Display times are worked in 64 bits and kept in the int range, so that
// no time from a text or a record overflows.
inline int ClampTime(std::int64_t time) { return SaturateToInt(time); }

// One run of a text: characters that share a decoration, an alignment cell
// and a time slot, with optional ruby above them. Owns one glyph sprite per
// character and per ruby character (their pictures packed into shared
// surfaces) and a highlight sprite per stretch of highlighted characters
// (their pictures one of each colour, shared by the text); places
// them, fades them in by time and cuts them to the text's window. The run
// whose text is a single line break has no sprites: it ends a line.
class CTextLineSprite {
public:
    CTextLineSprite() { Measure(); }
    virtual ~CTextLineSprite() = default;
    CTextLineSprite(const CTextLineSprite&) = delete;
    CTextLineSprite& operator=(const CTextLineSprite&) = delete;

    // Builds the glyphs unless nothing differs from what they show. The
    // cursor (the text's running display time) gives the start time and
    // moves on to the end time.
    void SetText(std::string_view text, std::string_view ruby, bool dashJoining, int characterTime, int& cursor);
    void SetDecoration(const CTextDecoration& decoration);
    // Makes this run a new run of the decorations whose textures start
    // suspended or not, keeping its glyph sprites for the next SetText:
    // those that show a character of the same page are used again, with
    // their textures; the rest go with that SetText.
    void StartAgain(bool textureSuspended, const CTextDecoration& decoration,
                    const CTextDecoration& rubyDecoration);
    void SetRubyDecoration(const CTextDecoration& decoration);

    bool IsLineBreak() const { return m_text == "\n"; }
    const std::string& GetText() const { return m_text; }
    const std::string& GetRuby() const { return m_ruby; }
    const CTextDecoration& GetDecoration() const { return m_decoration; }
    const CTextDecoration& GetRubyDecoration() const { return m_rubyDecoration; }
    int GetCell() const { return m_cell; }
    void SetCell(int cell) { m_cell = cell; }
    int GetCharacterTime() const { return m_characterTime; }
    // Shows every character at once from now on.
    void FinishDisplay() { m_characterTime = 0; }
    // Whether every character is fully shown at the elapsed time (asked of
    // every run of every swapped list line, mostly shown at once).
    bool IsDisplayFinished(int elapsed) const
    {
        return m_characterTime < 1 || m_glyphs.empty() || IsLastShown(elapsed);
    }
    int GetStartTime() const { return m_startTime; }
    int GetEndTime() const { return m_endTime; }

    // Width and height in 64 bits, as the layout adds them up; measured
    // whenever the glyphs or the decorations change.
    std::int64_t GetWidth() const { return m_width; }
    std::int64_t GetHeight() const { return m_height; }
    std::int64_t GetRubyWidth() const { return m_rubyWidth; }

    void SetHighlights(std::vector<CTextHighlightModel> highlights) { m_highlights = std::move(highlights); }
    const std::vector<CTextHighlightModel>& GetHighlights() const { return m_highlights; }
    void ClearHighlights();

    // Places the glyphs at (x, y) in a run of the height, each standing on
    // the run's bottom edge; highlight sprites are made anew behind the
    // highlighted ones, showing the text's pictures (the run's own when
    // none are given). When only the run's vertical place on the screen
    // changed since the last call (a line of a scrolled list), the glyphs'
    // quads are moved up or down and the rest of them is left as it is.
    void ApplyText(std::int64_t runHeight, const CPartsModelBlender& blender, std::int64_t x, std::int64_t y,
                   int anchorX, int anchorY, const common::CRect& window, int elapsed,
                   CHighlightPictures* pictures = nullptr);
    // Tells the pictures of each stretch its highlights will show when
    // placed next in a run of the height at the time, before any is placed.
    void NeedHighlightPictures(std::int64_t runHeight, int elapsed, CHighlightPictures& pictures) const;
    // Places the ruby centred over the run, standing on its top edge.
    void ApplyRuby(const CPartsModelBlender& blender, std::int64_t x, std::int64_t y, int anchorX, int anchorY,
                   const common::CRect& window, int elapsed)
    {
        // Most runs have none: no call.
        if (!m_rubyGlyphs.empty())
            PlaceRuby(blender, x, y, anchorX, anchorY, window, elapsed);
    }

    void AddToDrawList();
    // Every frame asks; the sprites keep what they were given.
    void SetMipmap(bool on)
    {
        if (m_mipmap != int(on))
            GiveMipmap(on);
    }
    void CollectSprites(std::vector<CSpriteSurface*>& list);
    bool HitTest(float x, float y, bool alphaTest) const;
    void SuspendTexture();
    void ResumeTexture();

    const SpriteSurfaceList& GetGlyphs() const { return m_glyphs; }
    const SpriteSurfaceList& GetRubyGlyphs() const { return m_rubyGlyphs; }
    const SpriteSurfaceList& GetHighlightSprites() const { return m_highlightSprites; }

private:
    void PlaceRuby(const CPartsModelBlender& blender, std::int64_t x, std::int64_t y, int anchorX, int anchorY,
                   const common::CRect& window, int elapsed);
    void ChangeText(std::string_view text, std::string_view ruby, bool dashJoining, int characterTime, int& cursor);
    void Rebuild();
    void Measure();
    // Sprites of the previous text (or else the spare ones, which showed
    // previous) that showed a character of the same page are taken again;
    // kept, when given, counts the leading ones that show the very picture
    // they showed.
    void BuildGlyphSprites(std::string_view text, std::string_view previous, SpriteSurfaceList& sprites,
                           SpriteSurfaceList& spare, bool dashJoining,
                           const textsurface::CTextSurfaceProperty& property, std::size_t* kept);
    std::unique_ptr<CSpriteSurface> NewSprite() const;
    // Whether a glyph sprite of the previous text may show a character of
    // the page in place of a new sprite; MayTakeAgain for one that shows
    // the page.
    bool IsReusable(const CSpriteSurface& sprite, ISurface* page) const;
    bool MayTakeAgain(const CSpriteSurface& sprite) const;
    // The fade of the character that starts showing at the time.
    float FadeAt(double showTime, int elapsed) const;
    // Each glyph's cell from x on, and its fade at the time.
    std::vector<SHighlightCell> HighlightCells(std::int64_t x, int elapsed) const;
    // Whether the last character is fully shown at the elapsed time.
    bool IsLastShown(int elapsed) const;
    void GiveMipmap(bool on);

    // What the glyphs were last placed with, while they are as that left
    // them: every glyph fully shown, none highlighted, each placed by the
    // projector. Gone whenever the glyphs change but for their pictures
    // from some glyph on.
    struct SPlaced {
        // Bit i: glyph i was shown whole, its quad the projector's (the
        // first 64 glyphs).
        std::uint64_t whole;
        // The glyphs before this one show the pictures they were placed
        // with; the others took new ones since.
        std::size_t kept;
        std::int64_t runHeight;
        std::int64_t x;
        std::int64_t y;
        int anchorX;
        int anchorY;
        common::CRect window;
        int alpha;
        bool shown;
        SSpriteLook look;
        CGlyphQuadProjector projector;
    };
    std::optional<SPlaced> m_placed;
    // 1 or 0 when every sprite's mipmap option is known to be that, -1
    // when not.
    int m_mipmap = -1;

    std::string m_text;
    std::string m_ruby;
    CTextDecoration m_decoration;
    CTextDecoration m_rubyDecoration;
    SpriteSurfaceList m_glyphs;
    SpriteSurfaceList m_rubyGlyphs;
    SpriteSurfaceList m_highlightSprites;
    SpriteSurfaceList m_spareGlyphs;
    // The text the spare glyphs showed.
    std::string m_spareText;
    SpriteSurfaceList m_spareRubyGlyphs;
    std::vector<CTextHighlightModel> m_highlights;
    int m_cell = 7;
    bool m_dashJoining = true;
    int m_characterTime = 0;
    int m_startTime = 0;
    int m_endTime = 0;
    bool m_textureSuspended = false;
    std::int64_t m_width = 0;
    std::int64_t m_height = 0;
    std::int64_t m_rubyWidth = 0;
};

// The width of sprites side by side with the tracking between them.
std::int64_t MeasureRunWidth(int tracking, const SpriteSurfaceList& sprites);

// A glyph at (x, y) of w x h cut to the window (anchor already in it):
// whether any of it shows, where it is drawn and which part of it (an
// empty area for all of it).
struct SGlyphCut {
    bool shown = true;
    std::int64_t x = 0;
    std::int64_t y = 0;
    common::CRect area;
};
SGlyphCut ClipGlyphToWindow(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h, int anchorX,
                            int anchorY, const common::CRect& window);

// Applies a copy of the blender moved to the cut's place, showing its area
// from the top left, its alpha faded by the factor.
void ApplyGlyphBlender(CSpriteSurface& sprite, const CPartsModelBlender& blender, const SGlyphCut& cut,
                       float fade);

} // namespace partsengine
