/*
 * Keeps each part's sort key up to date and moves a shared epoch whenever a key may have changed.
 * UpdateFrom projects the part's origin to the screen only if the blender's stamp, matrix or
 * camera call for it, then divides by the window's factor and writes the key through WriteKey.
 * CZSortOrder reads the epoch to learn that it can reuse its last arrangement.
 */
#include "parts/core/ZSortData.h"

#include "foundation/common/FloatToInt.h"
#include "parts/core/PartsMatrix.h"
#include "parts/core/PartsModelBlender.h"
#include "parts/core/ViewMetrics.h"
#include "parts/core/WriteIfChanged.h"

#include <tuple>

namespace partsengine {

CZSortData::CZSortData(CGUIComponent* part) : m_part(part)
{
    // A new record may lie at the address of one that is gone. CZSortOrder compares addresses, so
    // only the moved epoch tells the two apart.
    MoveKeysEpoch();
}

CZSortData::CZSortData(const CZSortData& other)
    : m_absoluteZ(other.m_absoluteZ), m_screenY(other.m_screenY), m_screenX(other.m_screenX),
      m_keyWindowScale(other.m_keyWindowScale), m_part(other.m_part),
      m_view(other.m_view), m_stamp(other.m_stamp), m_originX(other.m_originX), m_originY(other.m_originY),
      m_inputs(other.m_inputs)
{
    MoveKeysEpoch();
}

CZSortData& CZSortData::operator=(const CZSortData& other)
{
    m_absoluteZ = other.m_absoluteZ;
    m_screenY = other.m_screenY;
    m_screenX = other.m_screenX;
    m_keyWindowScale = other.m_keyWindowScale;
    m_part = other.m_part;
    m_view = other.m_view;
    m_stamp = other.m_stamp;
    m_originX = other.m_originX;
    m_originY = other.m_originY;
    m_inputs = other.m_inputs;
    MoveKeysEpoch();
    return *this;
}

CZSortData::~CZSortData()
{
    MoveKeysEpoch();
}

void CZSortData::NoteTreeChanged()
{
    MoveKeysEpoch();
}

void CZSortData::WriteKey(int& field, int value)
{
    // An equal value must leave the epoch alone, or resting parts would force the keys to be read
    // again every frame.
    if (field != value) {
        field = value;
        MoveKeysEpoch();
    }
}

void CZSortData::UpdateFrom(int absoluteZ, const CPartsModelBlender& blender)
{
    UpdateFrom(absoluteZ, blender, GetWindowScale());
}

void CZSortData::UpdateFrom(int absoluteZ, const CPartsModelBlender& blender, float windowScale)
{
    WriteKey(m_absoluteZ, absoluteZ);
    // A blender of the stamp last seen carries the origin to the same place.
    const std::uint64_t stamp = blender.GetStamp();
    // A stamp of 0 never counts as seen. Refresh runs only when the stamp does not settle the
    // question, and it also keeps the new inputs.
    const bool moved =
        (stamp == 0 || stamp != m_stamp) && m_inputs.Refresh(blender.transform.matrix, blender.GetProjection());
    if (moved) {
        // The two members go in as the local point (0, 0) and come out as its screen point, so
        // they must be zeroed before each projection.
        m_originX = 0.0f;
        m_originY = 0.0f;
        TransformPointToScreen(m_originX, m_originY, 0.0f, 0.0f, blender.transform.matrix, blender.GetProjection());
    }
    // Kept even when Refresh found nothing new, so that the next call with this stamp skips the
    // comparison.
    WriteIfChanged(m_stamp, stamp);
    // The screen place follows from the origin point and the factor alone.
    if (!StoreIfChanged(m_keyWindowScale, windowScale) && !moved)
        return;
    // WindowToViewFloat with the factor given.
    const auto toView = [windowScale](float value) { return windowScale == 1.0f ? value : value / windowScale; };
    // An origin x of 250 with a factor of 1.5 gives 166.67 and is written as 166.
    WriteKey(m_screenX, TruncateFloatToInt(toView(m_originX)));
    WriteKey(m_screenY, TruncateFloatToInt(toView(m_originY)));
}

bool CZSortData::IsBefore(const CZSortData& a, const CZSortData& b)
{
    // For example, (z 0, y 50, x 10) comes before (0, 50, 20), and both come before (1, 0, 0).
    return std::tie(a.m_absoluteZ, a.m_screenY, a.m_screenX) < std::tie(b.m_absoluteZ, b.m_screenY, b.m_screenX);
}

} // namespace partsengine
