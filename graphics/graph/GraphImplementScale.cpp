// The scaled copies of CGraphImplement: nearest neighbour, area average and
// bilinear. Destination pixels outside the destination surface are skipped
// and source reads are clamped to the source surface, so rectangles from game
// data never reach outside either.

#include "graphics/graph/GraphImplement.h"

#include "graphics/graph/PixelBlock.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace graph {

namespace {

// Larger scaled rectangles are refused: below this every position product
// fits in 64 bits.
constexpr std::int64_t kMaxScaleSide = std::int64_t{1} << 22;

// Drops the fraction toward zero, so -1.5 gives -1, and leaves out untouched on failure. The test
// must come before the cast, because converting NaN, an infinity or a value too large for the
// target type is undefined. Accepted values also fit in 32 bits.
bool Truncate(float v, std::int64_t& out)
{
    if (!std::isfinite(v) || v < -2147483648.0f || v >= 2147483648.0f)
        return false;
    out = static_cast<std::int64_t>(v);
    return true;
}

// 16.16 fixed point: the whole part and the fraction truncated separately.
bool ToFixed(float v, std::int64_t& out)
{
    std::int64_t whole;
    if (!Truncate(v, whole))
        return false;
    // 1.5 becomes 65536 + 32768 = 98304, and -1.5 becomes -98304, as whole part and fraction carry
    // the same sign.
    out = whole * 65536 + static_cast<std::int64_t>((v - static_cast<float>(whole)) * 65536.0f);
    return true;
}

// Refusing 0 matters as much as the upper limit, since the callers divide by these sides.
bool IsScaleSide(std::int64_t n)
{
    return n > 0 && n <= kMaxScaleSide;
}

// Needs a size of at least 1, because std::clamp requires its lower bound not to exceed the upper.
int ClampIndex(std::int64_t v, int size)
{
    return static_cast<int>(std::clamp<std::int64_t>(v, 0, size - 1));
}

// The indices of a destination axis at d of n pixels that lie in a
// destination of the given size.
struct SVisible {
    std::int64_t first;
    std::int64_t end;
};

// An axis at -3 of 10 pixels in a destination of 5 gives 3 to 8, which land on pixels 0 to 4. An
// axis wholly outside gives an end not above first, which callers treat as empty. The 64-bit
// position keeps -d from overflowing.
SVisible VisibleRange(std::int64_t d, std::int64_t n, int size)
{
    return {std::max<std::int64_t>(0, -d), std::min<std::int64_t>(n, size - d)};
}

void CopyPixel(std::uint8_t* d, const std::uint8_t* s, std::uint32_t mask)
{
    // Going through memcpy reads and writes the four bytes as one word without asking for
    // alignment.
    std::uint32_t dv;
    std::uint32_t sv;
    std::memcpy(&dv, d, 4);
    std::memcpy(&sv, s, 4);
    dv = (sv & mask) | (dv & ~mask);
    std::memcpy(d, &dv, 4);
}

void StretchNearest(const SSurfaceView& d, int dx, int dy, int w, int h, const SSurfaceView& s, float sx,
                    float sy, float sw, float sh, std::uint32_t mask)
{
    if (!IsScaleSide(w) || !IsScaleSide(h))
        return;
    std::int64_t x0, y0, stepX, stepY, swWhole, shWhole;
    // The side checks above must run first, as w and h are divisors here. Source sizes may be zero
    // or negative: zero repeats one pixel, and a negative size steps backwards from the start. The
    // limits keep a step within about 2^38, so a step times a position below 2^22 stays within 64
    // bits.
    if (!Truncate(sw, swWhole) || !Truncate(sh, shWhole) || std::abs(swWhole) > kMaxScaleSide ||
        std::abs(shWhole) > kMaxScaleSide || !ToFixed(sx, x0) || !ToFixed(sy, y0) ||
        !ToFixed(sw / static_cast<float>(w), stepX) || !ToFixed(sh / static_cast<float>(h), stepY))
        return;
    const SVisible cols = VisibleRange(dx, w, d.width);
    const SVisible rowsRange = VisibleRange(dy, h, d.height);
    if (cols.end <= cols.first || rowsRange.end <= rowsRange.first)
        return;
    std::vector<int> sourceColumn(static_cast<std::size_t>(cols.end - cols.first));
    // Reading 4 source pixels into 8 gives a step of 32768, so column 3 is 98304 >> 16 = 1. The
    // shift rounds negative positions down and the clamp then brings them to 0. Columns are the
    // same for each row, so they are worked out once.
    for (std::int64_t i = cols.first; i < cols.end; ++i)
        sourceColumn[i - cols.first] = ClampIndex((x0 + i * stepX) >> 16, s.width);
    for (std::int64_t j = rowsRange.first; j < rowsRange.end; ++j) {
        const std::uint8_t* sRow = s.At(0, ClampIndex((y0 + j * stepY) >> 16, s.height));
        std::uint8_t* dRow = d.At(dx + cols.first, dy + j);
        for (int column : sourceColumn) {
            CopyPixel(dRow, sRow + column * 4, mask);
            dRow += 4;
        }
    }
}

// The source pixels an area-scaled axis reads for each visible destination
// pixel, with the length each shares with it (in units where a source pixel
// is n long and a destination pixel count long). Positions outside the
// source surface read its edge pixel, so their lengths join the edge's.
struct SAreaTaps {
    struct STap {
        int pixel;
        std::int64_t length;
    };
    // Taps of visible pixel i run from first[i] up to, but not including, first[i + 1].
    std::vector<std::size_t> first; // one more than the visible pixels
    std::vector<STap> taps;
};

SAreaTaps AreaTaps(SVisible visible, std::int64_t count, std::int64_t source, std::int64_t n, int size)
{
    SAreaTaps result;
    for (std::int64_t i = visible.first; i < visible.end; ++i) {
        result.first.push_back(result.taps.size());
        // Scaling both axes by the other's length keeps the arithmetic whole. With 3 source pixels
        // onto 2, destination pixel 0 covers 0 to 3: source pixel 0 shares 2 and pixel 1 shares 1.
        // Destination pixel 1 covers 3 to 6 and takes 1 from pixel 1 and 2 from pixel 2.
        const std::int64_t a = i * count;
        const std::int64_t b = a + count;
        const int pFirst = ClampIndex(source + a / n, size);
        const int pLast = ClampIndex(source + (b - 1) / n, size);
        for (int p = pFirst; p <= pLast; ++p) {
            // The first and last source pixels take over whatever lies beyond them, so the lengths
            // of a destination pixel add up to count even when the source rectangle leaves the
            // surface. AreaScaleBytes relies on this when it divides by the full area.
            const std::int64_t lo = p == 0 ? a : std::max(a, (p - source) * n);
            const std::int64_t hi = p == size - 1 ? b : std::min(b, (p - source + 1) * n);
            if (hi > lo)
                result.taps.push_back({p, hi - lo});
        }
    }
    // The closing entry gives the last pixel its end, so the loops can read first[i + 1] without a
    // special case.
    result.first.push_back(result.taps.size());
    return result;
}

void AreaScaleBytes(ISurface* dst, int dx, int dy, int w, int h, ISurface* src, int sx, int sy, int sw, int sh,
                    int channels)
{
    SSurfaceView d;
    SSurfaceView s;
    if (!GetView(dst, d) || !GetView(src, s) || !IsScaleSide(w) || !IsScaleSide(h) || !IsScaleSide(sw) ||
        !IsScaleSide(sh))
        return;
    const SVisible cols = VisibleRange(dx, w, d.width);
    const SVisible rowsRange = VisibleRange(dy, h, d.height);
    if (cols.end <= cols.first || rowsRange.end <= rowsRange.first)
        return;
    const SAreaTaps xTaps = AreaTaps(cols, sw, sx, w, s.width);
    const SAreaTaps yTaps = AreaTaps(rowsRange, sh, sy, h, s.height);
    // The weights of one destination pixel add up to exactly this, so the average can't exceed
    // 255. Shrinking 2 x 2 pixels of 10, 20, 30 and 40 to one gives 100 / 4 = 25.
    const std::int64_t area = std::int64_t{sw} * sh;
    for (std::size_t j = 0; j + 1 < yTaps.first.size(); ++j) {
        std::uint8_t* out = d.At(dx + cols.first, dy + rowsRange.first + static_cast<std::int64_t>(j));
        for (std::size_t i = 0; i + 1 < xTaps.first.size(); ++i, out += 4) {
            std::int64_t sum[4] = {};
            for (std::size_t ty = yTaps.first[j]; ty < yTaps.first[j + 1]; ++ty) {
                const SAreaTaps::STap& row = yTaps.taps[ty];
                const std::uint8_t* sRow = s.At(0, row.pixel);
                for (std::size_t tx = xTaps.first[i]; tx < xTaps.first[i + 1]; ++tx) {
                    const SAreaTaps::STap& column = xTaps.taps[tx];
                    const std::int64_t weight = row.length * column.length;
                    const std::uint8_t* p = sRow + column.pixel * 4;
                    // Each byte is averaged on its own: with four channels alpha is scaled too,
                    // but it doesn't weight the colours.
                    for (int k = 0; k < channels; ++k)
                        sum[k] += weight * p[k];
                }
            }
            for (int k = 0; k < channels; ++k)
                out[k] = static_cast<std::uint8_t>(sum[k] / area);
        }
    }
}

// A bilinear axis: the two source pixels and the weight of the second, in
// 256ths.
struct SLerpTap {
    int first;
    int second;
    int fraction;
};

// Position v in 256ths of a source pixel, relative to the source rectangle at
// origin of count pixels; the pixel after the last one is the last one again.
SLerpTap LerpTap(std::int64_t v, std::int64_t origin, std::int64_t count, int size)
{
    const std::int64_t whole = v >> 8;
    // Before the start and from the last pixel on, both taps name the same pixel, so the fraction
    // has no effect there. With 4 pixels, v = 384 gives pixels 1 and 2 at fraction 128, while v =
    // 896 gives pixel 3 twice.
    const std::int64_t first = v < 0 ? 0 : std::min(whole, count - 1);
    const std::int64_t second = v >= 0 && whole < count - 1 ? first + 1 : first;
    // The rectangle's own limits are applied first and the surface's afterwards, so a rectangle
    // partly outside the surface repeats the edge pixel.
    return {ClampIndex(origin + first, size), ClampIndex(origin + second, size), static_cast<int>(v & 255)};
}

} // namespace

