/*
 * Plain value types for integer geometry and colour, with no invariants between their fields. A
 * rectangle is a point plus a size, and its comparison rests on theirs; a size converts to a point
 * when an extent has to enter point arithmetic. Operators return new values and leave their
 * operands alone. The colour is the exception in style: its setters change it in place, pass every
 * component through one clamp and return the object so that calls can be chained.
 */
#pragma once

#include <cstdint>

namespace common {

class CPoint {
public:
    CPoint() = default;
    CPoint(int x_, int y_) : x(x_), y(y_) {}
    CPoint(const CPoint&) = default;
    CPoint& operator=(const CPoint&) = default;

    CPoint operator+(const CPoint& o) const { return {x + o.x, y + o.y}; }
    CPoint operator-(const CPoint& o) const { return {x - o.x, y - o.y}; }
    // Component by component, not a dot product: (2, 3) * (4, 5) is (8, 15).
    CPoint operator*(const CPoint& o) const { return {x * o.x, y * o.y}; }
    // A divisor component of 1 or less counts as 1: never a division by zero
    // or by a negative number.
    CPoint operator/(const CPoint& o) const { return {x / (o.x > 1 ? o.x : 1), y / (o.y > 1 ? o.y : 1)}; }
    bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
    bool operator!=(const CPoint& o) const { return !(*this == o); }
    // Each coordinate is clamped on its own, so (-3, 7) becomes (0, 7).
    CPoint ClampToNonNegative() const { return {x < 0 ? 0 : x, y < 0 ? 0 : y}; }

    int x = 0;
    int y = 0;
};

class CSize {
public:
    CSize() = default;
    CSize(int cx_, int cy_) : cx(cx_), cy(cy_) {}
    CSize(const CSize&) = default;
    CSize& operator=(const CSize&) = default;

    CSize operator+(const CSize& o) const { return {cx + o.cx, cy + o.cy}; }
    CSize operator-(const CSize& o) const { return {cx - o.cx, cy - o.cy}; }
    // Integer division drops the fraction towards zero: a width of 5 gives 2, and -5 gives -2.
    CSize Half() const { return {cx / 2, cy / 2}; }
    bool operator==(const CSize& o) const { return cx == o.cx && cy == o.cy; }
    bool operator!=(const CSize& o) const { return !(*this == o); }
    CPoint ToPoint() const { return {cx, cy}; }

    int cx = 0;
    int cy = 0;
};

class CRect {
public:
    CRect() = default;
    CRect(int x, int y, int cx, int cy) : pos(x, y), size(cx, cy) {}
    CRect(const CPoint& p, const CSize& s) : pos(p), size(s) {}
    CRect(const CRect&) = default;
    CRect& operator=(const CRect&) = default;

    bool operator==(const CRect& o) const { return pos == o.pos && size == o.size; }
    bool operator!=(const CRect& o) const { return !(*this == o); }
    // Right and bottom edges are outside.
    bool Contains(int px, int py) const
    {
        // With pos.x 10 and size.cx 5 the columns 10 to 14 are inside and 15 is not, so rectangles
        // laid edge to edge never both claim a point. A zero or negative width or height contains
        // nothing.
        return pos.x <= px && px < pos.x + size.cx && pos.y <= py && py < pos.y + size.cy;
    }

    CPoint pos;
    CSize size;
};

} // namespace common

// An RGBA colour, each component kept in 0..255.
struct SColor {
    std::int32_t r = 0;
    std::int32_t g = 0;
    std::int32_t b = 0;
    // A default-made colour has alpha 0, unlike one set through SetRGB, which gets 255.
    std::int32_t a = 0;

    static constexpr std::int32_t Clamp(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

    SColor& Set(int r_, int g_, int b_, int a_)
    {
        r = Clamp(r_);
        g = Clamp(g_);
        b = Clamp(b_);
        a = Clamp(a_);
        return *this;
    }
    SColor& SetRGB(int r_, int g_, int b_) { return Set(r_, g_, b_, 255); }

    bool operator==(const SColor& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const SColor& o) const { return !(*this == o); }
    // Orders by r, then g, b and a; the first component that differs decides. Two colours are
    // equivalent here exactly when operator== holds, so the order can serve for sorting and for
    // keys of ordered containers.
    bool operator<(const SColor& o) const
    {
        if (r != o.r) return r < o.r;
        if (g != o.g) return g < o.g;
        if (b != o.b) return b < o.b;
        return a < o.a;
    }
    bool operator>(const SColor& o) const { return o < *this; }
};
