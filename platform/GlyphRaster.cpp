/*
 * Turns a FreeType outline into spans of one ink value in an 8-bit plane. Fill lets FreeType walk
 * the outline, and the callbacks hand its points back to the same object. Curves are cut into
 * short lines, and each line reaches AddEdge, which notes where it crosses the centre lines of the
 * rows. Once the walk is over, Fill sorts the crossings row by row and fills between them. Pen
 * position, row count, baseline and crossing lists are members these steps share, so one object
 * can serve only one Fill at a time.
 */
#include "platform/GlyphRaster.h"

#include <ft2build.h>
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

// 26.6 coordinates count 64 units to the pixel: 96 becomes 1.5.
constexpr float kFromFixed = 1.0f / 64.0f;
// Curves are cut into segments until they stray from the chord by no
// more than about a quarter pixel.
constexpr int kMaxCurveSegments = 64;

// The error of a cut curve falls with the square of the segment count, hence the root. For a conic
// with deviation 8 this gives sqrt(16) = 4 segments, each within 8 / (4 * 16) = 1/8 pixel on that
// axis. The cap is reached at deviation 2048.
int CurveSegments(float deviation)
{
    const int n = static_cast<int>(std::ceil(std::sqrt(deviation * 2.0f)));
    return std::clamp(n, 1, kMaxCurveSegments);
}

CGlyphRaster& Raster(void* user)
{
    return *static_cast<CGlyphRaster*>(user);
}

// A callback that returns anything but 0 would end FreeType's walk early.
int OnMoveTo(const FT_Vector* to, void* user)
{
    Raster(user).MoveTo(to->x * kFromFixed, to->y * kFromFixed);
    return 0;
}

int OnLineTo(const FT_Vector* to, void* user)
{
    Raster(user).LineTo(to->x * kFromFixed, to->y * kFromFixed);
    return 0;
}

int OnConicTo(const FT_Vector* control, const FT_Vector* to, void* user)
{
    Raster(user).ConicTo(control->x * kFromFixed, control->y * kFromFixed, to->x * kFromFixed, to->y * kFromFixed);
    return 0;
}

int OnCubicTo(const FT_Vector* control1, const FT_Vector* control2, const FT_Vector* to, void* user)
{
    Raster(user).CubicTo(control1->x * kFromFixed, control1->y * kFromFixed, control2->x * kFromFixed,
                         control2->y * kFromFixed, to->x * kFromFixed, to->y * kFromFixed);
    return 0;
}

} // namespace

void CGlyphRaster::MoveTo(float x, float y)
{
    m_x = x;
    m_y = y;
}

void CGlyphRaster::LineTo(float x, float y)
{
    AddEdge(m_x, m_y, x, y);
    m_x = x;
    m_y = y;
}

void CGlyphRaster::ConicTo(float cx, float cy, float x, float y)
{
    // LineTo moves the pen at every step, so the curve's start has to be kept aside. The last step
    // has t = 1 and u = 0 and so lands on the end point itself.
    const float x0 = m_x;
    const float y0 = m_y;
    const int n = CurveSegments(std::max(std::fabs(x0 - 2 * cx + x), std::fabs(y0 - 2 * cy + y)));
    for (int i = 1; i <= n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n);
        const float u = 1.0f - t;
        LineTo(u * u * x0 + 2 * u * t * cx + t * t * x, u * u * y0 + 2 * u * t * cy + t * t * y);
    }
}

void CGlyphRaster::CubicTo(float c1x, float c1y, float c2x, float c2y, float x, float y)
{
    const float x0 = m_x;
    const float y0 = m_y;
    // A cubic bends by two second differences, and the larger one decides. With deviation 12 the
    // count is sqrt(12 * 1.5 * 2) = 6 segments, which keeps the error within a quarter pixel on
    // each axis.
    const float deviation = std::max({std::fabs(x0 - 2 * c1x + c2x), std::fabs(y0 - 2 * c1y + c2y),
                                      std::fabs(c1x - 2 * c2x + x), std::fabs(c1y - 2 * c2y + y)});
    const int n = CurveSegments(deviation * 1.5f);
    for (int i = 1; i <= n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n);
        const float u = 1.0f - t;
        LineTo(u * u * u * x0 + 3 * u * u * t * c1x + 3 * u * t * t * c2x + t * t * t * x,
               u * u * u * y0 + 3 * u * u * t * c1y + 3 * u * t * t * c2y + t * t * t * y);
    }
}

