/*
 * Decides when a part's kept hit shape may go on answering for its view. Refresh moves the epoch
 * when a serial changed, and each target whose epoch differs then runs Revalidate once at its next
 * test.
 */
#include "parts/core/InputTarget.h"

#include "parts/core/GUIComponent.h"
#include "parts/core/PartsInputWorker.h"
#include "parts/core/PartsModelBlender.h"
#include "parts/core/Projection.h"

namespace partsengine {

bool SInputHitKeys::Refresh()
{
    // Cleared even when no serial changed, since the serials are read afresh just below.
    stale = false;
    ++refreshes;
    const std::uint64_t stamp = CPartsModelBlender::GetLastStamp();
    const std::uint64_t shape = GetHitShapeSerial();
    const std::uint64_t camera = GetDefaultProjectionSerial();
    if (stamp == lastBlenderStamp && shape == shapeSerial && camera == cameraSerial)
        return false;
    lastBlenderStamp = stamp;
    shapeSerial = shape;
    cameraSerial = camera;
    ++epoch;
    return true;
}

void CInputTarget::Revalidate(SInputHitKeys& keys)
{
    // Only blenders changed, and not this part's: the shape holds.
    const bool kept = m_part && m_shapeSerial == keys.shapeSerial && m_cameraSerial == keys.cameraSerial &&
                      m_part->GetBlender().GetStamp() == m_shape.blenderStamp;
    // A new camera or shape serial drops the shape even if the part's own blender kept its stamp.
    if (!kept) {
        m_part = m_worker->GetView().KeepHitShape(m_shape);
        keys.stale = true;
    }
    m_epoch = keys.epoch;
    m_shapeSerial = keys.shapeSerial;
    m_cameraSerial = keys.cameraSerial;
}

bool CInputTarget::HasAlphaClipper() const
{
    // Needs m_part, which IsHit tests first.
    return m_part->GetModel().alphaClipperPart > 0;
}

bool CInputTarget::AskView(int x, int y) const
{
    return m_worker->GetView().IsHitForInput(x, y);
}

} // namespace partsengine
