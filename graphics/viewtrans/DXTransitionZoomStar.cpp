/*
 * Cuts one picture to the shape of a turning star and lays it over the other. Write computes the
 * star's points from a single scale s, which sets both radius and angle; Draw then draws the
 * rectangle behind before the star's triangles. Opening runs s from 0 to 1 with the new picture in
 * the star, and closing runs it back with the old one.
 */
#include "graphics/viewtrans/DXTransitionZoomStar.h"

#include "graphics/viewtrans/FlatEffectSupport.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace viewtrans {

namespace {

struct SPoint {
    float x, y;
};

constexpr float kDegree = std::numbers::pi_v<float> / 180.0f;

// The angle between neighbouring points, in radians: a full turn divided by six or by five.
float Step(bool sixPoints)
{
    return (sixPoints ? 60.0f : 72.0f) * kDegree;
}

// Where the segments a0-a1 and b0-b1 cross, or `fallback` when they are
// parallel or do not meet within both.
SPoint Crossing(SPoint a0, SPoint a1, SPoint b0, SPoint b1, SPoint fallback)
{
    const double ax = double(a1.x) - a0.x, ay = double(a1.y) - a0.y;
    const double bx = double(b1.x) - b0.x, by = double(b1.y) - b0.y;
    const double denominator = ax * by - ay * bx;
    // Parallel segments end here before the division, and so does a star of radius 0, whose points
    // all coincide.
    if (denominator == 0.0)
        return fallback;
    const double cx = double(b0.x) - a0.x, cy = double(b0.y) - a0.y;
    const double t = (cx * by - cy * bx) / denominator;
    const double u = (cx * ay - cy * ax) / denominator;
    // t and u are the shares travelled along the first and the second segment. The negated test
    // also sends not a number to the fallback.
    if (!(t >= 0.0 && t <= 1.0 && u >= 0.0 && u <= 1.0))
        return fallback;
    return {float(a0.x + t * ax), float(a0.y + t * ay)};
}

} // namespace

bool CDXTransitionZoomStar::Init(IGraphEngine* engine, int width, int height)
{
    SetSize(width, height);
    // The triangle draw uses the full capacity, so it has to match what Write fills: 6 or 12
    // vertices.
    return width > 0 && height > 0 && CreateBuffers(engine, FirstCapacity(m_sixPoints), kSecondCapacity);
}

bool CDXTransitionZoomStar::Draw(IGraphEngine* engine, IRenderTexture* first, IRenderTexture* second,
                                 float progress)
{
    const bool written = WriteBuffers(m_first, m_second, [&](SFlatVertex* a, SFlatVertex* b) {
        Write(a, b, m_width, m_height, progress, m_grow, m_sixPoints);
    });
    IRenderTexture* behind = m_grow ? second : first;
    IRenderTexture* star = m_grow ? first : second;
    return written && DrawSecondStrip(engine, behind) && DrawFirstTriangles(engine, star);
}

float CDXTransitionZoomStar::FullRadius(int width, int height, bool sixPoints)
{
    const float step = Step(sixPoints);
    // For 800 x 600 and six points this is the larger of 600 and about 693.
    return std::max(float(height / 2) / std::cos(step), float(width / 2) * std::tan(step));
}

void CDXTransitionZoomStar::Write(SFlatVertex* first, SFlatVertex* second, int width, int height, float progress,
                                  bool grow, bool sixPoints)
{
    const float w = float(width);
    const float h = float(height);
    WriteRectStrip(second, 0, 0, w, h, kOpaque);

    const float s = grow ? progress : 1 - progress;
    const float step = Step(sixPoints);
    const float cx = float(width / 2);
    const float cy = float(height / 2);
    // Squaring keeps the star small for longer: at s 0.5 the radius is a quarter of the full one.
    const float radius = FullRadius(width, height, sixPoints) * s * s;
    // With y pointing down, 270 degrees is straight up, so the star stands upright at s 0 and
    // again at s 1, one full turn later.
    const float t0 = (s * 360.0f + 270.0f) * kDegree;
    SPoint p[6];
    const int points = sixPoints ? 6 : 5;
    for (int i = 0; i < points; ++i)
        p[i] = {cx + radius * std::cos(t0 + float(i) * step), cy + radius * std::sin(t0 + float(i) * step)};

    // Texture coordinates come from the position in the view, so the picture stays still while the
    // star's outline moves over it.
    const auto put = [&](SPoint point) { *first++ = FlatVertex(point.x, point.y, kOpaque, point.x / w, point.y / h); };
    if (sixPoints) {
        for (int i : {0, 2, 4, 1, 3, 5})
            put(p[i]);
        return;
    }
    // Two inner corners of the five-pointed star, both on the line p[2]-p[4], let four triangles
    // build its concave outline. At radius 0 the fallbacks equal the centre, like the other
    // points.
    const SPoint i5 = Crossing(p[1], p[3], p[2], p[4], p[2]);
    const SPoint i6 = Crossing(p[0], p[3], p[2], p[4], p[0]);
    for (SPoint point : {p[0], p[2], i5, p[3], p[0], i5, i6, p[1], p[3], p[4], p[1], i6})
        put(point);
}

} // namespace viewtrans
