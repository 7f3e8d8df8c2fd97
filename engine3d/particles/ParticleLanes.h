#pragma once

#include "foundation/math3d/Matrix.h"

#include <cstdint>
#include <cstring>

// Four floats worked on at once, for the particle passes' matrix and
// point products. Every lane sums its terms in the order the element
// formulas of math3d sum them, so the results are those of math3d to the
// bit.
namespace sealengine::lanes {

typedef float Lanes __attribute__((vector_size(16)));
typedef std::uint32_t Words __attribute__((vector_size(16)));
typedef std::int32_t Mask __attribute__((vector_size(16)));

inline Lanes Splat(float x)
{
    return Lanes{x, x, x, x};
}

// Each lane of a where the mask's lane is set (a comparison's all ones),
// else of b.
inline Lanes Select(Mask mask, Lanes a, Lanes b)
{
    return reinterpret_cast<Lanes>((reinterpret_cast<Mask>(a) & mask) | (reinterpret_cast<Mask>(b) & ~mask));
}

inline Lanes Row(const math3d::SMatrix& m, int row)
{
    Lanes v;
    std::memcpy(&v, &m.m[4 * row], sizeof v);
    return v;
}

inline void SetRow(math3d::SMatrix& m, int row, Lanes v)
{
    std::memcpy(&m.m[4 * row], &v, sizeof v);
}

// a x b, as MatrixMultiply.
inline math3d::SMatrix Multiply(const math3d::SMatrix& a, const math3d::SMatrix& b)
{
    const Lanes b0 = Row(b, 0);
    const Lanes b1 = Row(b, 1);
    const Lanes b2 = Row(b, 2);
    const Lanes b3 = Row(b, 3);
    math3d::SMatrix out;
    for (int i = 0; i < 4; ++i)
        SetRow(out, i, Splat(a(i, 0)) * b0 + Splat(a(i, 1)) * b1 + Splat(a(i, 2)) * b2 + Splat(a(i, 3)) * b3);
    return out;
}

// (x, y, z, 1) x m before the division by w, as TransformCoord.
inline Lanes Transform(float x, float y, float z, const math3d::SMatrix& m)
{
    return Splat(x) * Row(m, 0) + Splat(y) * Row(m, 1) + Splat(z) * Row(m, 2) + Row(m, 3);
}

// (x, y, 0, 1) x m before the division by w, as the quad corners.
inline Lanes TransformCorner(float x, float y, const math3d::SMatrix& m)
{
    return Splat(x) * Row(m, 0) + Splat(y) * Row(m, 1) + Row(m, 3);
}

// The point of homogeneous h: divided by w unless w is 0 or 1.
inline math3d::S3D DivideByW(Lanes h)
{
    const float w = h[3];
    if (w == 1.0f || w == 0.0f)
        return {h[0], h[1], h[2]};
    return {h[0] / w, h[1] / w, h[2] / w};
}

} // namespace sealengine::lanes
