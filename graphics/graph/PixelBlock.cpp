/*
 * Cuts requested rectangles down to what the surfaces hold and turns them into raw pointers,
 * pitches and sizes that pixel loops can walk. GetView comes first: it checks a surface and
 * records its layout in the view that ClipBlock and ClipFill take. ClipBlock clips each axis alone
 * through ClipAxis and then joins both results into addresses. On false, the block is left
 * unwritten.
 */
#include "graphics/graph/PixelBlock.h"

#include <algorithm>

namespace graph {

namespace {

struct SAxis {
    int dst;
    int src;
    int count;
};

// One axis of ClipBlock, in 64 bits so that no sum of game values wraps.
// Mirrored, src is the first index read, and reading goes downwards.
bool ClipAxis(std::int64_t d, std::int64_t s, std::int64_t n, std::int64_t dstSize, std::int64_t srcSize,
              bool mirror, SAxis& axis)
{
    // lo and hi bound the offsets i in 0..n-1 whose pixel d + i lies in the destination.
    std::int64_t lo = std::max<std::int64_t>(0, -d);
    std::int64_t hi = std::min(n, dstSize - d);
    if (mirror) {
        // Mirrored, offset i reads s + n - 1 - i. With d = -2, s = 0, n = 10 and srcSize = 8,
        // offsets 2 to 9 remain, so writing starts at 0 and reading at 7.
        lo = std::max(lo, s + n - srcSize);
        hi = std::min(hi, s + n);
    } else {
        lo = std::max(lo, -s);
        hi = std::min(hi, srcSize - s);
    }
    // Also refuses a zero or negative n, as lo is at least 0 and hi at most n.
    if (hi <= lo)
        return false;
    axis.dst = static_cast<int>(d + lo);
    axis.src = static_cast<int>(mirror ? s + n - 1 - lo : s + lo);
    axis.count = static_cast<int>(hi - lo);
    return true;
}

} // namespace

bool GetView(ISurface* surface, SSurfaceView& view)
{
    if (!surface || surface->GetBitsPerPixel() != 32)
        return false;
    view.width = surface->GetWidth();
    view.height = surface->GetHeight();
    view.pitch = surface->GetPitch();
    // A negative pitch fails here too. The view is already partly filled by then, so callers must
    // not use it after false.
    if (view.width < 1 || view.height < 1 || view.pitch < static_cast<std::ptrdiff_t>(view.width) * 4)
        return false;
    view.base = surface->GetPixelAddress(0, 0);
    view.hasAlpha = surface->HasAlpha();
    return view.base != nullptr;
}

bool ClipBlock(const SSurfaceView& dst, int dx, int dy, const SSurfaceView& src, int sx, int sy, int w, int h,
               EFlip flip, SBlock& block)
{
    SAxis x;
    SAxis y;
    if (!ClipAxis(dx, sx, w, dst.width, src.width, flip == EFlip::kX, x) ||
        !ClipAxis(dy, sy, h, dst.height, src.height, flip == EFlip::kY, y))
        return false;
    block.dst = dst.At(x.dst, y.dst);
    block.dstPitch = dst.pitch;
    block.src = src.At(x.src, y.src);
    // For kY, y.src is the bottom row of the part read, so the negative pitch walks up from it.
    block.srcPitch = flip == EFlip::kY ? -src.pitch : src.pitch;
    block.width = x.count;
    block.height = y.count;
    return true;
}

bool ClipFill(const SSurfaceView& dst, int dx, int dy, int w, int h, SFillBlock& block)
{
    const std::int64_t x0 = std::max<std::int64_t>(dx, 0);
    const std::int64_t y0 = std::max<std::int64_t>(dy, 0);
    // dx is widened before w is added, so the sum cannot overflow an int.
    const std::int64_t x1 = std::min<std::int64_t>(std::int64_t{dx} + w, dst.width);
    const std::int64_t y1 = std::min<std::int64_t>(std::int64_t{dy} + h, dst.height);
    if (x1 <= x0 || y1 <= y0)
        return false;
    block.dst = dst.At(x0, y0);
    block.pitch = dst.pitch;
    block.width = static_cast<int>(x1 - x0);
    block.height = static_cast<int>(y1 - y0);
    return true;
}

} // namespace graph
