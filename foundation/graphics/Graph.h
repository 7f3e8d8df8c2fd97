#pragma once

#include "foundation/common/Interface.h"
#include "foundation/graphics/Surface.h"

// Software pixel operations on 32-bit surfaces. Bytes 0, 1 and 2 of a pixel
// are the colour channels and byte 3 is alpha; colour operations leave byte
// 3 alone unless said otherwise. dst (x, y) is the first pixel written, src
// (x, y) the first pixel read, w x h the size of the rectangle.
//
// Rectangles may come from game data, so every operation keeps its writes
// inside the destination and its reads inside the source: copies and blends
// shrink both rectangles by the same offsets, scalings skip destination
// pixels outside their surface and clamp their reads. Empty rectangles, null
// surfaces and surfaces not of 32 bits per pixel do nothing. Colours, alphas
// and rates outside 0 to 255 are clamped to it.
//
// Some operations give other bytes on the vector path (on by default where
// the processor has SSE and SSE2): Copy and FillColor write whole pixels, and
// AlphaBlend uses a coarser rule and clears byte 3, on destinations without
// alpha.
//
// One program-wide object, borrowed by its users: AddRef and Release count
// nothing. It keeps no state that an operation changes, so the main thread
// and workers may call it at once (but not SetUseSSE while others work).
class IGraph : public IInterface {
public:
    // The vector path is on when on is true and the processor has SSE and
    // SSE2.
    virtual void SetUseSSE(bool on) = 0;

    // Bytes 0-2 := source (whole pixels on the vector path when the
    // destination has no alpha).
    virtual void Copy(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) = 0;
    // Byte 3 := source byte 3.
    virtual void CopyAlpha(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) = 0;
    // Bytes 0-2 := T[rate][s] + T[255 - rate][d], T[i][j] = i * j / 255.
    virtual void BlendByRate(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h,
                             int rate) = 0;
    // Bytes 0-2 := min(d + s, 255).
    virtual void AddColor(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) = 0;
    // Bytes 0-2 := d + ((a * (s - d)) >> 8), a the source alpha. On the vector
    // path with a destination without alpha: d + (((s - d) * (a >> 1)) >> 7),
    // and byte 3 := 0.
    virtual void AlphaBlend(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) = 0;
    // The colour laid on through the source's alpha a: bytes 0-2 :=
    // T[255 - a][d] + T[a][c]; a = 0 keeps the pixel, a = 255 writes c.
    virtual void BlendColorByAlpha(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h,
                                   int c0, int c1, int c2) = 0;
    // Bytes 0-2 as AlphaBlend's first rule; byte 3 := max(a, d3).
    virtual void AlphaBlendWithAlpha(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w,
                                     int h) = 0;
    // Bytes 0-2 := T[d][s].
    virtual void Multiply(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) = 0;
    // Bytes 0-2 := c (whole pixels (c0, c1, c2, 255) on the vector path when
    // the destination has no alpha).
    virtual void FillColor(ISurface* dst, int dx, int dy, int w, int h, int c0, int c1, int c2) = 0;
    // Byte 3 := alpha.
    virtual void FillAlpha(ISurface* dst, int dx, int dy, int w, int h, int alpha) = 0;
    // Bytes 0-2 := T[rate][c] + T[255 - rate][d].
    virtual void BlendColorByRate(ISurface* dst, int dx, int dy, int w, int h, int c0, int c1, int c2,
                                  int rate) = 0;
    // Nearest-neighbour scaling of the source rectangle (in float pixels)
    // onto the destination rectangle, bytes 0-2.
    virtual void StretchColor(ISurface* dst, int dx, int dy, int w, int h, ISurface* src, float sx, float sy,
                              float sw, float sh) = 0;
    // Area-average scaling, bytes 0-2.
    virtual void AreaScaleColor(ISurface* dst, int dx, int dy, int w, int h, ISurface* src, int sx, int sy,
                                int sw, int sh) = 0;
    // Area-average scaling, bytes 0-3.
    virtual void AreaScale(ISurface* dst, int dx, int dy, int w, int h, ISurface* src, int sx, int sy, int sw,
                           int sh) = 0;
    // Bytes 0-2, each row read from its right end to its left.
    virtual void CopyFlipX(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) = 0;
    // Bytes 0-2, rows read from the bottom row of the source rectangle up.
    virtual void CopyFlipY(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) = 0;
    // Byte 3, mirrored as CopyFlipX.
    virtual void CopyAlphaFlipX(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) = 0;
    // Byte 3, mirrored as CopyFlipY.
    virtual void CopyAlphaFlipY(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) = 0;
    // Horizontal box blur of bytes 0-2 over 2 * radius + 1 pixels, the edge
    // pixels repeated. A radius below 1 counts as 1; one of half the width
    // or more as half the width less 1. Rows shorter than the window are
    // copied unblurred.
    virtual void BlurX(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h,
                       int radius) = 0;
    // Vertical box blur, the same rules down each column.
    virtual void BlurY(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h,
                       int radius) = 0;
    // All four bytes.
    virtual void CopyWithAlpha(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) = 0;
    // All four bytes := c0, c1, c2, alpha.
    virtual void FillColorAlpha(ISurface* dst, int dx, int dy, int w, int h, int c0, int c1, int c2,
                                int alpha) = 0;
    // Nearest-neighbour scaling of whole pixels; a whole source enlarged by
    // whole multiples is written as blocks.
    virtual void Stretch(ISurface* dst, int dx, int dy, int w, int h, ISurface* src, float sx, float sy,
                         float sw, float sh) = 0;
    // Bilinear scaling of all four bytes.
    virtual void StretchBilinear(ISurface* dst, float dx, float dy, float w, float h, ISurface* src, float sx,
                                 float sy, float sw, float sh) = 0;

protected:
    ~IGraph() = default;
};
