/*
 * Keeps a ball for showing a bounding sphere, building its buffers and giving its place in the
 * translucent order.
 */
#include "engine3d/scene/MotionObjectShadowSphere.h"

#include "engine3d/scene/SphereVolume.h"

#include <limits>

namespace sealengine {

bool CMotionObjectShadowSphere::Create(IGraphEngine& engine)
{
    m_sphere.Release();
    m_sphere.stacks = 16;
    m_sphere.slices = 16;
    // The chain stops at the first failure, and each buffer is created before it is filled.
    m_sphere.ready = m_sphere.CreateVertexBuffer(engine) && m_sphere.FillVertices() &&
                     m_sphere.CreateIndexBuffer(engine) && m_sphere.FillIndices();
    return m_sphere.ready;
}

// The lowest finite float, so no finite depth sorts below it.
float CMotionObjectShadowSphere::GetSortDepth()
{
    return std::numeric_limits<float>::lowest();
}

} // namespace sealengine