void CGraphImplement::StretchColor(ISurface* dst, int dx, int dy, int w, int h, ISurface* src, float sx, float sy,
                                   float sw, float sh)
{
    SSurfaceView d;
    SSurfaceView s;
    if (GetView(dst, d) && GetView(src, s))
        StretchNearest(d, dx, dy, w, h, s, sx, sy, sw, sh, kColorMask);
}

void CGraphImplement::Stretch(ISurface* dst, int dx, int dy, int w, int h, ISurface* src, float sx, float sy,
                              float sw, float sh)
{
    SSurfaceView d;
    SSurfaceView s;
    if (!GetView(dst, d) || !GetView(src, s))
        return;
    // A whole source enlarged by whole multiples: each source pixel fills a
    // block of the destination.
    const bool wholeSource = std::trunc(sx) == 0 && std::trunc(sy) == 0 && sw == static_cast<float>(s.width) &&
                             sh == static_cast<float>(s.height);
    // Both sides must grow; enlarging just one goes to StretchNearest. Whole division keeps the
    // blocks even where a truncated step would not: for 2 pixels onto 6 the step is 21845, which
    // puts column 3 at 65535 >> 16 = 0, while 3 / 3 gives the right pixel, 1.
    if (wholeSource && s.width < w && s.height < h && w % s.width == 0 && h % s.height == 0) {
        const int blockWidth = w / s.width;
        const int blockHeight = h / s.height;
        const SVisible cols = VisibleRange(dx, w, d.width);
        const SVisible rowsRange = VisibleRange(dy, h, d.height);
        for (std::int64_t j = rowsRange.first; j < rowsRange.end; ++j) {
            const std::uint8_t* sRow = s.At(0, j / blockHeight);
            std::uint8_t* out = d.At(dx + cols.first, dy + j);
            for (std::int64_t i = cols.first; i < cols.end; ++i, out += 4)
                std::memcpy(out, sRow + (i / blockWidth) * 4, 4);
        }
        return;
    }
    StretchNearest(d, dx, dy, w, h, s, sx, sy, sw, sh, kAllMask);
}

