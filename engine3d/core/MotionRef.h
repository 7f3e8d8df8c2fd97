#pragma once

#include "engine3d/core/MotionData.h"
#include "foundation/common/InterfacePtr.h"

#include <string>
#include <vector>

namespace sealengine {

class CModelResourceManager;

// How an instance, an effect view or a skeleton holds one cached motion:
// the motion of a model by name, loaded through the resource manager. The
// pointer is guarded (a worker may load while the main thread poses); the
// motion behind it never changes.
class CMotionRef {
public:
    explicit CMotionRef(CModelResourceManager* manager) : m_manager(manager) {}

    // Drops what it held; an empty motion name loads nothing and succeeds.
    bool Load(const std::string& modelName, const std::string& motionName);
    void Clear();

    bool IsLoaded() const { return m_motion.IsSet(); }
    // The held motion, for the caller's use while it holds the reference;
    // null when none is held.
    CMotionData* Get() const { return m_motion.Get(); }
    const std::string& GetName() const { return m_name; }
    // Callers check that a motion is held; without one the pose is empty.
    void GetPose(float frame, std::vector<SMotionKey>& out) const;
    int FindBone(const std::string& name) const;

private:
    CModelResourceManager* m_manager;
    common::CInterfacePtr<CMotionData> m_motion;
    std::string m_name;
};

} // namespace sealengine
