/*
 * Runs the unscaled pixel operations and owns the program-wide graph object. An operation turns
 * its surfaces into views, clips the rectangle to a block and walks that block by rows or pixels;
 * with no view or nothing left after clipping it returns without drawing. Plain copies and fills
 * differ in the mask and flips they hand to two shared helpers, while the per-pixel blends look
 * their products up in tables filled by the constructor. The vector flag, set there and by
 * SetUseSSE, selects variants for destinations without alpha.
 */
#include "graphics/graph/GraphImplement.h"

#include "foundation/memory/ProcessInfo.h"
#include "graphics/graph/PixelBlock.h"
#include "graphics/graph/PixelRows.h"

#include <algorithm>
#include <memory>

namespace graph {

namespace {

std::unique_ptr<CGraphImplement> g_graph;

// Both instruction sets must be present; SetUseSSE asks again, so switching on can't override a
// processor that lacks one.
bool HasVectorUnits()
{
    return IsSSESupported() && IsSSE2Supported();
}

// Saturates instead of wrapping: 300 becomes 255 and -5 becomes 0. Rates and colours pass through
// here before they index the blend table, which has no range check.
std::uint8_t ToByte(int v)
{
    return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

// The destination's view and the block a two-surface operation may touch;
// false when there is nothing to do.
bool ClipBoth(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, EFlip flip,
              SSurfaceView& d, SBlock& block)
{
    // The source view can stay local because the block carries the source pointer and pitch. The
    // order of the && matters: both views must be filled before ClipBlock reads them.
    SSurfaceView s;
    return GetView(dst, d) && GetView(src, s) && ClipBlock(d, dx, dy, s, sx, sy, w, h, flip, block);
}

} // namespace

CGraphImplement::CGraphImplement()
{
    // For whole numbers (2ij + 1) / 510 equals floor(ij / 255): 128 and 128 give 32769 / 510 = 64,
    // and 255 with any j gives j exactly. Multiplying by full strength therefore loses nothing.
    for (int i = 0; i < 256; ++i) {
        for (int j = 0; j < 256; ++j)
            m_blend[i][j] = static_cast<std::uint8_t>((2 * i * j + 1) / 510);
    }
    // Two bytes add up to at most 510, so 511 entries cover every sum and AddColor needs no
    // comparison.
    for (int k = 0; k < 511; ++k)
        m_clamp[k] = static_cast<std::uint8_t>(std::min(k, 255));
    m_vector = HasVectorUnits();
}

void CGraphImplement::SetUseSSE(bool on)
{
    m_vector = on && HasVectorUnits();
}

void CGraphImplement::CopyBytes(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h,
                                std::uint32_t mask, bool flipX, bool flipY)
{
    SSurfaceView d;
    SBlock block;
    // A copy mirrors on one axis only; if both flags are set, flipX wins.
    const EFlip flip = flipX ? EFlip::kX : flipY ? EFlip::kY : EFlip::kNone;
    if (!ClipBoth(dst, dx, dy, src, sx, sy, w, h, flip, d, block))
        return;
    // The loop has no case for flipY: the order of the rows comes entirely from the src and
    // srcPitch that ClipBlock sets for the flip.
    for (int y = 0; y < block.height; ++y) {
        std::uint8_t* dRow = block.dst + y * block.dstPitch;
        const std::uint8_t* sRow = block.src + y * block.srcPitch;
        if (flipX)
            rows::CopyMaskedReversed(dRow, sRow, block.width, mask);
        else
            rows::CopyMasked(dRow, sRow, block.width, mask);
    }
}

void CGraphImplement::FillBytes(ISurface* dst, int dx, int dy, int w, int h, std::uint32_t value,
                                std::uint32_t mask)
{
    SSurfaceView d;
    SFillBlock block;
    if (!GetView(dst, d) || !ClipFill(d, dx, dy, w, h, block))
        return;
    for (int y = 0; y < block.height; ++y)
        rows::Fill(block.dst + y * block.pitch, block.width, value, mask);
}

void CGraphImplement::Copy(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h)
{
    // Whole pixels on the vector path when the destination's alpha means
    // nothing anyway.
    const bool whole = m_vector && dst && !dst->HasAlpha();
    // With the vector path off, the fourth byte of a destination without alpha keeps its old
    // value; with it on, the source's byte replaces it.
    CopyBytes(dst, dx, dy, src, sx, sy, w, h, whole ? kAllMask : kColorMask, false, false);
}

void CGraphImplement::CopyAlpha(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h)
{
    CopyBytes(dst, dx, dy, src, sx, sy, w, h, kAlphaMask, false, false);
}

void CGraphImplement::CopyWithAlpha(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h)
{
    CopyBytes(dst, dx, dy, src, sx, sy, w, h, kAllMask, false, false);
}

void CGraphImplement::CopyFlipX(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h)
{
    CopyBytes(dst, dx, dy, src, sx, sy, w, h, kColorMask, true, false);
}

void CGraphImplement::CopyFlipY(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h)
{
    CopyBytes(dst, dx, dy, src, sx, sy, w, h, kColorMask, false, true);
}

void CGraphImplement::CopyAlphaFlipX(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h)
{
    CopyBytes(dst, dx, dy, src, sx, sy, w, h, kAlphaMask, true, false);
}

void CGraphImplement::CopyAlphaFlipY(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h)
{
    CopyBytes(dst, dx, dy, src, sx, sy, w, h, kAlphaMask, false, true);
}

void CGraphImplement::BlendByRate(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h,
                                  int rate)
{
    SSurfaceView d;
    SBlock block;
    if (!ClipBoth(dst, dx, dy, src, sx, sy, w, h, EFlip::kNone, d, block))
        return;
    // The two weights add up to 255, so the sum of the two rounded-down products can't exceed 255
    // and the cast loses nothing. Rounding can darken by one: at rate 128, equal bytes of 100 give
    // 50 + 49 = 99. The destination's alpha is left alone.
    const std::uint8_t r = ToByte(rate);
    const std::uint8_t* onSource = m_blend[r];
    const std::uint8_t* onDest = m_blend[255 - r];
    ForEachPixel(block, [&](std::uint8_t* p, const std::uint8_t* q) {
        for (int k = 0; k < 3; ++k)
            p[k] = static_cast<std::uint8_t>(onSource[q[k]] + onDest[p[k]]);
    });
}

void CGraphImplement::AddColor(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h)
{
    SSurfaceView d;
    SBlock block;
    if (!ClipBoth(dst, dx, dy, src, sx, sy, w, h, EFlip::kNone, d, block))
        return;
    // Saturated per colour byte: 200 + 100 reads entry 300, which is 255. Source alpha plays no
    // part.
    ForEachPixel(block, [&](std::uint8_t* p, const std::uint8_t* q) {
        for (int k = 0; k < 3; ++k)
            p[k] = m_clamp[p[k] + q[k]];
    });
}

void CGraphImplement::AlphaBlend(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h)
{
    SSurfaceView d;
    SBlock block;
    if (!ClipBoth(dst, dx, dy, src, sx, sy, w, h, EFlip::kNone, d, block))
        return;
    // The half-alpha row routine is used only when the destination has no alpha and the vector
    // path is on. This is why ClipBoth hands back the destination's view as well as the block.
    const bool halfAlpha = m_vector && !d.hasAlpha;
    for (int y = 0; y < block.height; ++y) {
        std::uint8_t* dRow = block.dst + y * block.dstPitch;
        const std::uint8_t* sRow = block.src + y * block.srcPitch;
        if (halfAlpha)
            rows::AlphaBlendHalfAlpha(dRow, sRow, block.width);
        else
            rows::AlphaBlend(dRow, sRow, block.width);
    }
}

void CGraphImplement::AlphaBlendWithAlpha(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w,
                                          int h)
{
    SSurfaceView d;
    SBlock block;
    if (!ClipBoth(dst, dx, dy, src, sx, sy, w, h, EFlip::kNone, d, block))
        return;
    for (int y = 0; y < block.height; ++y)
        rows::AlphaBlendKeepMax(block.dst + y * block.dstPitch, block.src + y * block.srcPitch, block.width);
}

void CGraphImplement::BlendColorByAlpha(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w,
                                        int h, int c0, int c1, int c2)
{
    SSurfaceView d;
    SBlock block;
    if (!ClipBoth(dst, dx, dy, src, sx, sy, w, h, EFlip::kNone, d, block))
        return;
    const std::uint8_t color[3] = {ToByte(c0), ToByte(c1), ToByte(c2)};
    // The source serves as a stencil: only its alpha byte is read, and its colours are ignored.
    // With alpha 128, a colour byte of 200 over 100 gives 100 + 49 = 149.
    ForEachPixel(block, [&](std::uint8_t* p, const std::uint8_t* q) {
        const int a = q[3];
        if (a == 0)
            return;
        // This case and the one for 0 are shortcuts: the table gives the same bytes, since entry
        // [255][x] is x and [0][x] is 0.
        if (a == 255) {
            p[0] = color[0];
            p[1] = color[1];
            p[2] = color[2];
            return;
        }
        const std::uint8_t* onDest = m_blend[255 - a];
        const std::uint8_t* onColor = m_blend[a];
        for (int k = 0; k < 3; ++k)
            p[k] = static_cast<std::uint8_t>(onDest[p[k]] + onColor[color[k]]);
    });
}

void CGraphImplement::Multiply(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h)
{
    SSurfaceView d;
    SBlock block;
    if (!ClipBoth(dst, dx, dy, src, sx, sy, w, h, EFlip::kNone, d, block))
        return;
    // A source byte of 255 keeps the destination and 0 makes it black; 200 times 128 gives
    // floor(25600 / 255) = 100.
    ForEachPixel(block, [&](std::uint8_t* p, const std::uint8_t* q) {
        for (int k = 0; k < 3; ++k)
            p[k] = m_blend[p[k]][q[k]];
    });
}

void CGraphImplement::FillColor(ISurface* dst, int dx, int dy, int w, int h, int c0, int c1, int c2)
{
    // The alpha of 255 reaches the surface only under kAllMask, that is, on the vector path for a
    // destination without alpha.
    const std::uint32_t value = PixelWord(ToByte(c0), ToByte(c1), ToByte(c2), 255);
    const bool whole = m_vector && dst && !dst->HasAlpha();
    FillBytes(dst, dx, dy, w, h, value, whole ? kAllMask : kColorMask);
}

void CGraphImplement::FillAlpha(ISurface* dst, int dx, int dy, int w, int h, int alpha)
{
    FillBytes(dst, dx, dy, w, h, PixelWord(0, 0, 0, ToByte(alpha)), kAlphaMask);
}

void CGraphImplement::FillColorAlpha(ISurface* dst, int dx, int dy, int w, int h, int c0, int c1, int c2,
                                     int alpha)
{
    FillBytes(dst, dx, dy, w, h, PixelWord(ToByte(c0), ToByte(c1), ToByte(c2), ToByte(alpha)), kAllMask);
}

void CGraphImplement::BlendColorByRate(ISurface* dst, int dx, int dy, int w, int h, int c0, int c1, int c2,
                                       int rate)
{
    SSurfaceView d;
    SFillBlock block;
    if (!GetView(dst, d) || !ClipFill(d, dx, dy, w, h, block))
        return;
    const std::uint8_t r = ToByte(rate);
    const std::uint8_t* onDest = m_blend[255 - r];
    // The colour's share is the same for every pixel, so it is worked out once and the loop looks
    // up only the destination's share.
    const std::uint8_t color[3] = {m_blend[r][ToByte(c0)], m_blend[r][ToByte(c1)], m_blend[r][ToByte(c2)]};
    ForEachPixel(block, [&](std::uint8_t* p) {
        for (int k = 0; k < 3; ++k)
            p[k] = static_cast<std::uint8_t>(color[k] + onDest[p[k]]);
    });
}

IGraph* GetGraph()
{
    return g_graph.get();
}

} // namespace graph

bool CreateGraphImplement()
{
    // The new object is built before the old one is deleted. Pointers taken from GetGraph earlier
    // dangle afterwards, so users must fetch the object again.
    graph::g_graph = std::make_unique<graph::CGraphImplement>();
    return true;
}

void DestroyGraphImplement()
{
    graph::g_graph.reset();
}
