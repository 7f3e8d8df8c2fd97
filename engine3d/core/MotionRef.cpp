/*
 * Holds one cached motion by name and passes pose and bone queries on to it.
 */
#include "engine3d/core/MotionRef.h"

#include "engine3d/core/ModelResourceManager.h"

namespace sealengine {

bool CMotionRef::Load(const std::string& modelName, const std::string& motionName)
{
    // Clearing first means that a failed load leaves nothing held rather than the previous motion.
    Clear();
    if (motionName.empty())
        return true;
    if (!m_manager)
        return false;
    common::CCountedRef<CMotionData> motion = m_manager->GetMotionData(modelName, motionName);
    if (!motion)
        return false;
    m_motion.Assign(motion.Get());
    // Set only after success, so the name is empty whenever no motion is held.
    m_name = motionName;
    return true;
}

void CMotionRef::Clear()
{
    m_name.clear();
    m_motion.Release();
}

void CMotionRef::GetPose(float frame, std::vector<SMotionKey>& out) const
{
    if (CMotionData* motion = m_motion.Get())
        motion->GetPose(frame, out);
    else
        out.clear();
}

int CMotionRef::FindBone(const std::string& name) const
{
    const CMotionData* motion = m_motion.Get();
    return motion ? motion->FindBone(name) : -1;
}

} // namespace sealengine
