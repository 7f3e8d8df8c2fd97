// The pixel operations of a sprite surface: the drawing primitives of the
// construction programs. Each draws on the holder's own (private) surface.
#include "parts/sprites/SpriteSurface.h"

#include "graphics/ririduri/Sprite.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

namespace partsengine {

namespace {

int ClampByte(int value) { return std::clamp(value, 0, 255); }

// Gives the half-open range first to last of an axis that lies within 0 to limit, false when it is
// empty. A negative size reaches back from start: start 10 with size -30 covers -20 to 10 and is
// cut to 0 to 10. 64 bits keep the sums of two ints from overflowing.
bool ClipAxis(std::int64_t start, std::int64_t size, std::int64_t limit, std::int64_t& first, std::int64_t& last)
{
    if (size < 0) {
        start += size;
        size = -size;
    }
    first = std::clamp<std::int64_t>(start, 0, limit);
    last = std::clamp<std::int64_t>(start + size, 0, limit);
    return first < last;
}

} // namespace

// Takes sprite coordinates and gives out in surface coordinates, ready for the graph calls. On
// false, which covers a missing sprite or surface as well as an empty cut, out is not written.
bool CSpriteSurface::ClipToSprite(int x, int y, int w, int h, common::CRect& out) const
{
    if (!m_sprite || !GetSurface())
        return false;
    std::int64_t left = 0, right = 0, top = 0, bottom = 0;
    if (!ClipAxis(x, w, GetWidth(), left, right) || !ClipAxis(y, h, GetHeight(), top, bottom))
        return false;
    // Sprite pixels lie inside the shared surface at the area's place.
    const int offsetX = m_areaSet ? m_area.pos.x : 0;
    const int offsetY = m_areaSet ? m_area.pos.y : 0;
    // With the area at (40, 20), sprite pixel (5, 5) is surface pixel (45, 25).
    out = common::CRect(int(left) + offsetX, int(top) + offsetY, int(right - left), int(bottom - top));
    return true;
}

bool CSpriteSurface::ClipCopy(int x, int y, ISurface* source, int w, int h, common::CRect& out,
                              common::CPoint& sourceOffset) const
{
    if (!source)
        return false;
    // The source is read from its top left corner: what it lacks is cut off
    // first, then the clip to the sprite moves the source offset along.
    std::int64_t startX = x, startY = y, sizeX = w, sizeY = h;
    // A negative size only moves the start back; the source is not mirrored. With x 50, w -20 and
    // a source 8 wide, the copy covers 30 to 38.
    if (sizeX < 0)
        startX += sizeX, sizeX = -sizeX;
    if (sizeY < 0)
        startY += sizeY, sizeY = -sizeY;
    sizeX = std::min<std::int64_t>(sizeX, source->GetWidth());
    sizeY = std::min<std::int64_t>(sizeY, source->GetHeight());
    // A start below the smallest int leaves nothing of a size the source
    // can give.
    if (startX < INT_MIN || startY < INT_MIN || !ClipToSprite(int(startX), int(startY), int(sizeX), int(sizeY), out))
        return false;
    // How far the clip moved the start is how far into the source to begin: x -10 with a source 30
    // wide draws 20 pixels from source column 10. The area's place is taken off because out is in
    // surface coordinates and the start is not.
    sourceOffset = common::CPoint(int(out.pos.x - (m_areaSet ? m_area.pos.x : 0) - startX),
                                  int(out.pos.y - (m_areaSet ? m_area.pos.y : 0) - startY));
    return true;
}

// The common path of the fills and pixel changes. The answer tells whether the rectangle meets the
// sprite, not whether draw ran, so a caller whose draw can fail has to carry that out itself, as
// Tint and Blur do.
template <class Draw>
bool CSpriteSurface::DrawOnRect(int x, int y, int w, int h, Draw draw)
{
    common::CRect rect;
    if (!ClipToSprite(x, y, w, h, rect))
        return false;
    // Asked for only once the clip has left something, so a call that misses the sprite does not
    // touch the surface.
    ISurface* surface = GetWritableSurface();
    if (surface && m_graph)
        draw(surface, rect.pos.x, rect.pos.y, rect.size.cx, rect.size.cy);
    return true;
}

template <class Change>
bool CSpriteSurface::ChangePixels(int x, int y, int w, int h, Change change)
{
    return DrawOnRect(x, y, w, h, [&](ISurface* surface, int left, int top, int width, int height) {
        for (int j = 0; j < height; ++j) {
            // The address is asked for again on each row, so nothing is assumed about the distance
            // between rows. Within a row a pixel is taken as 4 bytes.
            std::uint8_t* p = surface->GetPixelAddress(left, top + j);
            for (int i = 0; i < width; ++i, p += 4)
                change(p);
        }
    });
}

bool CSpriteSurface::FillColor(int x, int y, int w, int h, int r, int g, int b)
{
    return DrawOnRect(x, y, w, h, [&](ISurface* surface, int left, int top, int width, int height) {
        m_graph->FillColor(surface, left, top, width, height, ClampByte(r), ClampByte(g), ClampByte(b));
    });
}

bool CSpriteSurface::FillAlpha(int x, int y, int w, int h, int a)
{
    return DrawOnRect(x, y, w, h, [&](ISurface* surface, int left, int top, int width, int height) {
        m_graph->FillAlpha(surface, left, top, width, height, ClampByte(a));
    });
}

bool CSpriteSurface::BlendFill(int x, int y, int w, int h, int r, int g, int b, int rate)
{
    // The rate names a row of the product table: it is kept inside it.
    return DrawOnRect(x, y, w, h, [&](ISurface* surface, int left, int top, int width, int height) {
        m_graph->BlendColorByRate(surface, left, top, width, height, ClampByte(r), ClampByte(g), ClampByte(b),
                                  ClampByte(rate));
    });
}

bool CSpriteSurface::FillColorAlpha(int x, int y, int w, int h, int r, int g, int b, int a)
{
    return DrawOnRect(x, y, w, h, [&](ISurface* surface, int left, int top, int width, int height) {
        m_graph->FillColorAlpha(surface, left, top, width, height, ClampByte(r), ClampByte(g), ClampByte(b),
                                ClampByte(a));
    });
}

bool CSpriteSurface::MultiplyAlpha(int x, int y, int w, int h, int a)
{
    // The factor keeps its low 8 bits where the fills clamp, so 300 acts as 44 and not as 255. A
    // factor of 255 leaves alpha as it is; 128 turns 200 into 100.
    const unsigned m = unsigned(a) & 0xffu;
    return ChangePixels(x, y, w, h, [m](std::uint8_t* p) { p[3] = std::uint8_t(p[3] * m / 255u); });
}

// The operation is a pointer to an IGraph member, which lets all the copying calls share one clip.
// As in DrawOnRect, true means that the rectangles met.
bool CSpriteSurface::Copy(int x, int y, ISurface* source, int w, int h, CopyOperation operation)
{
    common::CRect rect;
    common::CPoint from;
    if (!ClipCopy(x, y, source, w, h, rect, from))
        return false;
    ISurface* surface = GetWritableSurface();
    if (surface && m_graph)
        (m_graph->*operation)(surface, rect.pos.x, rect.pos.y, source, from.x, from.y, rect.size.cx, rect.size.cy);
    return true;
}

bool CSpriteSurface::CopyColor(int x, int y, ISurface* source, int w, int h)
{
    return Copy(x, y, source, w, h, &IGraph::Copy);
}

bool CSpriteSurface::CopyPixels(int x, int y, ISurface* source, int w, int h)
{
    return Copy(x, y, source, w, h, &IGraph::CopyWithAlpha);
}

bool CSpriteSurface::CopyAlpha(int x, int y, ISurface* source, int w, int h)
{
    return Copy(x, y, source, w, h, &IGraph::CopyAlpha);
}

bool CSpriteSurface::AlphaBlend(int x, int y, ISurface* source, int w, int h)
{
    return Copy(x, y, source, w, h, &IGraph::AlphaBlend);
}

bool CSpriteSurface::AlphaBlendKeepAlpha(int x, int y, ISurface* source, int w, int h)
{
    return Copy(x, y, source, w, h, &IGraph::AlphaBlendWithAlpha);
}

bool CSpriteSurface::Greyscale(int x, int y, int w, int h)
{
    return ChangePixels(x, y, w, h, [](std::uint8_t* p) {
        // The weights add up to 1024, so the shift by 10 divides them out and white stays 255. A
        // pixel of 200, 100, 50 gives 127150 >> 10 = 124. Alpha in p[3] is not touched.
        const unsigned grey = (p[0] * 306u + p[1] * 601u + p[2] * 117u) >> 10;
        p[0] = p[1] = p[2] = std::uint8_t(grey);
    });
}

bool CSpriteSurface::Tint(int x, int y, int w, int h, int r, int g, int b, TintOperation operation)
{
    // Starts true because the lambda may not run at all; it turns false only when the temporary
    // surface cannot be made.
    bool made = true;
    const bool drawn = DrawOnRect(x, y, w, h, [&](ISurface* surface, int left, int top, int width, int height) {
        // The colour as a surface of the whole sprite's size, applied at
        // the same place in both.
        ISurface* colour =
            m_factory ? m_factory->CreateColorOnly(surface->GetWidth(), surface->GetHeight(), 32) : nullptr;
        made = colour != nullptr;
        if (!colour)
            return;
        // Only the rectangle is filled, since the operation reads nothing else of the colour
        // surface.
        m_graph->FillColor(colour, left, top, width, height, ClampByte(r), ClampByte(g), ClampByte(b));
        (m_graph->*operation)(surface, left, top, colour, left, top, width, height);
        colour->Release();
    });
    // False both when the rectangle misses the sprite and when there was no colour surface to
    // apply.
    return drawn && made;
}

bool CSpriteSurface::AddColor(int x, int y, int w, int h, int r, int g, int b)
{
    return Tint(x, y, w, h, r, g, b, &IGraph::AddColor);
}

bool CSpriteSurface::MultiplyColor(int x, int y, int w, int h, int r, int g, int b)
{
    return Tint(x, y, w, h, r, g, b, &IGraph::Multiply);
}

bool CSpriteSurface::Blur(int x, int y, int w, int h, int radius, BlurOperation operation)
{
    bool made = true;
    const bool drawn = DrawOnRect(x, y, w, h, [&](ISurface* surface, int left, int top, int width, int height) {
        // The blur reads from this copy while it writes to the surface; reading its own output
        // would blur pixels that are already blurred.
        ISurface* copy = CloneSurface(surface);
        made = copy != nullptr;
        if (!copy)
            return;
        (m_graph->*operation)(surface, left, top, copy, left, top, width, height, radius);
        copy->Release();
    });
    return drawn && made;
}

bool CSpriteSurface::BlurHorizontal(int x, int y, int w, int h, int radius)
{
    return Blur(x, y, w, h, radius, &IGraph::BlurX);
}

bool CSpriteSurface::BlurVertical(int x, int y, int w, int h, int radius)
{
    return Blur(x, y, w, h, radius, &IGraph::BlurY);
}

// Brings both ends onto pixels of the sprite, in sprite coordinates. The arguments are changed
// only on success.
bool CSpriteSurface::ClipLine(int& x0, int& y0, int& x1, int& y1) const
{
    const std::int64_t width = GetWidth();
    const std::int64_t height = GetHeight();
    // Each end is clamped on its own, with the far edge still allowed, so the slope of a line that
    // leaves the sprite can change. In a 100 x 100 sprite, (0, 0) to (200, 50) becomes (0, 0) to
    // (100, 50).
    std::int64_t ax = std::clamp<std::int64_t>(x0, 0, width), ay = std::clamp<std::int64_t>(y0, 0, height);
    std::int64_t bx = std::clamp<std::int64_t>(x1, 0, width), by = std::clamp<std::int64_t>(y1, 0, height);
    if ((ax == width && bx == width) || (ay == height && by == height))
        return false;
    // An end on the far edge moves along the line onto the last pixel.
    if (ax != bx) {
        if (ax == width)
            ay = by + (width - bx - 1) * (ay - by) / (ax - bx), ax = width - 1;
        // The other coordinate must be worked out before this one moves, as its formula reads the
        // old value. For the end (100, 50) above, by becomes 99 * 50 / 100 = 49 and then bx
        // becomes 99. The test for differing ends keeps the divisor from being 0.
        if (bx == width)
            by = ay + (width - ax - 1) * (by - ay) / (bx - ax), bx = width - 1;
    }
    // Works on the ends as the step above left them.
    if (ay != by) {
        if (ay == height)
            ax = bx + (height - by - 1) * (ax - bx) / (ay - by), ay = height - 1;
        if (by == height)
            bx = ax + (height - ay - 1) * (bx - ax) / (by - ay), by = height - 1;
    }
    const auto inside = [&](std::int64_t px, std::int64_t py) {
        return px >= 0 && px < width && py >= 0 && py < height;
    };
    // WalkLine computes pixel addresses without a further check, so no end outside the sprite may
    // pass here.
    if (!inside(ax, ay) || !inside(bx, by))
        return false;
    x0 = int(ax), y0 = int(ay), x1 = int(bx), y1 = int(by);
    return true;
}

// Calls plot with the address of each pixel on the line, both end columns or rows included. Unlike
// DrawOnRect it answers false when there is no writable surface.
template <class Plot>
bool CSpriteSurface::WalkLine(int x0, int y0, int x1, int y1, Plot plot)
{
    if (!m_sprite || !GetSurface() || !ClipLine(x0, y0, x1, y1))
        return false;
    ISurface* surface = GetWritableSurface();
    if (!surface)
        return false;
    const int offsetX = m_areaSet ? m_area.pos.x : 0;
    const int offsetY = m_areaSet ? m_area.pos.y : 0;
    // The line is walked in sprite coordinates; the area's place is added only here.
    const auto put = [&](int px, int py) { plot(surface->GetPixelAddress(px + offsetX, py + offsetY)); };
    const int dx = x1 - x0;
    const int dy = y1 - y0;
    // Stepping along the longer direction gives one pixel per column or row and so leaves no gaps.
    if (std::abs(dx) >= std::abs(dy)) {
        if (x1 < x0)
            std::swap(x0, x1), std::swap(y0, y1);
        // The slope is kept in 1/256 pixel. From (0, 0) to (4, 2) the step is 128 and the rows are
        // 0, 0, 1, 1, 2. The division truncates toward zero, so the walk cannot pass the end's row
        // and leave the sprite. A dx of 0 in this branch means a single point.
        const int step = dx == 0 ? 0 : (y1 - y0) * 256 / (x1 - x0);
        for (int px = x0, fixed = y0 * 256; px <= x1; ++px, fixed += step)
            put(px, fixed >> 8);
    } else {
        if (y1 < y0)
            std::swap(x0, x1), std::swap(y0, y1);
        // The divisor cannot be 0, because this branch is taken only when dy is the larger.
        const int step = (x1 - x0) * 256 / (y1 - y0);
        for (int py = y0, fixed = x0 * 256; py <= y1; ++py, fixed += step)
            put(fixed >> 8, py);
    }
    return true;
}

bool CSpriteSurface::DrawLine(int x0, int y0, int x1, int y1, int r, int g, int b)
{
    const std::uint8_t colour[3] = {std::uint8_t(ClampByte(r)), std::uint8_t(ClampByte(g)),
                                    std::uint8_t(ClampByte(b))};
    // Copies three bytes per pixel, so the alpha under the line stays.
    return WalkLine(x0, y0, x1, y1, [&](std::uint8_t* p) { std::copy_n(colour, 3, p); });
}

bool CSpriteSurface::DrawAlphaLine(int x0, int y0, int x1, int y1, int a)
{
    ISurface* surface = GetSurface();
    if (!surface)
        return false;
    // A surface without alpha counts as done, even for a line that lies outside the sprite, since
    // this comes before the clip.
    if (!surface->HasAlpha())
        return true;
    const std::uint8_t alpha = std::uint8_t(ClampByte(a));
    return WalkLine(x0, y0, x1, y1, [&](std::uint8_t* p) { p[3] = alpha; });
}

} // namespace partsengine
