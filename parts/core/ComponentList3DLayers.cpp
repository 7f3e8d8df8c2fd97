/*
 * Finds 3-D layer sprites by part number, either in one given part list or in the list of the
 * engine's current main scene.
 */
#include "parts/core/ComponentList3DLayers.h"

#include "parts/core/GUIComponent.h"
#include "parts/core/GUIComponentList.h"
#include "parts/core/GUIEngine.h"
#include "parts/core/GUIPartsView.h"
#include "parts/core/LLParts.h"
#include "parts/sprites/3DLayerSprite.h"

namespace partsengine {

bool CComponentList3DLayers::HasPart(int number) { return m_list.FindComponent(number) != nullptr; }

C3DLayerSprite* CComponentList3DLayers::Get3DLayerSprite(int number)
{
    const CGUIComponent* part = m_list.FindComponent(number);
    const CGUIPartsView* view = part ? part->GetPartsView() : nullptr;
    // The type check is what makes the downcast below valid; a part without a view also gives
    // null.
    if (!view || view->GetLLParts().GetSpriteType(1) != kSprite3DLayer)
        return nullptr;
    return static_cast<C3DLayerSprite*>(view->GetLLParts().GetSprite(1));
}

std::vector<int> CComponentList3DLayers::GetPartNumbers()
{
    std::vector<int> numbers;
    m_list.CollectNumbers(numbers);
    return numbers;
}

// Built afresh for each call, since it refers to the current scene's list and must not outlast it.
CComponentList3DLayers CMainScene3DLayers::Layers() const
{
    return CComponentList3DLayers(m_engine.GetMainScene().GetStackConst().GetListConst());
}

} // namespace partsengine
