/*
 * Builds the expected pixels of a button, arrow or check look in plain memory. Look makes a blank
 * CReference, Body lays the gradation and bevel on it, and Figure then puts the arrow or check on
 * top, so later calls overwrite earlier ones. Drawing ends in Set, which clips to the picture and
 * clamps the colour, so the steps before it may pass values out of range. Truncation decides the
 * exact pixels, so regrouping an expression can change the picture.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

// The plain looks drawn on the CPU from their rules, for the tests to
// compare the construction commands' pictures with: a colour picture of
// four bytes a pixel, 0 where nothing was drawn, the fourth byte 255 where
// something was (as a surface without alpha keeps it).
namespace plainreference {

// Channels may leave 0 to 255, as Plus does not clamp; the gradation needs the true ends.
struct SRGB {
    int r, g, b;
};

class CReference {
public:
    CReference(int width, int height) : width(width), height(height), pixels(std::size_t(width) * height * 4, 0) {}

    void Set(int x, int y, SRGB c)
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        std::uint8_t* p = &pixels[(std::size_t(y) * width + x) * 4];
        p[0] = std::uint8_t(std::clamp(c.r, 0, 255));
        p[1] = std::uint8_t(std::clamp(c.g, 0, 255));
        p[2] = std::uint8_t(std::clamp(c.b, 0, 255));
        p[3] = 255;
    }
    // Row i of h gets first + (second - first) x i / h.
    void Gradation(SRGB a, SRGB b)
    {
        // Integer division truncates towards zero and the last row stops short of b: from 210 to
        // 190 over 24 rows, row 23 is 210 - 460 / 24 = 191.
        for (int i = 0; i < height; ++i)
            for (int x = 0; x < width; ++x)
                Set(x, i, {a.r + (b.r - a.r) * i / height, a.g + (b.g - a.g) * i / height,
                           a.b + (b.b - a.b) * i / height});
    }
    void Rectangle(int x, int y, int w, int h, SRGB c)
    {
        // Only the outline is drawn, but a height of 2 makes it two full rows, which Bevel relies
        // on.
        for (int i = 0; i < w; ++i)
            Set(x + i, y, c), Set(x + i, y + h - 1, c);
        for (int i = 0; i < h; ++i)
            Set(x, y + i, c), Set(x + w - 1, y + i, c);
    }
    // The painters only draw rows and columns.
    void Line(int x1, int y1, int x2, int y2, SRGB c)
    {
        // Fills the box between the ends, both included and in either order.
        for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y)
            for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x)
                Set(x, y, c);
    }
    void Bevel(SRGB light, SRGB dark)
    {
        const int w = width, h = height;
        if (w < 8 || h < 8)
            return;
        Rectangle(0, 0, w, 2, light);
        Rectangle(0, h - 2, w, 2, dark);
        // The columns come after the rows and settle the corners: at 12 x 12 the light column 0
        // runs down to row 10, and the dark column 11 starts at row 1.
        Line(0, 2, 0, h - 2, light);
        Line(1, 2, 1, h - 3, light);
        Line(w - 2, 2, w - 2, h - 3, dark);
        Line(w - 1, 1, w - 1, h - 3, dark);
    }

    int width, height;
    std::vector<std::uint8_t> pixels;
};

inline SRGB Plus(SRGB base, int d)
{
    return {base.r + d, base.g + d, base.b + d};
}

enum class EBody { kNormal, kOnCursor, kPressed, kLightPressed, kDisabled };
enum class EFigure { kNone, kUp, kDown, kLeft, kRight, kCheck };

inline void Body(CReference& ref, EBody body, SRGB base)
{
    switch (body) {
    case EBody::kNormal: ref.Gradation(Plus(base, 10), Plus(base, -10)), ref.Bevel(Plus(base, 40), Plus(base, -90)); break;
    case EBody::kOnCursor: ref.Gradation(Plus(base, 40), Plus(base, 20)), ref.Bevel(Plus(base, 40), Plus(base, -90)); break;
    case EBody::kPressed: ref.Gradation(base, Plus(base, -20)), ref.Bevel(Plus(base, -50), Plus(base, 40)); break;
    case EBody::kLightPressed:
        ref.Gradation(Plus(base, 30), Plus(base, 10)), ref.Bevel(Plus(base, -50), Plus(base, 40));
        break;
    case EBody::kDisabled:
        ref.Gradation({240, 240, 240}, {230, 230, 230});
        ref.Bevel({230, 230, 230}, {240, 240, 240});
        // This gradation covers the whole picture, so the colours taken from the base are what
        // remain.
        ref.Gradation(Plus(base, 40), Plus(base, 30));
        ref.Bevel(Plus(base, 30), Plus(base, 40));
        break;
    }
}

inline int T(float v)
{
    return int(v);
}

inline void Figure(CReference& ref, EFigure figure, bool pressed, SRGB colour)
{
    const float W = float(ref.width), H = float(ref.height);
    const float shift = pressed ? 1.0f : 0.0f;
    // The check ignores the colour passed in and is black on the disabled body too.
    if (figure == EFigure::kCheck) {
        const float x0 = 0.2f * W + shift, y0 = 0.2f * H + shift, w = 0.6f * W, h = 0.6f * H;
        const int L = T(0.2f * h);
        const int a = T(0.3f * w);
        // A width too small for a stroke gives a = 0, and the loop is skipped before 1 / a is
        // reached.
        for (int i = 0; i < a; ++i) {
            const float y = (0.5f * h + y0) + (float(i) * (0.3f * h)) * (1.0f / float(a));
            ref.Line(T(float(i) + x0), T(y), T(float(i) + x0), T(y + float(L)), {0, 0, 0});
        }
        const int xs = a >= 1 ? T(float(a) + x0) : T(x0);
        const int b = T(0.7f * w);
        for (int i = 0; i < b; ++i) {
            const float y = (0.8f * h + y0) - (float(i) * (0.7f * h)) * (1.0f / float(b));
            ref.Line(xs + i, T(y), xs + i, T(y + float(L)), {0, 0, 0});
        }
        return;
    }
    const float x0 = 0.3f * W + shift, y0 = 0.3f * H + shift, w = 0.4f * W, h = 0.4f * H;
    if (figure == EFigure::kUp || figure == EFigure::kDown) {
        const float q = (w * 0.5f) / h;
        for (int i = 0; float(i) < h; ++i) {
            const int k = T(float(i) * q + 0.5f);
            // Down counts from h, not h - 1, so it sits a row lower: at 16 x 10 up takes rows 3 to
            // 6, down rows 7 to 4.
            const int row = figure == EFigure::kUp ? T(float(i) + y0) : T((h - float(i)) + y0);
            ref.Line(T((w * 0.5f + x0) + float(k)), row, T((w * 0.5f - float(k)) + x0), row, colour);
        }
    } else if (figure == EFigure::kLeft || figure == EFigure::kRight) {
        const float q = (h * 0.5f) / w;
        for (int i = 0; float(i) < w; ++i) {
            const int k = T(float(i) * q + 0.5f);
            const int column = figure == EFigure::kLeft ? T(float(i) + x0) : T((w - float(i)) + x0);
            ref.Line(column, T((h * 0.5f + y0) + float(k)), column, T((h * 0.5f - float(k)) + y0), colour);
        }
    }
}

// A body and a figure: arrows black, grey on the disabled body, and moved
// by a pixel on the pressed one.
inline CReference Look(EBody body, EFigure figure, int width, int height, SRGB base)
{
    CReference ref(width, height);
    Body(ref, body, base);
    // Only kPressed shifts the figure; kLightPressed does not.
    Figure(ref, figure, body == EBody::kPressed, body == EBody::kDisabled ? SRGB{180, 180, 180} : SRGB{0, 0, 0});
    return ref;
}

} // namespace plainreference
