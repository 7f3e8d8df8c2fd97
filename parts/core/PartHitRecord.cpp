#include "parts/core/PartHitRecord.h"

#include "parts/core/PartsModelBlender.h"
#include "parts/core/Projection.h"

namespace partsengine {

bool CPartHitRecord::Contains(float x, float y, const CPartsModelBlender& blender, std::uint64_t stamp, int width,
                              int height)
{
    if (width < 1 || height < 1)
        return false;
    const std::uint64_t cameraSerial = blender.GetProjectionHolder() ? 0 : GetDefaultProjectionSerial();
    if (stamp != m_stamp || cameraSerial != m_cameraSerial || width != m_width || height != m_height) {
        const bool moved = m_inputs.Refresh(blender.transform.matrix, blender.GetProjection());
        if (moved || blender.originMode != m_originMode || width != m_width || height != m_height) {
            SScreenPoint corners[4];
            PartRectScreenQuad(blender, width, height, corners);
            KeepTriangle(m_triangles[0], corners[0], corners[1], corners[2]);
            KeepTriangle(m_triangles[1], corners[2], corners[1], corners[3]);
            m_originMode = blender.originMode;
            m_width = width;
            m_height = height;
        }
        m_stamp = stamp;
        m_cameraSerial = cameraSerial;
    }
    return IsInTriangle(x, y, m_triangles[0]) || IsInTriangle(x, y, m_triangles[1]);
}

// The very operations of IsPointInTriangle, with what does not depend on
// the point worked out once: the same bits in give the same answer.
void CPartHitRecord::KeepTriangle(STriangle& triangle, const SScreenPoint& a, const SScreenPoint& b,
                                  const SScreenPoint& c)
{
    triangle.point = a.x == b.x && a.y == b.y && a.x == c.x && a.y == c.y;
    const float gx = (a.x + b.x + c.x) * 0.33333334f;
    const float gy = (a.y + b.y + c.y) * 0.33333334f;
    const auto edge = [&](const SScreenPoint& p, const SScreenPoint& q) {
        SEdge e;
        e.px = p.x;
        e.py = p.y;
        e.dx = p.x - q.x;
        e.dy = p.y - q.y;
        e.centroidSide = (gy - p.y) * e.dx + (p.x - gx) * e.dy;
        return e;
    };
    triangle.edges[0] = edge(a, b);
    triangle.edges[1] = edge(b, c);
    triangle.edges[2] = edge(c, a);
}

bool CPartHitRecord::IsInTriangle(float x, float y, const STriangle& triangle)
{
    if (triangle.point)
        return false;
    for (const SEdge& e : triangle.edges) {
        const float pointSide = (y - e.py) * e.dx + (e.px - x) * e.dy;
        if (e.centroidSide * pointSide < 0.0f)
            return false;
    }
    return true;
}

} // namespace partsengine
