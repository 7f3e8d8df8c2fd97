#pragma once

#include <vector>

class ISurface;

namespace partsengine {

class CSpriteSurface;

// A stretch of highlighted characters is drawn as one sprite at most this
// wide (or one character's cell, when that is wider), so that one picture
// of a colour serves a text of any length.
inline constexpr int kHighlightStretchWidth = 1024;

// The pictures a text's highlights are drawn with: one filled picture of
// each colour, shared by the highlight sprites of every run of the text,
// each showing the top-left part of its stretch's size. The colour fills
// the picture, so any part of it looks the same as a picture of just that
// size: a highlight costs a sprite for each stretch and a picture for each
// colour, not a picture for each character.
//
// Before a layout places its sprites it tells what each stretch will ask
// (Need) and settles (Settle): a picture is kept for each colour asked for,
// exactly as large as its largest stretch, and the others are let go, so a
// text whose highlight changes colour every frame holds the pictures of its
// colours now, not of every colour it ever took.
class CHighlightPictures {
public:
    CHighlightPictures() = default;
    ~CHighlightPictures() { Clear(); }
    CHighlightPictures(const CHighlightPictures&) = delete;
    CHighlightPictures& operator=(const CHighlightPictures&) = delete;

    // A stretch of width x height of the colour will be shown.
    void Need(int width, int height, int red, int green, int blue);
    // Keeps or makes a picture for each colour needed since the last
    // settling, at the size needed, and lets the others go; the sprites
    // keep the ones they show.
    void Settle();
    // The sprite shows width x height of the colour's picture, which is
    // made (or made larger) when it was not needed so; false when no
    // picture can be made (nothing is given then).
    bool Show(CSpriteSurface& sprite, int width, int height, int red, int green, int blue);
    // Lets the pictures go; the sprites keep the ones they show.
    void Clear();

private:
    struct SPicture {
        int red, green, blue;
        int width, height;
        ISurface* surface;
        bool Is(int r, int g, int b) const { return red == r && green == g && blue == b; }
    };
    static SPicture* Find(std::vector<SPicture>& pictures, int red, int green, int blue);
    // A filled picture of the colour's size in place of the one it has
    // (none, or one of another size); false when none can be made.
    static bool Fill(SPicture& picture);

    std::vector<SPicture> m_pictures;
    // The colours needed since the last settling, each at its largest
    // stretch (surface null).
    std::vector<SPicture> m_needs;
};

} // namespace partsengine
