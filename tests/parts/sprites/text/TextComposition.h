#pragma once

#include "graphics/ririduri/Sprite.h"
#include "parts/sprites/text/TextSprite.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace texttest {

// One drawn sprite composed onto a transparent width x height picture
// (red, green, blue, alpha from 0 to 1 a pixel): each pixel of it blended
// over what lies below by its texel's alpha times the sprite's, and rounded
// to bytes as the render target does. A picture, when given, stands for
// what the sprite shows (from its top left) in place of its surface.
inline void ComposeSprite(std::vector<double>& rgba, int width, int height, const partsengine::CSpriteSurface& sprite,
                          ISurface* picture = nullptr)
{
    const ririduri::CSprite* s = sprite.GetSprite();
    if (!s || !s->shown || !s->GetSurface() || (s->alpha & 0xff) == 0)
        return;
    ISurface* surface = picture ? picture : s->GetSurface();
    const int left = int(std::lround(s->projected[0].x)), top = int(std::lround(s->projected[0].y));
    const int right = int(std::lround(s->projected[3].x)), bottom = int(std::lround(s->projected[3].y));
    const int u0 = picture ? 0 : int(std::lround(s->texCoords[0].u));
    const int v0 = picture ? 0 : int(std::lround(s->texCoords[0].v));
    for (int y = std::max(top, 0); y < std::min(bottom, height); ++y)
        for (int x = std::max(left, 0); x < std::min(right, width); ++x) {
            const std::uint8_t* t = surface->GetPixelAddress(u0 + x - left, v0 + y - top);
            const double a = t[3] / 255.0 * (s->alpha / 255.0);
            double* d = &rgba[std::size_t((y * width + x) * 4)];
            for (int c = 0; c < 3; ++c)
                d[c] = std::round((t[c] / 255.0 * a + d[c] * (1 - a)) * 255.0) / 255.0;
            d[3] = std::round(a * 255.0) / 255.0;
        }
}

// The drawn sprites of the text composed in drawing order on such a
// picture, one after another.
inline std::vector<double> Compose(const partsengine::CTextSprite& text, int width, int height)
{
    std::vector<double> rgba(std::size_t(width * height * 4), 0.0);
    for (const auto& run : text.GetRuns())
        for (const auto* list : {&run->GetHighlightSprites(), &run->GetGlyphs(), &run->GetRubyGlyphs()})
            for (const auto& sprite : *list)
                ComposeSprite(rgba, width, height, *sprite);
    return rgba;
}

// A font tag, a ruby over two kanji, three joined dashes; with a highlight
// behind the kanji (characters 2 and 3).
inline constexpr const char* kFramedText = "${font r=255 g=160 b=0 size=20}Ab${/font}${ruby text=\"\x82\xa9\x82\xc8\"}"
                                           "\x8a\xbf\x8e\x9a${/ruby}\x81\x5c\x81\x5c\x81\x5c"
                                           "C";

} // namespace texttest
