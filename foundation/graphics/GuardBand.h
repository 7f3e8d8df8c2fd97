#pragma once

#include <array>

namespace graphics {

// A picture of a view drawn with a band of margin texels on every side, so
// that a pass reading it near the view's edges reads what was drawn there
// rather than guessing: the view's width x height lies at (margin, margin)
// of a (width + 2 margin) x (height + 2 margin) picture. The picture is
// drawn with the projection widened by the band (clip x and y scaled by
// the view's share of the picture, Window), and its readers take the
// view's place in it from the same Window, or in whole texels from the
// band itself. A margin of 0 is the view's picture as it stands.
struct SGuardBand {
    int width = 0;
    int height = 0;
    int margin = 0;

    // The band of a depth picture that a screen-space pass samples around
    // each point: an eighth of the view's height, since the samples' reach
    // in texels grows with the height on both axes (what lies further is
    // left to the pass to guess), at least 8 texels, and no more than keeps
    // the picture within the largest one made.
    static SGuardBand Around(int width, int height);

    int PictureWidth() const { return width + 2 * margin; }
    int PictureHeight() const { return height + 2 * margin; }

    // (scale x, scale y, offset x, offset y): a point u (0 to 1) across the
    // view lies at u scale + offset across the picture; the scales are the
    // view's share of the picture, what clip x and y are multiplied by to
    // draw it. (1, 1, 0, 0) without a band, or without a size.
    std::array<float, 4> Window() const;

    bool operator==(const SGuardBand&) const = default;
};

} // namespace graphics
