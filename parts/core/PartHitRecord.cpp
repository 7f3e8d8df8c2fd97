/*
 * Answers whether a screen point lies in a part's rectangle while redoing as little projection as
 * it can. Contains calls Refresh, which compares stamp, camera serial and size first and the
 * projection inputs only on a difference, then tests the point against the quad that Keep
 * prepared. The hit-shape serial is separate shared state that no method here reads.
 */
#include "parts/core/PartHitRecord.h"

#include "parts/core/PartsModelBlender.h"
#include "parts/core/Projection.h"

#include <atomic>

namespace partsengine {

namespace {

std::atomic<std::uint64_t> g_hitShapeSerial{1};

} // namespace

std::uint64_t GetHitShapeSerial()
{
    return g_hitShapeSerial.load(std::memory_order_relaxed);
}

void NoteHitShapeChange()
{
    g_hitShapeSerial.fetch_add(1, std::memory_order_relaxed);
}

void CKeptPartQuad::Keep(const SScreenPoint (&corners)[4])
{
    for (int i = 0; i < 4; ++i) {
        m_x[i] = corners[i].x;
        m_y[i] = corners[i].y;
    }
    KeepTriangle(0, 0, 1, 2);
    KeepTriangle(1, 2, 1, 3);
}

// The very operations of IsPointInTriangle, with what does not depend on
// the point worked out once: the same bits in give the same answer.
void CKeptPartQuad::KeepTriangle(int triangle, int a, int b, int c)
{
    // A triangle shrunk to one point has all sides 0, which the sign test would take as inside
    // everywhere, so it is marked here and refused.
    m_point[triangle] = m_x[a] == m_x[b] && m_y[a] == m_y[b] && m_x[a] == m_x[c] && m_y[a] == m_y[c];
    const float gx = (m_x[a] + m_x[b] + m_x[c]) * 0.33333334f;
    const float gy = (m_y[a] + m_y[b] + m_y[c]) * 0.33333334f;
    const auto side = [&](int p, int q) {
        return (gy - m_y[p]) * (m_x[p] - m_x[q]) + (m_x[p] - gx) * (m_y[p] - m_y[q]);
    };
    // For corners (0,0), (3,0), (0,3) the centroid is (1,1) and the first side is -3; the point
    // (1,-1) gives 3, and the negative product puts it outside.
    m_centroidSide[triangle][0] = side(a, b);
    m_centroidSide[triangle][1] = side(b, c);
    m_centroidSide[triangle][2] = side(c, a);
}

bool CPartHitRecord::Refresh(const CPartsModelBlender& blender, std::uint64_t stamp, int width, int height)
{
    if (width < 1 || height < 1)
        return false;
    // A blender with its own camera uses 0, so changes of the default camera do not disturb it.
    const std::uint64_t cameraSerial = blender.GetProjectionHolder() ? 0 : GetDefaultProjectionSerial();
    if (stamp != m_stamp || cameraSerial != m_cameraSerial || width != m_width || height != m_height) {
        const bool moved = m_inputs.Refresh(blender.transform.matrix, blender.GetProjection());
        if (moved || blender.originMode != m_originMode || width != m_width || height != m_height) {
            SScreenPoint corners[4];
            PartRectScreenQuad(blender, width, height, corners);
            m_quad.Keep(corners);
            m_originMode = blender.originMode;
            m_width = width;
            m_height = height;
        }
        // Stored even when the quad was kept, so the next test with the same stamp skips the
        // compare of inputs.
        m_stamp = stamp;
        m_cameraSerial = cameraSerial;
    }
    return true;
}

} // namespace partsengine
