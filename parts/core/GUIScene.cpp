#include "parts/core/GUIScene.h"

#include "parts/core/GUIComponent.h"

namespace partsengine {

CGUIScene::CGUIScene(const CLLPartsFactory* factory)
    : m_factory(factory), m_contents(std::make_unique<SContents>(factory))
{
}

CGUIScene::~CGUIScene() = default;

CGUIScene::SContents::~SContents()
{
    stack.Clear();
    messages.Clear(CGUIMessageList::EList::Queue);
    messages.Clear(CGUIMessageList::EList::Pending);
}

void CGUIScene::Update(int t0, int t1, bool messageWindowShown, float effect1, float effect2)
{
    GetStack().Update(t0, t1, messageWindowShown, effect1, effect2);
    GetMessages().FlushPending();
}

bool CGUIScene::PartExists(int number) const
{
    return GetStackConst().GetListConst().FindComponent(number) != nullptr;
}

CGUIComponent* CGUIScene::GetComponent(int number)
{
    return GetStack().GetList().GetComponent(number);
}

CGUIComponent* CGUIScene::GetComponentUnlessBlocked(int number)
{
    return GetStack().IsAccessBlocked(number) ? nullptr : GetComponent(number);
}

void CGUIScene::ForEachComponent(const std::function<void(CGUIComponent*)>& function) const
{
    GetStackConst().ForEachComponent(function);
}

int CGUIScene::GetPartUserValue(int number) const
{
    const CGUIComponent* part = GetStackConst().GetListConst().FindComponent(number);
    return part ? part->GetModel().userValue : -1;
}

} // namespace partsengine
