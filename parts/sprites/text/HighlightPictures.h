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
// each colour, as large as the largest stretch asked for so far, shared by
// the highlight sprites of every run of the text, each showing the top-left
// part of its stretch's size. The colour fills the picture, so any part of
// it looks the same as a picture of just that size: a highlight costs a
// sprite for each stretch and a picture for each colour, not a picture for
// each character.
class CHighlightPictures {
public:
    CHighlightPictures() = default;
    ~CHighlightPictures() { Clear(); }
    CHighlightPictures(const CHighlightPictures&) = delete;
    CHighlightPictures& operator=(const CHighlightPictures&) = delete;

    // The sprite shows width x height of the colour's picture; false when
    // no picture can be made (nothing is given then).
    bool Show(CSpriteSurface& sprite, int width, int height, int red, int green, int blue);
    // Lets the pictures go; the sprites keep the ones they show.
    void Clear()
    {
        if (!m_pictures.empty())
            ReleasePictures();
    }

private:
    void ReleasePictures();

    struct SPicture {
        int red, green, blue;
        ISurface* surface;
    };
    std::vector<SPicture> m_pictures;
};

} // namespace partsengine
