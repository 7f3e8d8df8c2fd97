// The box blurs of CGraphImplement. Both read their source into a buffer
// first, so that a blur from a surface onto itself sees only unblurred
// pixels.

#include "graphics/graph/GraphImplement.h"

#include "graphics/graph/PixelBlock.h"
#include "graphics/graph/PixelRows.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace graph {

namespace {

// A radius below 1 is 1; one of half the length or more is half the length
// less 1 (which leaves -1 for a single pixel).
int BlurRadius(int radius, int length)
{
    if (radius < 1)
        return 1;
    if (radius >= length / 2)
        return length / 2 - 1;
    return radius;
}

// floor(k / (2r + 1)) for every sum a window of 2r + 1 bytes can make.
std::vector<std::uint8_t> DivisionTable(int radius)
{
    const int window = 2 * radius + 1;
    std::vector<std::uint8_t> table(static_cast<std::size_t>(255) * window + 1);
    for (std::size_t k = 0; k < table.size(); ++k)
        table[k] = static_cast<std::uint8_t>(k / window);
    return table;
}

void CopyColor(const SBlock& block)
{
    for (int y = 0; y < block.height; ++y)
        rows::CopyMasked(block.dst + y * block.dstPitch, block.src + y * block.srcPitch, block.width, kColorMask);
}

} // namespace

void CGraphImplement::BlurX(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int radius)
{
    SSurfaceView d;
    SSurfaceView s;
    SBlock block;
    if (!GetView(dst, d) || !GetView(src, s) || !ClipBlock(d, dx, dy, s, sx, sy, w, h, EFlip::kNone, block))
        return;
    const int n = block.width;
    const int r = BlurRadius(radius, n);
    // A row shorter than the window has no middle to blur.
    if (r < 0 || n < 2 * r + 1) {
        CopyColor(block);
        return;
    }
    const std::vector<std::uint8_t> divide = DivisionTable(r);
    std::vector<std::uint8_t> line(static_cast<std::size_t>(n) * 4);
    for (int y = 0; y < block.height; ++y) {
        std::memcpy(line.data(), block.src + y * block.srcPitch, line.size());
        const std::uint8_t* p = line.data();
        std::uint8_t* out = block.dst + y * block.dstPitch;
        int sum[3];
        for (int k = 0; k < 3; ++k) {
            sum[k] = r * p[k];
            for (int t = 0; t <= r; ++t)
                sum[k] += p[t * 4 + k];
            out[k] = divide[sum[k]];
        }
        for (int x = 1; x < n; ++x) {
            const std::uint8_t* enter = p + std::min(x + r, n - 1) * 4;
            const std::uint8_t* leave = p + std::max(x - r - 1, 0) * 4;
            for (int k = 0; k < 3; ++k) {
                sum[k] += enter[k] - leave[k];
                out[x * 4 + k] = divide[sum[k]];
            }
        }
    }
}

void CGraphImplement::BlurY(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int radius)
{
    SSurfaceView d;
    SSurfaceView s;
    SBlock block;
    if (!GetView(dst, d) || !GetView(src, s) || !ClipBlock(d, dx, dy, s, sx, sy, w, h, EFlip::kNone, block))
        return;
    const int n = block.height;
    const int r = BlurRadius(radius, n);
    if (r < 0 || n < 2 * r + 1) {
        CopyColor(block);
        return;
    }
    const std::vector<std::uint8_t> divide = DivisionTable(r);
    const std::size_t rowBytes = static_cast<std::size_t>(block.width) * 4;
    std::vector<std::uint8_t> source(rowBytes * n);
    for (int y = 0; y < n; ++y)
        std::memcpy(source.data() + y * rowBytes, block.src + y * block.srcPitch, rowBytes);
    const auto row = [&](int y) { return source.data() + static_cast<std::size_t>(y) * rowBytes; };

    // One running sum per column and colour byte, moved down a row at a time.
    std::vector<int> sum(rowBytes);
    for (std::size_t i = 0; i < rowBytes; ++i) {
        sum[i] = r * row(0)[i];
        for (int t = 0; t <= r; ++t)
            sum[i] += row(t)[i];
    }
    for (int y = 0; y < n; ++y) {
        if (y > 0) {
            const std::uint8_t* enter = row(std::min(y + r, n - 1));
            const std::uint8_t* leave = row(std::max(y - r - 1, 0));
            for (std::size_t i = 0; i < rowBytes; ++i)
                sum[i] += enter[i] - leave[i];
        }
        std::uint8_t* out = block.dst + y * block.dstPitch;
        for (std::size_t i = 0; i < rowBytes; ++i) {
            if (i % 4 != 3)
                out[i] = divide[sum[i]];
        }
    }
}

} // namespace graph
