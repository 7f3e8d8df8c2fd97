#include "parts/core/GUIInputController.h"

namespace partsengine {

CGUIInputController::CGUIInputController(CGUIComponent* auxiliary) : m_auxiliary(auxiliary)
{
    Reset();
}

void CGUIInputController::Update(int elapsed, const std::vector<CZSortData*>& parts)
{
    (void)elapsed, (void)parts;
    if (!m_active)
        return;
    m_clickedPartNumber = 0;
}

void CGUIInputController::Activate()
{
    if (m_active)
        return;
    m_active = true;
    m_clickedPartNumber = 0;
}

void CGUIInputController::Deactivate()
{
    m_active = false;
}

void CGUIInputController::Reset()
{
    m_active = false;
}

} // namespace partsengine
