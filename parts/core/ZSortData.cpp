#include "parts/core/ZSortData.h"

#include "foundation/common/FloatToInt.h"
#include "parts/core/PartsMatrix.h"
#include "parts/core/PartsModelBlender.h"
#include "parts/core/ViewMetrics.h"
#include "parts/core/WriteIfChanged.h"

#include <tuple>

namespace partsengine {

void CZSortData::UpdateFrom(int absoluteZ, const CPartsModelBlender& blender)
{
    UpdateFrom(absoluteZ, blender, GetWindowScale());
}

void CZSortData::UpdateFrom(int absoluteZ, const CPartsModelBlender& blender, float windowScale)
{
    WriteIfChanged(m_absoluteZ, absoluteZ);
    // A blender of the stamp last seen carries the origin to the same place.
    const std::uint64_t stamp = blender.GetStamp();
    if ((stamp == 0 || stamp != m_stamp) && m_inputs.Refresh(blender.transform.matrix, blender.GetProjection())) {
        m_originX = 0.0f;
        m_originY = 0.0f;
        TransformPointToScreen(m_originX, m_originY, 0.0f, 0.0f, blender.transform.matrix, blender.GetProjection());
    }
    WriteIfChanged(m_stamp, stamp);
    // WindowToViewFloat with the factor given.
    const auto toView = [windowScale](float value) { return windowScale == 1.0f ? value : value / windowScale; };
    WriteIfChanged(m_screenX, TruncateFloatToInt(toView(m_originX)));
    WriteIfChanged(m_screenY, TruncateFloatToInt(toView(m_originY)));
}

bool CZSortData::IsBefore(const CZSortData& a, const CZSortData& b)
{
    return std::tie(a.m_absoluteZ, a.m_screenY, a.m_screenX) < std::tie(b.m_absoluteZ, b.m_screenY, b.m_screenX);
}

} // namespace partsengine