void CGraphImplement::AreaScaleColor(ISurface* dst, int dx, int dy, int w, int h, ISurface* src, int sx, int sy,
                                     int sw, int sh)
{
    // Three channels leave the destination's alpha byte as it was.
    AreaScaleBytes(dst, dx, dy, w, h, src, sx, sy, sw, sh, 3);
}

void CGraphImplement::AreaScale(ISurface* dst, int dx, int dy, int w, int h, ISurface* src, int sx, int sy, int sw,
                                int sh)
{
    AreaScaleBytes(dst, dx, dy, w, h, src, sx, sy, sw, sh, 4);
}

void CGraphImplement::StretchBilinear(ISurface* dst, float dx, float dy, float w, float h, ISurface* src, float sx,
                                      float sy, float sw, float sh)
{
    SSurfaceView d;
    SSurfaceView s;
    std::int64_t x, y, width, height, ox, oy, sourceWidth, sourceHeight;
    // Sizes and destination position lose their fractions here, so a width of 0.5 becomes 0 and
    // nothing is drawn.
    if (!GetView(dst, d) || !GetView(src, s) || !Truncate(dx, x) || !Truncate(dy, y) || !Truncate(w, width) ||
        !Truncate(h, height) || !Truncate(sx, ox) || !Truncate(sy, oy) || !Truncate(sw, sourceWidth) ||
        !Truncate(sh, sourceHeight) || !IsScaleSide(width) || !IsScaleSide(height) ||
        !IsScaleSide(sourceWidth) || !IsScaleSide(sourceHeight))
        return;
    // Only the source start keeps its fraction, in 256ths: 2.5 gives ox = 2 and fx0 = 128. A start
    // of -0.5 gives ox = 0 and fx0 = -128, the negative position that LerpTap handles.
    const std::int64_t fx0 = static_cast<std::int64_t>((sx - static_cast<float>(ox)) * 256.0f);
    const std::int64_t fy0 = static_cast<std::int64_t>((sy - static_cast<float>(oy)) * 256.0f);
    const SVisible cols = VisibleRange(x, width, d.width);
    const SVisible rowsRange = VisibleRange(y, height, d.height);
    if (cols.end <= cols.first || rowsRange.end <= rowsRange.first)
        return;
    std::vector<SLerpTap> columnTaps;
    columnTaps.reserve(static_cast<std::size_t>(cols.end - cols.first));
    // Multiplying before dividing keeps rounding errors from building up along the row; the
    // product stays below 2^52. Destination pixel 0 samples exactly at the source start, with no
    // half-pixel shift.
    for (std::int64_t i = cols.first; i < cols.end; ++i)
        columnTaps.push_back(LerpTap(fx0 + (i * sourceWidth * 256) / width, ox, sourceWidth, s.width));
    for (std::int64_t j = rowsRange.first; j < rowsRange.end; ++j) {
        const SLerpTap row = LerpTap(fy0 + (j * sourceHeight * 256) / height, oy, sourceHeight, s.height);
        const std::uint8_t* top = s.At(0, row.first);
        const std::uint8_t* bottom = s.At(0, row.second);
        std::uint8_t* out = d.At(x + cols.first, y + j);
        for (const SLerpTap& column : columnTaps) {
            const std::uint8_t* p00 = top + column.first * 4;
            const std::uint8_t* p01 = top + column.second * 4;
            const std::uint8_t* p10 = bottom + column.first * 4;
            const std::uint8_t* p11 = bottom + column.second * 4;
            for (int k = 0; k < 4; ++k) {
                // Blends along x in both rows, then along y between the results. From 100 to 200
                // at fraction 128 this gives 100 + (12800 >> 8) = 150. A fraction is at most 255,
                // so results stay between the two inputs and fit a byte.
                const int upper = p00[k] + (((p01[k] - p00[k]) * column.fraction) >> 8);
                const int lower = p10[k] + (((p11[k] - p10[k]) * column.fraction) >> 8);
                out[k] = static_cast<std::uint8_t>(upper + (((lower - upper) * row.fraction) >> 8));
            }
            out += 4;
        }
    }
}

} // namespace graph