void CGlyphRaster::AddEdge(float x0, float y0, float x1, float y1)
{
    // A level edge adds no crossing, and the slope below would divide by zero.
    if (y0 == y1)
        return;
    const int winding = y1 > y0 ? 1 : -1;
    const float low = std::min(y0, y1);
    const float high = std::max(y0, y1);
    // Row r samples the line y = baseline - r - 0.5; the edge covers the
    // samples in [low, high).
    const int first = std::max(0, static_cast<int>(std::ceil(m_baseline - 0.5f - high)));
    // With baseline 10, an edge from y = 2 to y = 5 gives rows 5 to 7, which sample y = 4.5, 3.5
    // and 2.5.
    const int last = std::min(m_rows - 1, static_cast<int>(std::floor(m_baseline - 0.5f - low)));
    const float slope = (x1 - x0) / (y1 - y0);
    for (int r = first; r <= last; ++r) {
        const float yc = static_cast<float>(m_baseline - r) - 0.5f;
        // Rounding lets in a sample that lies exactly on the upper end. Leaving it out here means
        // that a corner shared by two rising edges counts once, not twice.
        if (yc < low || yc >= high)
            continue;
        m_crossings[static_cast<std::size_t>(r)].push_back({x0 + (yc - y0) * slope, winding});
    }
}

void CGlyphRaster::Fill(const FT_Outline_& outline, std::uint8_t* plane, int pitch, int width, int rows, int originX,
                        int baseline, std::uint8_t ink)
{
    if (rows <= 0 || width <= 0)
        return;
    m_rows = rows;
    m_baseline = baseline;
    // The lists only grow and are cleared rather than freed, so later glyphs reuse their memory.
    // Rows beyond m_rows may hold old crossings, which AddEdge and the fill loop never reach.
    if (m_crossings.size() < static_cast<std::size_t>(rows))
        m_crossings.resize(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r)
        m_crossings[static_cast<std::size_t>(r)].clear();

    // The two zeros are shift and delta: coordinates arrive unscaled and unmoved.
    static const FT_Outline_Funcs kWalk = {OnMoveTo, OnLineTo, OnConicTo, OnCubicTo, 0, 0};
    // The walk closes every contour with a line back to its start.
    FT_Outline copy = outline;
    FT_Outline_Decompose(&copy, &kWalk, this);

    const bool evenOdd = (outline.flags & FT_OUTLINE_EVEN_ODD_FILL) != 0;
    for (int r = 0; r < rows; ++r) {
        std::vector<SCrossing>& crossings = m_crossings[static_cast<std::size_t>(r)];
        if (crossings.size() < 2)
            continue;
        std::sort(crossings.begin(), crossings.end(),
                  [](const SCrossing& a, const SCrossing& b) { return a.x < b.x; });
        std::uint8_t* line = plane + static_cast<std::ptrdiff_t>(r) * pitch;
        int winding = 0;
        for (std::size_t k = 0; k + 1 < crossings.size(); ++k) {
            winding += crossings[k].winding;
            // Two nested contours of the same direction give the sums 1, 2, 1, 0. The non-zero
            // rule fills straight through, while even-odd leaves a hole where the sum is 2.
            const bool inside = evenOdd ? (winding & 1) != 0 : winding != 0;
            if (!inside)
                continue;
            // Pixels whose centres lie between the two crossings.
            const float left = crossings[k].x + static_cast<float>(originX) - 0.5f;
            const float right = crossings[k + 1].x + static_cast<float>(originX) - 0.5f;
            // Pixel p has its centre at p + 0.5, hence the half taken off above. Crossings at 2.3
            // and 5.6 with originX 0 become 1.8 and 5.1, so pixels 2 to 5 are filled. Rounding
            // both ends up lets adjoining spans meet without overlap.
            const int x0 = std::max(0, static_cast<int>(std::ceil(left)));
            const int x1 = std::min(width, static_cast<int>(std::ceil(right)));
            if (x0 < x1)
                std::memset(line + x0, ink, static_cast<std::size_t>(x1 - x0));
        }
    }
}

} // namespace platform
