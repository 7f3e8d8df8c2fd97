#pragma once

#include "foundation/graphics/PublishedSurface.h"

#include <string>

namespace cgmanager {

class CCGManager;

// A surface handed out at once whose CG the worker decodes later. It reads
// as empty (size 0, null addresses) until then, and for ever when the CG
// cannot be loaded.
class CThreadSurface : public graphics::CPublishedSurface {
public:
    CThreadSurface(CCGManager* manager, std::string name);

    // On the worker: loads the CG through the manager; false when it is
    // nowhere.
    bool Build();

private:
    CCGManager* m_manager;
    std::string m_name;
};

} // namespace cgmanager
